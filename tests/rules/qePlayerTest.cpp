// Tests of the player: polling, the hard-drop release wait, requests with auto-repeat, hold
// gating, the d-array bounds and the guarded score.
#include "PiecePlayFixtures.h"

#include "rules/input/KorPloInputFlags.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The hard-drop bit, 0x20 in the bytes below. Its uint8_t type also lets it share a braced list
// with other uint8_t values.
constexpr uint8_t cHard = KorPloInputSource::kHardDrop;

// The first two fields set up the input source; the last two are what one poll must leave behind.
struct PollCase {
    uint8_t held;
    bool    releaseWait;
    uint8_t polled;
    bool    releaseWaitAfter;
};

TEST(qePlayer, PollAsksSevenQueriesInBitOrder)
{
    // In the third row 0x7f loses bit 0x20 and becomes 0x5f, because the wait holds back a hard
    // drop that is still down. In the last row 0x83 loses bit 0x80 and becomes 0x03.
    const PollCase cases[] = {
        {0x00, false, 0x00, false},
        {0x7f, false, 0x7f, false},
        {0x7f, true, 0x5f, true}, // hard drop still held: not reported, still waiting
        {0x20, true, 0x00, true},
        {0x5f, true, 0x5f, false},  // hard drop let go: the wait ends, bit 32 stays clear
        {0x83, false, 0x03, false}, // a bit the source does not report is not polled
    };
    for (const PollCase& c : cases) {
        qePlayer player;
        auto     inputOwned = std::make_unique<ScriptedInput>();
        // The player takes ownership of the source, so the test keeps a plain pointer to it, good
        // only while the player holds that source.
        auto*    input      = inputOwned.get();
        player.setInputSource(std::move(inputOwned));
        input->mHeld        = c.held;
        input->mReleaseWait = c.releaseWait;
        player.pollInput();
        // The order is the same in every case: hard drop is queried even during a release wait,
        // since that is how the poll notices that the key was let go.
        EXPECT_EQ(input->mQueries, "LRrlshH") << int(c.held);
        EXPECT_EQ(player.polledInput(), c.polled) << int(c.held);
        EXPECT_EQ(input->mReleaseWait, c.releaseWaitAfter) << int(c.held);
    }
}

TEST(qePlayer, HardDropHeldThroughALockActsOnlyAfterARelease)
{
    qePlayer player;
    auto     inputOwned = std::make_unique<ScriptedInput>();
    auto*    input      = inputOwned.get();
    player.setInputSource(std::move(inputOwned));
    player.mHoldAllowed = true;
    input->mHeld        = cHard;
    player.pollInput();
    EXPECT_TRUE(player.wantsHardDrop(nullptr));
    // Set by hand so that the lock has a latch to clear.
    player.mHardDropLatch = true;

    player.lockPiece(nullptr); // no piece and no match: only the release wait is set up
    EXPECT_FALSE(player.mHardDropLatch);
    EXPECT_EQ(player.polledInput(), 0);
    std::vector<bool> wanted;
    // The first two polls see the key still held and suppress it, the third sees it up and ends
    // the wait, and only the fourth counts as a new press. The zero is written as uint8_t because
    // all items of the list must have one type.
    for (uint8_t held : {cHard, cHard, uint8_t(0), cHard}) {
        input->mHeld = held;
        player.pollInput();
        wanted.push_back(player.wantsHardDrop(nullptr));
    }
    EXPECT_EQ(wanted, (std::vector<bool>{false, false, false, true}));
}

TEST(qePlayer, LockClearsHardDropInAReplayedByteToo)
{
    qePlayer player;
    // The byte is set directly instead of being polled. Locking removes bit 0x20 from it, so 0x21
    // becomes 0x01.
    player.setPolledInput(0x21);
    player.lockPiece(nullptr);
    EXPECT_EQ(player.polledInput(), 0x01);
}

TEST(qePlayer, ResetClearsStateAndKeepsOrMakesASource)
{
    qePlayer player;
    auto     inputOwned = std::make_unique<ScriptedInput>();
    auto*    input      = inputOwned.get();
    player.setInputSource(std::move(inputOwned));
    // Everything the reset has to clear gets a non-default value first, so that no check below can
    // pass by accident.
    input->mPolledInput   = 0x7f;
    input->mReleaseWait   = true;
    player.mHardDropLatch = true;
    player.mHoldAllowed   = true;
    player.setD(5, 2.5f);
    player.setScore(10);
    player.mMoveLeftRepeat.mCountdown = 4;
    // The second argument is not a starting score: 99 goes in and score() still reads 0.
    player.reset(nullptr, 99);
    EXPECT_EQ(player.inputSource(), input);
    EXPECT_EQ(player.polledInput(), 0);
    EXPECT_FALSE(input->mReleaseWait);
    EXPECT_FALSE(player.mHardDropLatch);
    EXPECT_FALSE(player.mHoldAllowed);
    EXPECT_EQ(player.getD(5), 0.0f);
    EXPECT_EQ(player.score(), 0);
    EXPECT_EQ(player.mMoveLeftRepeat.mCountdown, 0);
    EXPECT_TRUE(player.guardIntact());

    // The player owned the source, so the plain pointer from above is not used after this call.
    player.release();
    EXPECT_EQ(player.inputSource(), nullptr);
    player.reset(nullptr, 0);
    ASSERT_NE(player.inputFlags(), nullptr); // a fresh set of held keys
    player.inputFlags()->keyDown(KorPloInputSource::kMoveLeft);
    player.pollInput();
    EXPECT_EQ(player.polledInput(), KorPloInputSource::kMoveLeft);
}

TEST(qePlayer, DArrayReadsAndWritesOnlyItsHundredElements)
{
    qePlayer player;
    // Writes outside 0 to 99 must be dropped. The sweep over all elements then shows that none of
    // them landed inside the array, as -1 wrapping round to 99 would.
    for (int k : {-1, 100, 1000, -100000})
        player.setD(k, 7.0f);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(player.getD(k), 0.0f);
    // The first and last valid elements, checked next to the indexes just outside them, which read
    // as 0.
    player.setD(99, 3.0f);
    player.setD(0, 1.0f);
    EXPECT_EQ(player.getD(99), 3.0f);
    EXPECT_EQ(player.getD(0), 1.0f);
    EXPECT_EQ(player.getD(100), 0.0f);
    EXPECT_EQ(player.getD(-1), 0.0f);
}

TEST(qePlayer, ScoreGainAndGoalGoThroughTheGuard)
{
    qePlayer player;
    player.reset(nullptr, 1234);
    // Both additions count towards score and gain, negative ones too: 300 - 50 = 250.
    player.addScore(300);
    player.addScore(-50);
    player.setGoal(40);
    EXPECT_EQ(player.score(), 250);
    EXPECT_EQ(player.gain(), 250);
    EXPECT_EQ(player.goal(), 40);
    // Setting the score replaces it without touching the gain, which stays at 250.
    player.setScore(0);
    EXPECT_EQ(player.score(), 0);
    EXPECT_EQ(player.gain(), 250);
    EXPECT_TRUE(player.guardIntact());
}

TEST(qePlayer, GhostIsLimitedToZeroToOne)
{
    qePlayer                      player;
    // Values outside the range move to the nearer end, and those inside stay as they are. 0.25 has
    // an exact float form, so comparing for equality works.
    const std::pair<float, float> cases[] = {{3.0f, 1.0f}, {-2.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}};
    for (auto [set, stored] : cases) {
        player.setGhost(set);
        EXPECT_EQ(player.ghost(), stored) << set;
    }
}

TEST(qePlayer, RequestsNeedAMatchExceptSoftDrop)
{
    qePlayer player;
    // All seven request bits are on, so a refusal below comes from the missing match and not from
    // the input.
    player.setPolledInput(0x7f);
    player.mHoldAllowed = true;
    EXPECT_FALSE(player.wantsMoveLeft());
    EXPECT_FALSE(player.wantsMoveRight());
    EXPECT_FALSE(player.wantsRotateRight());
    EXPECT_FALSE(player.wantsRotateLeft());
    EXPECT_TRUE(player.wantsSoftDrop());
    // Hard drop and hold are asked with a null context here and still answer yes; for hold,
    // mHoldAllowed was set above.
    EXPECT_TRUE(player.wantsHardDrop(nullptr));
    EXPECT_TRUE(player.wantsHold(nullptr));
    EXPECT_EQ(player.spawnPiece(3, 4), nullptr);
}

// The rule set's controls drive the four auto-repeat records; rotations share their own timings.
TEST(qePlayer, AutoRepeatUsesTheControlsTimings)
{
    PiecePlay play(4, 8);
    play.addPiece(domino());
    play.source().mControls.mMoveDelay    = 10;
    play.source().mControls.mMoveRepeat   = 2;
    play.source().mControls.mRotateDelay  = 3;
    play.source().mControls.mRotateRepeat = 1;
    ASSERT_TRUE(play.build());
    qePlayer& player = play.player();
    // The byte is set once and never polled again, so both keys count as held for the whole loop.
    player.setPolledInput(KorPloInputSource::kMoveRight | KorPloInputSource::kRotateLeft);
    std::vector<int> moves, turns;
    // Each round advances the countdowns once and then asks. Moving fires at 0, again after the
    // delay of 10, then every 2 ticks: 12 and 14, with 16 past the end. Rotation fires at 0, at 3,
    // and from there on every tick.
    for (int t = 0; t < 16; ++t) {
        player.tickRepeat();
        if (player.wantsMoveRight())
            moves.push_back(t);
        if (player.wantsRotateLeft())
            turns.push_back(t);
        EXPECT_FALSE(player.wantsMoveLeft());
    }
    EXPECT_EQ(moves, (std::vector<int>{0, 10, 12, 14}));
    EXPECT_EQ(turns, (std::vector<int>{0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // tickRepeat() also passes each tick on to the input source, once per call.
    EXPECT_EQ(play.input().mTicks, 16);
}

TEST(qePlayer, HoldAndHardDropAskTheControlsExpressions)
{
    struct Case {
        const char* hold;
        const char* hardDrop;
        bool        allowed;
        bool        wantsHold;
        bool        wantsHard;
    };
    // Hold needs both a non-zero expression and mHoldAllowed, so either one alone blocks it in
    // rows 2 and 4. Hard drop depends only on its own expression and ignores mHoldAllowed.
    const Case cases[] = {
        {"1", "1", true, true, true},
        {"0", "1", true, false, true},
        {"1", "0", true, true, false},
        {"1", "1", false, false, true},
    };
    for (const Case& c : cases) {
        PiecePlay play(4, 8);
        play.addPiece(domino());
        play.source().mControls.mEnableHold.compileText(c.hold);
        play.source().mControls.mEnableHardDrop.compileText(c.hardDrop);
        ASSERT_TRUE(play.build());
        qePlayer& player = play.player();
        // 0x60 is hard drop (0x20) and hold (0x40) together, so both requests are present and only
        // the controls and the flag decide.
        player.setPolledInput(0x60);
        player.mHoldAllowed = c.allowed;
        qeScriptContext context;
        context.player    = &player;
        context.playfield = &play.match();
        EXPECT_EQ(player.wantsHold(&context), c.wantsHold) << c.hold << c.hardDrop << c.allowed;
        EXPECT_EQ(player.wantsHardDrop(&context), c.wantsHard) << c.hold << c.hardDrop << c.allowed;
    }
}

} // namespace

namespace {

// Compiles a new expression on each call, so no state carries over between the checks.
float valueOf(const char* text, const qeScriptContext& context)
{
    qeExpression expression;
    expression.compileText(text);
    return expression.evaluate(context, 1);
}

TEST(qePlayer, ExpressionsReadScoreGoalGainAndTheLandingRow)
{
    PiecePlay play(6, 10);
    play.addPiece(domino());
    play.source().mGeneration.mStartX.compileText("2");
    ASSERT_TRUE(play.build());
    play.step(); // a piece at column 2, row 10, which lands on row 19
    qePlayer& player = play.player();
    // Adding 120 raises score and gain alike, and setting 200 then changes the score alone. The
    // two now differ, so an expression that read the wrong one would be caught.
    player.addScore(120);
    player.setScore(200);
    player.setGoal(15);
    qeScriptContext context;
    context.player    = &player;
    context.playfield = &play.match();
    context.host      = &play.match();
    EXPECT_EQ(valueOf("score", context), 200.0f);
    EXPECT_EQ(valueOf("goal", context), 15.0f);
    EXPECT_EQ(valueOf("gain", context), 120.0f);
    EXPECT_EQ(valueOf("ghost.y", context), 19.0f);
    EXPECT_EQ(valueOf("ghost.x", context), 2.0f);
    // Index 103 lies beyond the hundred elements, and an expression reading it gets 0, as with
    // getD().
    EXPECT_EQ(valueOf("player.d103", context), 0.0f);
}

} // namespace
