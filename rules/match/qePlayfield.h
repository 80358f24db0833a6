// qePlayfield: the running match: cell grid, clocks, phase, level, generator, queue and hold.
#pragma once

#include "rules/data/qeRandomSource.h"
#include "rules/lang/qeDArray.h"
#include "rules/lang/qeExpression.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/match/KorPloEngineListener.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePhase.h"
#include "rules/match/qePlayfieldGrid.h"
#include "rules/match/qeRandomState.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class qeFallingBodyList;
class qeInputRecord;
class qeLevel;
class qeMino;
class qeMinoList;
class qePhase;
class qePiece;
class qePieceQueue;
class qePatternTables;
class qePlayer;
class qePlomirino;
class qeRuleSet;
class qeShape;
class qeTrash;

// One match of the rules engine. The game session creates one per session and reuses it:
// startMatch resets it, step advances it in fixed slices of 16 ms, stop ends the stepping.
// Everything happens inside these calls, on the caller's thread; the engine is single-threaded.
//
// Grid: width x height cells, row-major, row 0 at the top; the upper height/2 rows are hidden.
// Grid coordinates outside the field are ignored by every operation.
//
// Where each part lives:
//   qePlayfield.cpp          creation, the start of a match, the step loop, phases, levels, the end
//   qePlayfieldGrid.h/.cpp   the grid itself (cells, row offsets, garbage template, walks, moves)
//   qePlayfieldCells.cpp     the match's side of the grid operations (flags, lines, push-up)
//   qePlayfieldRules.cpp     grid operations that read the rule set: joins, mutation, garbage
//                            rows, layouts, shapes and garbage blocks
//   qePlayfieldVariables.cpp the expression variables and script events of the match
//   qePlayfieldHold.cpp      the hold slot
// Patterns, cascade gravity and the landing of falling bodies read cells straight from the grid
// and change them through the match, which keeps the field-changed and redraw flags.
class qePlayfield : public qeRandomSource, public qeScriptHost {
public:
    static constexpr int     kStepMs       = 16;                        // one tick of the phase loop
    static constexpr int32_t kRowUnit      = qePlayfieldGrid::kRowUnit; // millionths of a row
    static constexpr int     kPhaseCount   = 10;                        // phases 1..10
    static constexpr int     kFirstPhase   = 4;                         // a match and every level begin here
    static constexpr int     kIterateLimit = 99; // cascade passes before onIterateLimit
    // A chain of ticks that use no time ends the step after this many, so a step always ends.
    static constexpr int kMaxZeroTicks = 1024;

    // Redraw flags; nothing reads them, they are kept for the views.
    static constexpr uint32_t kRedrawField = 0x11;
    static constexpr uint32_t kRedrawPiece = 0x20;

    enum EndState { kRunning = 0, kWon = 1, kLost = 2 };

    // Phase numbers (kPhaseGeneration .. kPhaseComplete), defined with the phases.
    using enum qePhase::Id;

    // The match for a rule set: grid size and queue length from its data (qeRuleSet::createPlayfield).
    explicit qePlayfield(qeRuleSet& rules);
    // A match of the given size; rules may be null for a bare grid (tools and tests).
    qePlayfield(qeRuleSet* rules, int width, int height, int queueLength);
    ~qePlayfield() override;
    qePlayfield(const qePlayfield&)            = delete;
    qePlayfield& operator=(const qePlayfield&) = delete;

    // ---- the match ----
    // Starts a match. Refuses (and reports) without a player; a missing listener is replaced
    // by an internal one that does nothing.
    void startMatch(qePlayer* player, KorPloEngineListener* listener, int seed, bool startFlag,
                    int startLevel);
    // Advances the match by ms milliseconds in 16 ms ticks of the current phase.
    void step(int ms);
    // Ends the current and every later step loop at its next check; safe from a listener call.
    void stop() { mStop = true; }
    // The phase switch: exit script of the old phase, then the begin script of the new one,
    // both only while a script context exists.
    void setPhase(int id);
    void requestNextLevel() { mNextLevelRequest = true; }
    void advanceLevelIfRequested();
    void nextLevel(bool first);
    void resetPhaseTime() { mPhaseTimeMs = 0; }
    void win();
    void lose();
    void checkTopOut();
    void resetCascadeCount() { mCascadePasses = 0; }
    void countCascadePass();

    // ---- random generator and queue ----
    void seedRandom(uint16_t seed) { mRandom.seed(seed); }
    int  nextRandom() override { return mRandom.next(); }

    // ---- what scripts and expressions reach through their context ----
    // The expression variables that live in match state (mino, player, playfield, times, the
    // active piece, the random draw, the client array).
    float readVariable(const qeScriptContext& context, qeVariableKind kind, uint8_t index) override;
    // A "!" line of a script goes to the listener.
    void                scriptEvent(const char* text, const qeScriptContext& context) override;
    qePieceQueue&       queue() { return *mQueue; }
    const qePieceQueue& queue() const { return *mQueue; }
    // The match tables of pattern runs, one per nesting level, sized to the field.
    qePatternTables& patternTables() { return *mPatternTables; }
    // The bodies cascade gravity lifted out of the field.
    qeFallingBodyList& fallingBodies() { return *mFallingBodies; }

    // ---- grid (qePlayfieldGrid; the match's side of each operation in qePlayfieldCells.cpp) ----
    qePlayfieldGrid&       grid() { return mGrid; }
    const qePlayfieldGrid& grid() const { return mGrid; }
    int                    width() const { return mGrid.width(); }
    int                    height() const { return mGrid.height(); }
    bool                   inGrid(int x, int y) const { return mGrid.inGrid(x, y); }
    qeCell*                cellAt(int x, int y) { return mGrid.cellAt(x, y); }
    const qeCell*          cellAt(int x, int y) const { return mGrid.cellAt(x, y); }
    void setCell(int x, int y, const qeMino* mino, int32_t value, uint8_t stickMask, uint8_t joinMask);
    void killCell(int x, int y);
    void mutateCell(int x, int y, int32_t value);
    void walkSetMino(int x, int y, const qeMino* mino, int32_t value, uint8_t stickMask, uint8_t joinMask);
    void walkKill(int x, int y) { walkFlag(x, y, qeCell::kKilled); }
    void walkMark(int x, int y) { walkFlag(x, y, qeCell::kMark); }
    void walkMark2(int x, int y) { walkFlag(x, y, qeCell::kMark2); }
    void clearMatched();
    void clearMarks(bool mark, bool mark2);
    void clearFresh();
    void updateJoins();
    // The join and stick masks of one cell from its eight neighbours (0 and 0 for an empty
    // cell), and its dirty mark cleared; answers whether the join mask changed.
    bool recomputeJoins(int x, int y);
    void removeRow(int row);
    // The grid moves up one row (the top-out script runs first when the top row holds a mino);
    // a falling or locking piece moves with it, and in the eliminate phase so do the row offsets.
    // Answers the new bottom row, -1 without rows.
    int  pushUp();
    void prepareGarbage();
    void fillGarbageTemplate(int count, const qeMino* mino);
    void insertGarbageRow();
    void shiftField(int direction);
    void rotateField(int direction);
    bool rowsSettled() const { return mGrid.rowsSettled(); }
    // Lowers every raised row by the distance (millionths); a row that comes to one millionth
    // or less has landed: offset 0, its cells no longer animating. Answers whether any landed.
    bool lowerRows(int32_t distance);
    void clearRowOffsets() { mGrid.clearRowOffsets(); }
    void applyLayout(uint32_t layoutId);
    void clearHold();
    // Swaps the active piece's shape with the hold slot (or the queue's next piece when the slot
    // is empty) and places it as a new piece; nothing without an active piece (qePlayfieldHold.cpp).
    void hold();
    void markDirtyAround(int x, int y) { mGrid.markDirtyAround(x, y); }
    void resetCells();
    // Field height minus the topmost row that holds a mino; 0 for an empty field.
    int stackHeight() const { return mGrid.stackHeight(); }

    // Shapes laid with their anchor at (px, py): every covered in-field cell gets the flag
    // (killed, mark or mark2), or the mino through setCell; the filled test answers 0 as soon as
    // a covered in-field cell is empty, else 1 when every covered cell lies inside, -1 otherwise.
    void stampShape(const qeShape& shape, int px, int py, uint8_t flag);
    void setMinosUsingShape(const qeShape& shape, int px, int py, const qeMino* mino, int32_t value,
                            uint8_t stickMask, uint8_t joinMask);
    int  shapeFilled(const qeShape& shape, int px, int py) const { return mGrid.shapeFilled(shape, px, py); }
    // Pushes a garbage block in from below, one push-up per block row.
    void insertGarbageBlock(const qeTrash& block);

    int32_t       rowOffset(int row) const { return mGrid.rowOffset(row); }
    const qeMino* garbageTemplate(int column) const { return mGrid.garbageTemplate(column); }

    // ---- d-arrays ----
    float        getD(int index) const { return qeDArray::read(mD, index); }
    void         setD(int index, float value) { qeDArray::write(mD, index, value); }
    float*       d() { return mD; }
    const float* dValues() const { return mD; }
    float*       phaseD() { return mPhaseD; }
    float        getPhaseD(int index) const { return qeDArray::read(mPhaseD, index); }
    void         setPhaseD(int index, float value) { qeDArray::write(mPhaseD, index, value); }
    // No client array is connected in this system: reads give 0, writes change nothing.
    float getClientD(int) const { return 0.0f; }
    void  setClientD(int, float) {}

    // ---- state seen by phases, scripts and views ----
    qeRuleSet*            rules() const { return mRules; }
    qePlayer*             player() const { return mPlayer; }
    KorPloEngineListener* listener() const { return mListener; }
    qeScriptContext*      context() const { return mContext; }
    int                   phaseId() const { return mPhaseId; }
    int                   gameTimeMs() const { return mGameTimeMs; }
    int                   phaseTimeMs() const { return mPhaseTimeMs; }
    int                   levelTimeMs() const { return mLevelTimeMs; }
    int                   accumulatorMs() const { return mAccumulatorMs; }
    float                 gameSeconds() const { return seconds(mGameTimeMs); }
    float                 levelSeconds() const { return seconds(mLevelTimeMs); }
    int                   endState() const { return mEndState; }
    int                   level() const { return mLevel; }
    const qeLevel*        currentLevel() const { return mCurrentLevel; }
    bool                  isStopped() const { return mStop; }
    bool                  startFlag() const { return mStartFlag; }
    bool                  nextLevelRequested() const { return mNextLevelRequest; }
    bool                  customEventDone(int index) const;

    // Milliseconds as game seconds: ms x 0.001 in 32-bit float, as expressions read times.
    static float seconds(int ms) { return qeExpression::secondsFromMs(ms); }
    // Whole seconds of a millisecond count, as the timed scripts count them.
    static int wholeSeconds(int ms) { return static_cast<int>(seconds(ms)); }

    // Calls one listener operation, counting the call so that re-entry can be seen.
    template <typename... P, typename... A> void notify(void (KorPloEngineListener::*op)(P...), A&&... args)
    {
        if (!mListener)
            return;
        ++mListenerDepth;
        (mListener->*op)(std::forward<A>(args)...);
        --mListenerDepth;
    }

    // The phase object of a number 1..10, or null. The rule set's phases unless replaced
    // (a tool or test may run the loop with phases of its own).
    qePhase* phaseObject(int id) const;
    void     setPhaseObject(int id, qePhase* phase);

    // Input recording and playback (not owned).
    // The recorder gets every polled byte that differs from what its replay would hold.
    void setRecorder(qeInputRecord* record) { mRecorder = record; }
    // Attaching a record (or none) clears the channel selection: nothing plays until selected.
    void setPlayback(qeInputRecord* record)
    {
        mPlayback         = record;
        mPlaybackChannels = 0;
    }
    // Selects channels of the playback record: false without one or when it lacks a bit of mask.
    bool           selectPlaybackChannels(uint32_t mask);
    qeInputRecord* recorder() const { return mRecorder; }
    qeInputRecord* playback() const { return mPlayback; }
    uint32_t       playbackChannels() const { return mPlaybackChannels; }

    // ---- what the phases keep in the match between their ticks ----
    // Rows removed in this match (the lines variable).
    int32_t lines() const { return mLines; }
    // Sets the count (a tool or test setting up a position).
    void setLines(int32_t lines) { mLines = lines; }
    // Eliminations of the current piece cycle that removed rows; the complete phase starts over.
    int32_t cascades() const { return mCascades; }
    void    countCascade() { ++mCascades; }
    void    resetCascades() { mCascades = 0; }
    // Passes of the current cycle back to the pattern phase (countCascadePass, resetCascadeCount).
    int32_t cascadePasses() const { return mCascadePasses; }
    // The eliminate phase's rows are down (or were never to fall): on to solidify.
    bool rowsLanded() const { return mRowsLanded; }
    void setRowsLanded(bool landed) { mRowsLanded = landed; }
    // A cell changed (or a script touched the field) since it was last cleared: the gravity phase
    // then runs the field cycle again. A piece that locks or goes on to lock clears it, and so
    // does the start of a level.
    bool fieldChanged() const { return mFieldChanged; }
    void markFieldChanged() { mFieldChanged = true; }
    void clearFieldChanged() { mFieldChanged = false; }
    // The redraw flags above, gathered for the views; nothing clears them.
    uint32_t redrawFlags() const { return mRedraw; }
    void     requestRedraw(uint32_t flags) { mRedraw |= flags; }
    // The longest cell animation the animate phase started; the phase waits that long.
    int32_t longestAnimationMs() const { return mLongestAnimationMs; }
    void    resetLongestAnimation() { mLongestAnimationMs = 0; }
    void    noteAnimation(int32_t durationMs)
    {
        mLongestAnimationMs = std::max(mLongestAnimationMs, durationMs);
    }

    // ---- hold slot (qePlayfieldHold.cpp) ----
    // The shape in the hold slot, null when it is empty.
    const qePlomirino* heldPiece() const { return mHeldPiece.get(); }
    // Fills the slot (a tool or test setting up a position); null empties it.
    void setHeldPiece(std::unique_ptr<qePlomirino> piece);
    // A held piece always comes back unturned; the listener and the views still take a direction.
    int32_t heldDirection() const { return 0; }

    // ---- garbage rows ----
    // Counting the garbage rows pushed in moves the spawn row up by their number. No rule of
    // this system turns it on; the generation phase and the garbage row honour it.
    bool    countsGarbageRows() const { return mCountGarbage; }
    void    setCountGarbageRows(bool count) { mCountGarbage = count; }
    int32_t garbageRowsPushed() const { return mGarbageRowsPushed; }

private:
    void              walkFlag(int x, int y, uint8_t flag);
    void              moveField(int direction, bool wrap);
    void              clearFlags(uint8_t flags);
    const qeMinoList* minos() const;
    void              runStartOfMatch(int startLevel);
    void              tickLoop();
    void              pollTickInput();
    void              advanceClocks(int usedMs);
    void              runCustomEvents();
    void              runTopOutScript();
    void              resetCustomEventFlags();
    void              rearmLevelEvents();
    void              restoreRuleState();
    void              endMatch(int endState);
    void              openContext();
    void              closeContext();

    qeRuleSet*                            mRules    = nullptr;
    qePlayer*                             mPlayer   = nullptr;
    KorPloEngineListener*                 mListener = nullptr;
    std::unique_ptr<KorPloEngineListener> mQuietListener;
    qePlayfieldGrid                       mGrid;
    std::unique_ptr<qePieceQueue>         mQueue;
    std::unique_ptr<qePatternTables>      mPatternTables;
    std::unique_ptr<qeFallingBodyList>    mFallingBodies;
    float                                 mD[qeDArray::kSize]      = {};
    float                                 mPhaseD[qeDArray::kSize] = {};
    int                                   mAccumulatorMs           = 0;
    int                                   mGameTimeMs              = 0;
    int                                   mPhaseTimeMs             = 0;
    int                                   mLevelTimeMs             = 0;
    int                                   mPhaseId                 = 0;
    bool                                  mStop                    = false;
    bool                                  mNextLevelRequest        = false;
    bool                                  mStartFlag               = false;
    qeInputRecord*                        mRecorder                = nullptr;
    qeInputRecord*                        mPlayback                = nullptr;
    uint32_t                              mPlaybackChannels        = 0;
    qeScriptContext                       mContextStore;
    qeScriptContext*                      mContext = nullptr; // set only during a step or a match start
    qeRandomState                         mRandom;
    int                                   mEndState     = kRunning;
    const qeLevel*                        mCurrentLevel = nullptr;
    int                                   mLevel        = 0;
    std::vector<uint8_t>                  mCustomEventDone;
    qePhase*                              mPhaseObjects[kPhaseCount + 1] = {};
    int                                   mListenerDepth                 = 0;
    std::unique_ptr<qePlomirino>          mHeldPiece;
    int32_t                               mGarbageRowsPushed  = 0;
    bool                                  mCountGarbage       = false;
    int32_t                               mLines              = 0;
    int32_t                               mCascades           = 0;
    int32_t                               mCascadePasses      = 0;
    bool                                  mRowsLanded         = false;
    bool                                  mFieldChanged       = false;
    uint32_t                              mRedraw             = 0;
    int32_t                               mLongestAnimationMs = 0;
};
