// qeHeadlessMatch: one rule set and one match run without a window, from scripted keys or a recording.
#pragma once

#include "rules/harness/qeStateHash.h"
#include "rules/harness/qeTraceHash.h"
#include "rules/input/qeInputRecord.h"
#include "rules/input/qeInputTimeline.h"
#include "rules/match/qeMatchDriver.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KorPloInputFlags;
class qePhase;
class qePlayer;
class qePlayfield;
class qeRuleSet;

// Drives the rules engine the way the game session does, through the same qeMatchDriver: the held
// keys change only between 16 ms steps, a played match can be recorded, and a recording replays in
// place of the keys.
// Every listener call is hashed, and (the state check, on unless turned off) the state of the
// match after every step, so two runs can be compared by their summaries alone. The runner tool and the
// replay tests stand on it.
class qeHeadlessMatch {
public:
    enum Result { kRunning = 0, kWon = 1, kLost = 2 };

    struct Summary {
        int      result       = kRunning; // running when the time limit ended the run
        int32_t  score        = 0;
        int32_t  lines        = 0;
        int32_t  level        = 0; // as the game shows it: the match's level + 1
        int      pieces       = 0; // pieces locked
        int32_t  gameTimeMs   = 0;
        int      steps        = 0;
        bool     stateChecked = true;
        uint64_t traceHash    = 0; // every listener call with its arguments
        uint64_t stateHash    = 0; // the match after every step; 0 without the state check
        size_t   recordBytes  = 0; // bytes of the recording written, when recording

        bool sameGame(const Summary& other) const;
        // One line: "lost score 1200 lines 9 level 1 pieces 31 time 61440 steps 3840
        // trace 0123456789abcdef state fedcba9876543210"; "state off" without the state check.
        std::string line() const;
    };

    // Start levels are 0 to this; the match counts levels in an int, and a game started near its
    // top would overflow it on the first level gained.
    static constexpr int kMaxStartLevel = 999999;

    qeHeadlessMatch();
    ~qeHeadlessMatch();
    qeHeadlessMatch(const qeHeadlessMatch&)            = delete;
    qeHeadlessMatch& operator=(const qeHeadlessMatch&) = delete;

    // Loads a plain rule file (the bytes are copied). False with the reader's report.
    bool load(const uint8_t* bytes, size_t size);
    // A packed resource file stores every byte inverted: answers the plain bytes of either form,
    // judged by the rule-file magic.
    static std::vector<uint8_t> unpack(const std::vector<uint8_t>& file);
    const std::string&          report() const { return mReport; }

    // Stands in for the field phases 4 to 10 while a rule set's own do not run a piece cycle:
    // rows filled in every column are removed (lines + 1 each, score + 100 x n x n for n rows at
    // once) and the next piece is generated. Off by default.
    void setSimpleFieldCycle(bool on) { mSimpleField = on; }
    // Hashes the state of the match after every step of the next runs (qeStateHash). On by
    // default; a run that only plays, and is not compared step by step, turns it off.
    void setStateCheck(bool on) { mStateCheck = on; }

    // Plays a match from the seed with the timeline as the held keys, until the match ends or
    // its game time reaches limitMs. A start level outside 0 to kMaxStartLevel is held to it. With a buffer,
    // records into it (the caller clears it).
    Summary play(uint16_t seed, int startLevel, const qeInputTimeline& keys, uint32_t limitMs,
                 uint8_t* recordBuffer = nullptr, size_t recordCapacity = 0);
    // Replays a recording from its start, the match started from the seed (the session keeps it
    // beside the stream; the stream's header holds it too). A refused header plays no input.
    Summary replay(const qeInputRecord& record, uint16_t seed, int startLevel, uint32_t limitMs);

    // Asked once before every step with the game time: answers true, with the keys now held in
    // `held`, when they change. A player of its own (the placement bot) drives the match by it.
    using KeySource = qeMatchDriver::KeySource;
    // Plays a match from the seed with the keys the source gives, until the match ends or its
    // game time reaches limitMs; afterStep (may be empty) runs after every step.
    Summary drive(uint16_t seed, int startLevel, uint32_t limitMs, const KeySource& keys,
                  const std::function<void()>& afterStep = {});
    // Hears and hashes the listener calls of the next runs in place of the match's own hash
    // (null: the own one again). It must outlive them.
    void setListener(qeTraceHash* listener) { mListener = listener; }

    // After every step of the next runs: the game time, the state hash so far (0 without the
    // state check), the polled byte
    // and the pieces locked so far.
    struct Step {
        int32_t  gameTimeMs = 0;
        uint64_t stateHash  = 0;
        uint8_t  polled     = 0;
        int      pieces     = 0;
    };
    void collectSteps(std::vector<Step>* steps) { mSteps = steps; }

    qeRuleSet*   rules() { return mRules.get(); }
    qePlayfield* match() { return mMatch.get(); }
    qePlayer*    player() { return mPlayer.get(); }

private:
    void         start(uint16_t seed, int startLevel);
    Summary      run(uint32_t limitMs, const KeySource& keys, const std::function<void()>& afterStep);
    qeTraceHash& trace() { return mListener ? *mListener : mTrace; }

    std::vector<uint8_t>           mBytes;
    std::unique_ptr<qeRuleSet>     mRules;
    std::unique_ptr<qePlayfield>   mMatch;
    std::unique_ptr<qePlayer>      mPlayer;
    std::unique_ptr<qeMatchDriver> mDriver;
    std::unique_ptr<qePhase>       mFieldCycle;
    std::unique_ptr<qeInputRecord> mRecorder;
    qeTraceHash                    mTrace;
    qeStateHash                    mState;
    std::string                    mReport;
    std::vector<Step>*             mSteps       = nullptr;
    qeTraceHash*                   mListener    = nullptr;
    bool                           mSimpleField = false;
    bool                           mStateCheck  = true;
};
