// KorPloGame: the game session: one rule set and match, driven in 16 ms steps, recorded or replayed.
#pragma once

#include "engine/core/IxoObject.h"
#include "game/session/KorPloGameEvents.h"
#include "game/session/KorPloGameStats.h"
#include "game/session/KorPloReplay.h"
#include "rules/harness/qeClearTally.h"
#include "rules/match/qePlayfield.h"

#include <cstdint>
#include <memory>

class IxoResource;
class KorPloGameEventAdapter;
class KorPloInputFlags;
class KorPloMemoryReader;
class qeInputRecord;
class qeMatchDriver;
class qePlayer;
class qePlayfield;
class qePlomirino;
class qeRuleSet;

// A rectangle in cells: x, y (counted upward from the bottom of the whole grid), width, height.
struct KorPloRect {
    float x                                   = 0.0f;
    float y                                   = 0.0f;
    float w                                   = 0.0f;
    float h                                   = 0.0f;
    bool  operator==(const KorPloRect&) const = default;
};

// The session owns its rule set, match, player and adapter, and the replay data (header and
// stream) of the last game played or loaded. The game screen gives it the frame time and the
// key bits; the match is started, recorded or replayed and stepped through the rules engine's
// match driver (qeMatchDriver), the one the headless match uses too. The rules engine reports
// through the adapter, which calls the twenty hooks that the per-mode session implements.
//
// A rule file that fails to load leaves a session that is not usable: it refuses every start,
// so a half-read rule set is never stepped.
class KorPloGame : public IxoObject, public KorPloGameEvents {
public:
    // The match's step, and the same step in the seconds the views count.
    static constexpr int   kStepMs      = qePlayfield::kStepMs;
    static constexpr float kStepSeconds = kStepMs / 1000.0f;
    // Playfield d-entries shown by the display.
    static constexpr int kFourLinesIndex = qeClearTally::kFourLinesIndex;
    static constexpr int kTSpinsIndex    = qeClearTally::kTSpinsIndex;
    static constexpr int kCombosIndex    = qeClearTally::kCombosIndex;

    // Keeps a reference to the rule resource and reads the rule set from its bytes (the
    // resource is loaded to the end first when it is not yet).
    KorPloGame(int mode, IxoResource* ruleResource, int linesIndex, int rateIndex);
    ~KorPloGame() override;

    // False when the rule file did not load; such a session starts nothing.
    bool usable() const { return mMatch != nullptr; }

    // A new game (recorded) or, with replay, the current record played again from its start.
    // The guard value keys the player's tamper guard; the game screen passes its clock value as
    // the guard of every start and as the seed of a new game (a replay takes the record's seed).
    // False (and nothing changes) when the session is not usable, or for a replay without a record.
    bool startGame(uint32_t seed, uint32_t guardValue, int startLevel, bool replay);
    // Plays the current record again with its own seed; nothing without a record.
    bool replayLast(uint32_t guardValue);
    // Plays stored replay data (header and stream, header little-endian) from level 0. Refused,
    // with nothing changed, unless its first word is 9, its mode is this session's and its
    // length word lies in 20..122,900.
    bool loadRecord(const uint8_t* stored, size_t size, uint32_t guardValue);
    bool loadRecord(const GameRecord& record, uint32_t guardValue);

    // Frame time in seconds: whole milliseconds are kept and given to the match in 16 ms steps.
    void step(float seconds);

    // A key released before the match has stepped since it went down is let go after that
    // step, so a tap shorter than a step (a busy machine's frames run late) still acts once.
    void keyDown(uint8_t bits);
    void keyUp(uint8_t bits);
    void clearInput();

    // Reached from the adapter.
    void gameOver(int won, float seconds) override;
    void setWon() override { mWon = true; }
    void onSpecialClear(int lines, bool tSpin, bool backToBack, bool combo) override;
    void checkScoreChanged() override;
    void markTopClearedRow() override;
    void updateStats();

    // The active piece's rectangle, or null without one; also kept as pieceRectangle().
    const KorPloRect* pieceRect();
    // The held piece's rectangle without position, or null when the hold slot is empty.
    const KorPloRect* holdPieceShape();
    int               holdRotation() const;
    // The held piece's id; 0 when the slot is empty.
    uint32_t holdPieceType() const;

    // ---- the hooks, in slot order ----
    virtual void onStep(float seconds) = 0;
    // Kept free; nothing calls it.
    virtual void reserved() {}
    void         onNextPiece() override      = 0;
    void         onPieceEnterPlay() override = 0;
    void         onPieceStep() override      = 0;
    void         onHardDropStart() override  = 0;
    void         onHardDropStep() override   = 0;
    void         onSoftDropStep() override   = 0;
    // direction 0 left, 1 right
    void onMoveFeedback(int direction, bool moved) override = 0;
    // direction 1 right, 0 left
    void         onRotateFeedback(int direction, bool rotated) override             = 0;
    void         onLockStart() override                                             = 0;
    void         onLockEnd(bool hardDropped) override                               = 0;
    virtual void onHoldKey(bool holdWasEmpty)                                       = 0;
    void         onHold() override                                                  = 0;
    virtual void onLinesCleared(int lines, bool tSpin, bool backToBack, bool combo) = 0;
    void         onTSpinNoLines() override                                          = 0;
    void         onLevelUp() override                                               = 0;
    virtual void onScoreChanged(int delta)                                          = 0;
    void         onMatchStart() override                                            = 0;
    virtual void onGameOver()                                                       = 0;

    // ---- state ----
    int          mode() const { return mMode; }
    qeRuleSet&   rules() { return *mRules; }
    qePlayfield* match() const { return mMatch.get(); }
    qePlayer&    player() { return *mPlayer; }
    // The player's held keys; null while another kind of input source is installed.
    KorPloInputFlags*       inputFlags() const;
    KorPloGameEventAdapter& adapter() { return *mAdapter; }
    // The recorder of the game played, or the record of the game loaded; the playback running.
    qeInputRecord* record() const { return mRecord.get(); }
    qeInputRecord* playback() const;
    // Header and stream, 122,900 bytes, header words little-endian.
    const uint8_t* replayData() const { return mReplay; }
    uint32_t       replayWord(int k) const { return KorPloReplay::word(mReplay, k); }
    int            seed() const { return mSeed; }
    int            stepAccumulator() const { return mStepAccumulator; }
    bool           running() const { return mRunning; }
    bool           over() const { return mOver; }
    bool           won() const { return mWon; }
    bool           paused() const { return mPaused; }
    // Set and cleared by the game screen.
    void              setPaused(bool paused) { mPaused = paused; }
    const KorPloRect& pieceRectangle() const { return mPieceRect; }
    const KorPloRect& holdKeyRectangle() const { return mHoldKeyRect; }
    const KorPloRect& holdRectangle() const { return mHoldRect; }
    int               width() const { return mWidth; }
    int               visibleRows() const { return mVisibleRows; }
    int               topClearedRow() const { return mTopClearedRow; }

    // The statistics after the last step.
    const KorPloGameStats& stats() const { return mStats; }

protected:
    // Written by the session's steps and by the per-mode session's own counts.
    KorPloGameStats mStats;

private:
    void releaseDeferredKeys();
    bool measure(const qePlomirino& shape, int direction, KorPloRect& rect) const;
    void resetStats();

    int                                     mMode;
    IxoResource*                            mRuleResource = nullptr; // reference slot
    std::unique_ptr<KorPloMemoryReader>     mReader;
    std::unique_ptr<qeRuleSet>              mRules;
    std::unique_ptr<qePlayfield>            mMatch;
    std::unique_ptr<qePlayer>               mPlayer;
    std::unique_ptr<qeMatchDriver>          mDriver; // starts and steps mMatch; null when not usable
    std::unique_ptr<KorPloGameEventAdapter> mAdapter;
    bool                                    mRunning = false;
    bool                                    mOver    = false;
    bool                                    mPaused  = false;
    bool                                    mWon     = false;
    KorPloRect                              mPieceRect;
    KorPloRect                              mHoldKeyRect;
    KorPloRect                              mHoldRect;
    int                                     mWidth         = 0;
    int                                     mVisibleRows   = 0;
    int                                     mTopClearedRow = 0;
    bool                                    mScoreChanged  = false;
    int                                     mLinesIndex;
    int                                     mRateIndex;
    int                                     mSeed = 0;
    std::unique_ptr<qeInputRecord>          mRecord;
    // The replay header, directly in front of the stream.
    uint8_t mReplay[KorPloReplay::kDataBytes] = {};
    int     mStepAccumulator                  = 0;
    uint8_t mUnsteppedBits                    = 0; // pressed since the last step
    uint8_t mDeferredReleaseBits              = 0; // released before a step saw them
};
