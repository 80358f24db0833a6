// Timelines of the generation, falling and lock phases on small rule sets: where a piece
// spawns, how it falls, moves, rotates, is held and locks, with every listener call and piece
// event in order.
#include "PiecePlayFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint8_t cLeft      = KorPloInputSource::kMoveLeft;
constexpr uint8_t cRight     = KorPloInputSource::kMoveRight;
constexpr uint8_t cTurnRight = KorPloInputSource::kRotateRight;
constexpr uint8_t cTurnLeft  = KorPloInputSource::kRotateLeft;
constexpr uint8_t cSoft      = KorPloInputSource::kSoftDrop;
constexpr uint8_t cHard      = KorPloInputSource::kHardDrop;
constexpr uint8_t cHoldKey   = KorPloInputSource::kHold;

// Timings written as exact fractions, so the fixed-point values are whole milliseconds.
struct Timings {
    const char* generationDelay = "0";
    const char* startX          = "2";
    const char* startY          = "8"; // row 10 + 8 = 18 of 20
    const char* fallSpeed       = "32/1000";
    const char* softSpeed       = "16/1000";
    const char* hardSpeed       = "0";
    const char* tolerance       = "0";
    const char* lockDelay       = "64/1000";
    uint8_t     resetMode       = qeLockPhase::kAlwaysReset;
    const char* extendedCount   = "0";
    int         moveDelay       = 100; // ticks: no repeats in these timelines
    int         moveRepeat      = 100;
};

void configure(PiecePlay& play, const Timings& t)
{
    qeRuleSet& rules = play.source();
    rules.mGeneration.mDelay.compileText(t.generationDelay);
    rules.mGeneration.mStartX.compileText(t.startX);
    rules.mGeneration.mStartY.compileText(t.startY);
    rules.mFalling.mFallSpeed.compileText(t.fallSpeed);
    rules.mFalling.mSoftSpeed.compileText(t.softSpeed);
    rules.mFalling.mHardSpeed.compileText(t.hardSpeed);
    rules.mFalling.mTolerance.compileText(t.tolerance);
    rules.mLock.mDelay.compileText(t.lockDelay);
    rules.mLock.mResetMode = t.resetMode;
    rules.mLock.mExtendedCount.compileText(t.extendedCount);
    rules.mControls.mMoveDelay    = t.moveDelay;
    rules.mControls.mMoveRepeat   = t.moveRepeat;
    rules.mControls.mRotateDelay  = t.moveDelay;
    rules.mControls.mRotateRepeat = t.moveRepeat;
}

// Every piece event writes its name through a "!" line.
void traceEvents(PiecePlay& play)
{
    for (int k = 0; k < qePieceEvents::kEventCount; ++k)
        play.source().mPieceEvents.mScripts[k].compileText(
            (std::string("!") + qePieceEvents::name(k)).c_str());
}

// The domino on the test's field with these timings, written, read back and started.
bool startDomino(PiecePlay& play, const Timings& t, bool events = false)
{
    play.addPiece(domino());
    configure(play, t);
    if (events)
        traceEvents(play);
    return play.build();
}

std::vector<std::string> without(const std::vector<std::string>& lines, const std::string& drop)
{
    std::vector<std::string> kept;
    for (const std::string& l : lines)
        if (l != drop)
            kept.push_back(l);
    return kept;
}

TEST(qePiecePhases, SpawnAtTheStartPositionThenTheGeneratedEventThenTheFallingPhase)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    Timings t;
    t.startX = "2.5"; // trunc(2.5 + 0.5) = 3
    t.startY = "-8";  // trunc(20 * 0.5 - 8) = 2
    configure(play, t);
    traceEvents(play);
    play.source().mGeneration.mEnd.compileText("!generation end");
    play.source().mFalling.mBegin.compileText("!falling begin");
    ASSERT_TRUE(play.build());
    play.step();
    ASSERT_NE(play.piece(), nullptr);
    EXPECT_EQ(play.match().phaseId(), qePlayfield::kPhaseFalling);
    EXPECT_EQ(play.piece()->column(), 3);
    EXPECT_EQ(play.piece()->rowMillionths(), 2 * 1000000 + 500000); // one tick at 32 ms per row
    EXPECT_EQ(play.piece()->mValue, 1);
    EXPECT_TRUE(play.player().mHoldAllowed);
    EXPECT_EQ(play.player().mFallSpeedMs, 32);
    EXPECT_EQ(play.trace().lines(),
              (std::vector<std::string>{"onPieceSpawned", "onScriptEvent generated",
                                        "onScriptEvent generation end", "onScriptEvent falling begin"}));
}

TEST(qePiecePhases, GenerationWaitsForItsDelayAndKeepsTheRemainder)
{
    PiecePlay play(6, 10);
    Timings   t;
    t.generationDelay = "40/1000";
    ASSERT_TRUE(startDomino(play, t));
    play.step(2);
    EXPECT_EQ(play.piece(), nullptr);
    EXPECT_EQ(play.match().phaseTimeMs(), 32);
    play.step(); // 32 + 16 >= 40: spawns after 8 ms, and 8 ms stay for the next step
    ASSERT_NE(play.piece(), nullptr);
    EXPECT_EQ(play.match().phaseId(), qePlayfield::kPhaseFalling);
    EXPECT_EQ(play.match().gameTimeMs(), 40);
    EXPECT_EQ(play.match().accumulatorMs(), 8);
    EXPECT_EQ(play.piece()->rowMillionths(), 18 * 1000000);
    play.step();
    EXPECT_EQ(play.match().gameTimeMs(), 56);
    EXPECT_EQ(play.piece()->rowMillionths(), 18 * 1000000 + 500000);
}

// 32 ms per row from row 18: a row every second tick; landing at row 19 in step 2 hands 16 ms
// of phase time to the lock phase, which then locks when 64 ms are reached.
TEST(qePiecePhases, FallLandLockTimeline)
{
    PiecePlay play(6, 10);
    ASSERT_TRUE(startDomino(play, Timings{}, true));
    for (int s = 1; s <= 6; ++s) {
        play.trace().note("step " + std::to_string(s));
        play.step();
    }
    EXPECT_EQ(play.trace().lines(),
              (std::vector<std::string>{
                  "# step 1", "onPieceSpawned", "onScriptEvent generated", "# step 2", "onScriptEvent step",
                  "onPieceStep", "onScriptEvent touchdown", "# step 3", "# step 4", "# step 5",
                  "onScriptEvent lock", "onPieceLocked 2 19 0 0.064", "# step 6", "onPieceSpawned",
                  "onScriptEvent generated", "onScriptEvent touchdown"})); // on the first
    EXPECT_EQ(play.match().cellAt(2, 19)->mValue, 1);
    EXPECT_EQ(play.match().cellAt(3, 19)->mValue, 1);
    EXPECT_TRUE(play.match().cellAt(3, 19)->hasFlag(qeCell::kFresh));
    EXPECT_EQ(play.piece()->mValue, 2);
}

TEST(qePiecePhases, SoftDropFallsAtTheSoftSpeed)
{
    PiecePlay play(6, 10);
    Timings   t;
    t.startY = "-8"; // row 2
    ASSERT_TRUE(startDomino(play, t, true));
    play.input().mHeld = cSoft;
    play.step(3); // 16 ms per row: one row per tick
    EXPECT_EQ(play.piece()->rowMillionths(), 5 * 1000000);
    EXPECT_EQ(
        without(play.trace().lines(), "onScriptEvent soft-step"),
        (std::vector<std::string>{"onPieceSpawned", "onScriptEvent generated", "onScriptEvent soft-drop",
                                  "onSoftDropStep", "onSoftDropStep", "onSoftDropStep"}));
    play.input().mHeld = 0;
    play.step(); // back to gravity: half a row
    EXPECT_EQ(play.piece()->rowMillionths(), 5 * 1000000 + 500000);
}

struct LockCase {
    const char* name;
    uint8_t     resetMode;
    const char* extendedCount;
    int         leftAtStep; // 0: no move
    int         lockStep;
};

TEST(qePiecePhases, LockDelayUnderEachResetMode)
{
    const LockCase cases[] = {
        {"no reset, still", qeLockPhase::kNoReset, "0", 0, 5},
        {"no reset, a move", qeLockPhase::kNoReset, "0", 3, 5},
        {"always reset, a move", qeLockPhase::kAlwaysReset, "0", 3, 6},
        {"always reset, a later move", qeLockPhase::kAlwaysReset, "0", 4, 7},
        {"limited reset below the count", qeLockPhase::kLimitedReset, "2", 3, 6},
        {"limited reset at the count", qeLockPhase::kLimitedReset, "1", 3, 4},
    };
    for (const LockCase& c : cases) {
        PiecePlay play(6, 10);
        Timings   t;
        t.resetMode     = c.resetMode;
        t.extendedCount = c.extendedCount;
        ASSERT_TRUE(startDomino(play, t));
        int lockStep = 0;
        for (int s = 1; s <= 12 && !lockStep; ++s) {
            play.input().mHeld  = s == c.leftAtStep ? cLeft : 0;
            const size_t before = play.trace().lines().size();
            play.step();
            for (size_t k = before; k < play.trace().lines().size(); ++k)
                if (play.trace().lines()[k].rfind("onPieceLocked", 0) == 0)
                    lockStep = s;
        }
        EXPECT_EQ(lockStep, c.lockStep) << c.name;
    }
}

TEST(qePiecePhases, AMoveOffALedgeReturnsToFalling)
{
    PiecePlay play(6, 10);
    ASSERT_TRUE(startDomino(play, Timings{}));
    play.step(2);
    ASSERT_EQ(play.match().phaseId(), qePlayfield::kPhaseLock);
    // Stood on a single block under its left mino, a move right takes it off the ledge.
    play.piece()->setPosition(2, 17 * 1000000);
    play.block(2, 18);
    play.input().mHeld = cRight;
    play.step();
    EXPECT_EQ(play.piece()->column(), 3);
    EXPECT_EQ(play.match().phaseId(), qePlayfield::kPhaseFalling);
}

TEST(qePiecePhases, HardDropLocksAtOnceAndWaitsForARelease)
{
    PiecePlay play(6, 10);
    Timings   t;
    t.startY = "-8"; // row 2
    ASSERT_TRUE(startDomino(play, t, true));
    play.step();
    play.input().mHeld = cHard;
    play.trace().clear();
    play.step();
    // 21 parts of 952,380 from row 2.5: row 19 in the 18th part, after 18 x 761 us.
    EXPECT_EQ(play.trace().lines().front(), "onScriptEvent hard-drop");
    int hardSteps = 0;
    for (const std::string& line : play.trace().lines())
        hardSteps += line == "onHardDropStep";
    EXPECT_EQ(hardSteps, 17);
    EXPECT_EQ(play.trace().lines().back(), "onPieceLocked 2 19 0 0.016");
    EXPECT_EQ(play.match().phaseId(), qePlayfield::kPhasePattern);
    EXPECT_EQ(play.match().gameTimeMs(), 16 + 13);

    // Still held: the next piece falls by gravity.
    play.step(3);
    ASSERT_NE(play.piece(), nullptr);
    EXPECT_EQ(play.piece()->mValue, 2);
    EXPECT_EQ(play.player().mDropMode, qePiece::kGravity);
    EXPECT_LT(play.piece()->row(), 19);
    // Released for a step, then pressed again: it drops.
    play.input().mHeld = 0;
    play.step();
    play.input().mHeld = cHard;
    play.step();
    EXPECT_EQ(play.piece(), nullptr);
    EXPECT_EQ(play.match().cellAt(2, 18)->mValue, 2);
}

TEST(qePiecePhases, FallSpeedZeroLandsAtOnceAndOnlyLooksAtSoftDrop)
{
    PiecePlay play(6, 10);
    Timings   t;
    t.fallSpeed = "0";
    t.startY    = "-8";
    ASSERT_TRUE(startDomino(play, t));
    play.input().mHeld = cLeft | cHoldKey;
    play.step();
    ASSERT_NE(play.piece(), nullptr);
    EXPECT_EQ(play.piece()->row(), 19);
    EXPECT_EQ(play.piece()->column(), 2); // no move in the falling phase
    EXPECT_EQ(play.match().phaseId(), qePlayfield::kPhaseLock);
    EXPECT_EQ(play.match().heldPiece(), nullptr); // and no hold
}

TEST(qePiecePhases, MovesRotateAndRunTheirEventsBeforeTheListener)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    Timings t;
    t.startY = "-8";
    configure(play, t);
    traceEvents(play);
    play.source().mPieceEvents.mScripts[qePieceEvents::kRotateOk].compileText(
        "!rotate-ok\rif d0=1\r!kept mark 1\rend\rif d1=-1\r!one column left\rend");
    ASSERT_TRUE(play.build());
    play.step();
    play.block(2, 3); // upright at column 2 would overlap: entry 1 turns one column left
    play.trace().clear();
    play.input().mHeld = cTurnRight;
    play.step();
    EXPECT_EQ(play.piece()->direction(), 1);
    EXPECT_EQ(play.piece()->column(), 1);
    EXPECT_EQ(without(play.trace().lines(), "onScriptEvent step"),
              (std::vector<std::string>{"onScriptEvent rotate-ok", "onScriptEvent kept mark 1",
                                        "onScriptEvent one column left", "onRotateRight",
                                        "onPieceStep"})); // then the fall from row 2.5 to 3
    play.trace().clear();
    play.input().mHeld = cLeft;
    play.step();
    EXPECT_EQ(play.piece()->column(), 0);
    EXPECT_FALSE(play.piece()->mSpin);
    EXPECT_EQ(without(play.trace().lines(), "onScriptEvent step"),
              (std::vector<std::string>{"onScriptEvent move-ok", "onMoveLeft"}));
}

TEST(qePiecePhases, AFailedMoveRunsItsBadEventOncePerPress)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    Timings t;
    t.startX     = "0";
    t.startY     = "-8";
    t.moveDelay  = 1; // every tick asks again
    t.moveRepeat = 1;
    configure(play, t);
    play.source().mPieceEvents.mScripts[qePieceEvents::kMoveBad].compileText("!move-bad");
    ASSERT_TRUE(play.build());
    std::vector<int> badSteps;
    const uint8_t    pattern[] = {cLeft, cLeft, cLeft, 0, cLeft, cLeft};
    for (int s = 0; s < 6; ++s) {
        play.input().mHeld  = pattern[s];
        const size_t before = play.trace().lines().size();
        play.step();
        for (size_t k = before; k < play.trace().lines().size(); ++k)
            if (play.trace().lines()[k] == "onScriptEvent move-bad")
                badSteps.push_back(s);
    }
    EXPECT_EQ(badSteps, (std::vector<int>{0, 4}));
}

TEST(qePiecePhases, HoldSwapsWithTheSlotOrTakesFromTheQueue)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    PieceDraft single;
    single.id        = 2;
    single.cells     = {{3, 3}};
    single.markCount = 1;
    single.marks[0] = single.marks[1] = single.marks[2] = single.marks[3] = {{3, 3}};
    play.addPiece(single);
    Timings t;
    t.startY = "-8.5"; // spawn cuts to row 1; the hold keeps 1.5 rows
    configure(play, t);
    ASSERT_TRUE(play.build());
    qePieceQueue& queue = play.match().queue();
    queue.clearEntries();
    for (uint32_t id : {1u, 2u, 1u})
        queue.appendEntry(queue.makeShape(queue.findDefinition(id)));
    play.step();
    ASSERT_EQ(play.piece()->shape()->id(), 1u);
    EXPECT_EQ(play.piece()->row(), 1);
    const int serialBefore = queue.serial();

    play.input().mHeld = cHoldKey;
    play.trace().clear();
    play.step();
    EXPECT_EQ(play.piece()->shape()->id(), 2u);
    EXPECT_EQ(play.piece()->mValue, 1);          // the piece keeps its serial
    EXPECT_EQ(queue.serial(), serialBefore + 1); // the queue gave one up
    ASSERT_NE(play.match().heldPiece(), nullptr);
    EXPECT_EQ(play.match().heldPiece()->id(), 1u);
    EXPECT_FALSE(play.player().mHoldAllowed);
    // The hold used no time: the same step ticks the falling phase again.
    EXPECT_EQ(play.trace().lines(),
              (std::vector<std::string>{"onHold 0 0.016", "onHoldDone", "onPieceStep"}));
    EXPECT_EQ(play.piece()->rowMillionths(), 1500000 + 500000); // placed at 1.5 rows, one tick

    play.step(3); // held down: no second hold
    EXPECT_EQ(play.piece()->shape()->id(), 2u);
    play.input().mHeld = cHard;
    play.step(); // locks; the next piece comes
    play.input().mHeld = cHoldKey;
    play.step(2);
    ASSERT_NE(play.piece(), nullptr);
    EXPECT_EQ(play.piece()->shape()->id(), 1u);    // out of the slot
    EXPECT_EQ(play.match().heldPiece()->id(), 1u); // the next one went in
}

TEST(qePiecePhases, HoldInTheLockPhaseReturnsToFalling)
{
    PiecePlay play(6, 10);
    ASSERT_TRUE(startDomino(play, Timings{}));
    play.step(2);
    ASSERT_EQ(play.match().phaseId(), qePlayfield::kPhaseLock);
    play.input().mHeld = cHoldKey;
    play.step();
    EXPECT_EQ(play.match().phaseId(), qePlayfield::kPhaseFalling);
    EXPECT_NE(play.match().heldPiece(), nullptr);
}

struct TurnCase {
    int32_t              mode;
    std::vector<uint8_t> held; // one entry per generation tick, the last one spawns
    int                  direction;
};

TEST(qePiecePhases, InitialRotationModes)
{
    const TurnCase cases[] = {
        {qeGenerationPhase::kInitialRotation, {0, 0, cTurnRight}, 1},
        {qeGenerationPhase::kInitialRotation, {cTurnRight, cTurnRight, 0}, 0},
        {qeGenerationPhase::kInitialRotation, {0, 0, cTurnLeft | cTurnRight}, 3}, // left wins
        {qeGenerationPhase::kTurning, {cTurnRight, 0, cTurnRight}, 2},
        {qeGenerationPhase::kTurning, {cTurnLeft, 0, 0}, 3},                    // 0 turns to 3
        {qeGenerationPhase::kTurning, {cTurnRight, cTurnRight, cTurnRight}, 1}, // one press
        {qeGenerationPhase::kNoRotation, {cTurnRight, 0, cTurnRight}, 0},
    };
    for (const TurnCase& c : cases) {
        PiecePlay play(6, 10);
        play.addPiece(domino());
        Timings t;
        t.generationDelay = "40/1000"; // three ticks, the third spawns
        t.startY          = "-8";
        configure(play, t);
        play.source().mGeneration.mRotationMode = c.mode;
        ASSERT_TRUE(play.build());
        for (uint8_t held : c.held) {
            play.input().mHeld = held;
            play.step();
        }
        ASSERT_NE(play.piece(), nullptr) << c.mode;
        EXPECT_EQ(play.piece()->direction(), c.direction) << "mode " << c.mode;
        EXPECT_EQ(play.match().queue().nextDirection(), 0);
        // Only the rotation modes count down auto-repeat in the generation phase.
        EXPECT_EQ(play.input().mTicks, c.mode == qeGenerationPhase::kNoRotation ? 0 : 3) << c.mode;
    }
}

// ---- faults: every step ends, whatever the rules say ----

TEST(qePiecePhases, SpawnOverlapLosesTheMatch)
{
    PiecePlay play(6, 10);
    ASSERT_TRUE(startDomino(play, Timings{}));
    play.block(3, 18);
    play.step();
    EXPECT_EQ(play.match().endState(), qePlayfield::kLost);
    EXPECT_EQ(play.match().phaseId(), qePlayfield::kPhaseFalling);
    EXPECT_EQ(play.trace().lines(), (std::vector<std::string>{"onPieceSpawned", "onLevelEnd 0 0.000",
                                                              "onGameEnd 0 0.000", "onLost"}));
}

TEST(qePiecePhases, APieceWiderThanTheFieldLosesInBoundedTime)
{
    PiecePlay  play(2, 10);
    PieceDraft wide;
    wide.id        = 1;
    wide.cells     = {{1, 3}, {2, 3}, {3, 3}, {4, 3}};
    wide.markCount = 1;
    wide.marks[0] = wide.marks[1] = wide.marks[2] = wide.marks[3] = {{3, 3}};
    play.addPiece(wide);
    Timings t;
    t.startX = "0";
    configure(play, t);
    ASSERT_TRUE(play.build());
    play.step();
    EXPECT_EQ(play.match().endState(), qePlayfield::kLost);
}

// A shape whose grid is empty, and an empty queue (a bag of weight 0) that hands out pieces
// without a shape: both land at once, lock after the delay, and the cycle goes on.
TEST(qePiecePhases, PiecesWithoutMinosKeepTheCycleGoing)
{
    for (bool emptyQueue : {false, true}) {
        PiecePlay  play(6, 10);
        PieceDraft draft = domino();
        if (!emptyQueue)
            draft.cells.clear();
        play.addPiece(draft);
        if (emptyQueue)
            static_cast<qePlomirino*>(play.source().mPieces.first())->mWeight = 0;
        configure(play, Timings{});
        ASSERT_TRUE(play.build());
        play.input().mHeld = cLeft | cTurnRight | cHoldKey;
        play.step(40);
        EXPECT_EQ(play.match().endState(), qePlayfield::kRunning) << emptyQueue;
        EXPECT_GE(play.match().queue().taken(), 5) << emptyQueue;
        for (int y = 0; y < play.match().height(); ++y)
            for (int x = 0; x < play.match().width(); ++x)
                EXPECT_FALSE(play.match().cellAt(x, y)->hasMino());
    }
}

TEST(qePiecePhases, HoldWithoutAnActivePieceDoesNothing)
{
    PiecePlay play(6, 10);
    ASSERT_TRUE(startDomino(play, Timings{}));
    const int taken = play.match().queue().taken();
    play.match().hold();
    EXPECT_EQ(play.match().heldPiece(), nullptr);
    EXPECT_EQ(play.match().queue().taken(), taken);
    EXPECT_TRUE(play.trace().lines().empty());
}

TEST(qePiecePhases, NegativeDelaysEndEveryStep)
{
    PiecePlay play(6, 10);
    Timings   t;
    t.generationDelay = "-1";
    t.lockDelay       = "-1";
    t.fallSpeed       = "0";
    ASSERT_TRUE(startDomino(play, t));
    play.step(30); // each step ends; pieces pile up until the stack tops out
    EXPECT_GE(play.match().queue().taken(), 5);
    EXPECT_TRUE(play.match().cellAt(2, 19)->hasMino());
}

TEST(qePiecePhases, NoActivePieceInAPiecePhaseMovesOnToTheFieldPhases)
{
    PiecePlay play(6, 10);
    ASSERT_TRUE(startDomino(play, Timings{}));
    play.step();
    play.player().setActivePiece(nullptr);
    play.trace().clear();
    play.step(); // on through the field phases to the next piece, in the same step
    EXPECT_EQ(play.trace().lines(), std::vector<std::string>{"onPieceSpawned"});
    ASSERT_NE(play.piece(), nullptr);
    EXPECT_EQ(play.piece()->mValue, 2);
    EXPECT_EQ(play.match().endState(), qePlayfield::kRunning);
}

} // namespace

namespace {

TEST(qePiecePhases, StartPositionsFarOutsideTheFieldStaySafe)
{
    const std::pair<const char*, const char*> cases[] = {
        {"99999999", "8"},
        {"-99999999", "8"},
        {"2", "99999999"},
        {"2", "-99999999"},
    };
    for (auto [x, y] : cases) {
        PiecePlay play(6, 10);
        Timings   t;
        t.startX = x;
        t.startY = y;
        ASSERT_TRUE(startDomino(play, t));
        play.step(3);
        EXPECT_NE(play.piece(), nullptr) << x << " " << y;
        if (y[0] == '-') {
            // Far above, the piece falls in from there; it is in play, not lost.
            EXPECT_EQ(play.match().endState(), qePlayfield::kRunning) << x << " " << y;
        } else {
            EXPECT_EQ(play.match().endState(), qePlayfield::kLost) << x << " " << y;
        }
    }
}

} // namespace

namespace {

TEST(qePiecePhases, ASpawnOutsideTheWallsIsPushedBackIn)
{
    const std::pair<const char*, int> cases[] = {{"-3", 0}, {"0", 0}, {"4", 4}, {"9", 4}, {"5", 4}};
    for (auto [x, column] : cases) {
        PiecePlay play(6, 10);
        Timings   t;
        t.startX = x;
        ASSERT_TRUE(startDomino(play, t));
        play.step();
        ASSERT_NE(play.piece(), nullptr) << x;
        EXPECT_EQ(play.piece()->column(), column) << x;
        EXPECT_EQ(play.match().endState(), qePlayfield::kRunning) << x;
    }
}

} // namespace
