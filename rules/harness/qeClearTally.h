// qeClearTally: the line clears of a match, told by the rule files' special-clear events.
#pragma once

#include "rules/harness/qeTraceHash.h"

#include <cstdint>
#include <string>

class qePlayfield;

// The modes' shared "score-cycle" raises one special-clear event per clearing piece
// ("evt:spc:lin:N", "evt:spc:tsp:N", "evt:spc:tsb:N", then "evt:spc:b2b" after a back-to-back
// four-line clear and "evt:spc:cmb" when the piece continues a combo), and keeps the counts the
// game-over screen shows in the playfield's d-array. The game session's event adapter reads the
// events through `parse`, and the session its figures through `figures`; the runner and the bot
// count the same events into a tally, so a recording's summary and the game's own screens agree.
class qeClearTally {
public:
    // What one script event says about a clear.
    struct Event {
        enum Kind { kNone, kLines, kTSpin, kBackToBackTSpin, kBackToBackFour, kCombo };
        Kind kind  = kNone;
        int  lines = 0;
    };
    static Event parse(const char* text);

    // The playfield d-entries the rule files count four-line clears, T-spins and combo clears in.
    static constexpr int kFourLinesIndex = 10;
    static constexpr int kTSpinsIndex    = 11;
    static constexpr int kCombosIndex    = 12;
    struct Figures {
        int32_t fourLineClears = 0;
        int32_t tSpins         = 0;
        int32_t combos         = 0;
    };
    // The figures as the game-over screen shows them.
    static Figures figures(const qePlayfield& match);

    // Counts one script event; "evt:cmp:end", the end of a piece cycle, ends the combo streak of
    // a piece that cleared nothing.
    void count(const char* text);
    void reset() { *this = qeClearTally(); }

    int fourLineClears() const { return mPlain[4]; }
    int plainClears(int lines) const { return lines >= 1 && lines <= 4 ? mPlain[lines] : 0; }
    int tSpins() const { return mTSpins[0] + mTSpins[1] + mTSpins[2] + mTSpins[3]; }
    int tSpins(int lines) const { return lines >= 0 && lines <= 3 ? mTSpins[lines] : 0; }
    int backToBacks() const { return mBackToBacks; }
    int combos() const { return mCombos; }
    int longestCombo() const { return mLongestCombo; }
    // The lines the four-line clears made, out of all the lines cleared.
    int linesCleared() const;

    // "plomires 9 tspins 4 (0:1 1:1 2:2 3:0) b2b 6 combos 3 longest-combo 3 ppm 121": the pieces
    // a minute as the game's statistics give them.
    std::string text(int pieces, int32_t gameTimeMs) const;

    // A listener that hashes every call (as the runner's own) and counts the clears.
    class Listener;

private:
    int  mPlain[5]     = {};
    int  mTSpins[4]    = {};
    int  mBackToBacks  = 0;
    int  mCombos       = 0;
    int  mLongestCombo = 0;
    int  mStreak       = 0; // consecutive pieces that cleared lines
    bool mCleared      = false;
};

class qeClearTally::Listener : public qeTraceHash {
public:
    qeClearTally tally;
    void         onScriptEvent(const char* text, const qeScriptContext* context) override
    {
        qeTraceHash::onScriptEvent(text, context);
        tally.count(text);
    }
};
