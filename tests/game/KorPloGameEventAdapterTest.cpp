// Tests for the engine event adapter: script events and listener calls to the session's hooks.
#include "tests/game/GameFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A started session whose hooks are cleared, so each case sees only what its events do.
class Adapter : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no case runs on a session that did
    // not start.
    void SetUp() override
    {
        ASSERT_TRUE(game().startGame(1, 0, 0, false));
        // Starting the game already runs the match start and records onMatchStart, which would
        // otherwise head every expected list.
        game().hooks.clear();
    }
    RecordingGame&          game() { return *small.game; }
    KorPloGameEventAdapter& adapter() { return game().adapter(); }
    // Sends the texts in order, each with a null second argument, straight to the adapter; no game
    // step runs in between, so the session reacts to the events alone.
    void                    events(std::initializer_list<const char*> texts)
    {
        for (const char* text : texts)
            adapter().onScriptEvent(text, nullptr);
    }

    ModeGame small;
};

} // namespace

// Texts match by prefix and by case: trailing characters are accepted, while a shortened or
// upper-case text gives no hook. The accepted counts are 1 to 4 for lin and 0 to 3 for tsp and
// tsb, where 0 goes to onTSpinNoLines instead.
TEST_F(Adapter, ScriptEventsBecomeHooks)
{
    struct Case {
        const char* text;
        // The numbers after onLinesCleared are lines, T-spin, back-to-back and combo, so tsb:3
        // reads 3 1 1 0. A failed move or turn has 0 as its second number, and its direction is
        // given as 1.
        Lines       hooks;
    } cases[] = {
        {"evt:pce:mvf", {"onMoveFeedback 1 0"}},
        {"evt:pce:mvfx", {"onMoveFeedback 1 0"}},
        {"evt:pce:rtf", {"onRotateFeedback 1 0"}},
        {"evt:pce:hrd:str", {"onHardDropStart"}},
        {"evt:pce:lck:str", {"onLockStart"}},
        {"evt:pce:ply", {"onPieceEnterPlay"}},
        {"evt:nxt", {"onNextPiece"}},
        {"evt:nxt and more", {"onNextPiece"}},
        {"evt:spc:lin:1", {"onLinesCleared 1 0 0 0"}},
        {"evt:spc:lin:4", {"onLinesCleared 4 0 0 0"}},
        {"evt:spc:tsp:0", {"onTSpinNoLines"}},
        {"evt:spc:tsp:2", {"onLinesCleared 2 1 0 0"}},
        {"evt:spc:tsb:0", {"onTSpinNoLines"}},
        {"evt:spc:tsb:3", {"onLinesCleared 3 1 1 0"}},
        {"evt:spc:cmb", {"onLinesCleared 0 0 0 1"}},
        {"evt:spc:b2b", {"onLinesCleared 4 0 1 0"}},
        {"evt:pce:mv", {}},
        {"EVT:nxt", {}},
        {"evt:spc:lin:5", {}},
        {"evt:spc:lin:0", {}},
        {"evt:spc:tsp:4", {}},
        {"evt:pce:hrd:end", {}},
        {"evt", {}},
        {"", {}},
        {"nxt", {}},
        {"evt:cmp:end", {}}, // nothing scored since the last step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Only the hook log is cleared; the session carries on from row to row. The evt:cmp:end
        // row stays silent even after the special clears above it, because the score has not
        // changed.
        game().hooks.clear();
        events({c.text});
        EXPECT_EQ(game().hooks, c.hooks);
    }
    game().hooks.clear();
    adapter().onScriptEvent(nullptr, nullptr);
    EXPECT_TRUE(game().hooks.empty());
}

TEST_F(Adapter, ScriptEventsReachTheSessionsHelpers)
{
    // A special clear, then the end of the piece cycle reports the gain.
    game().player().addScore(300);
    // The order matters: the special clear allows a gain to be reported, and the cycle end then
    // measures it. No step has run since the score was 0, so the gain is 300 - 0.
    events({"evt:spc:lin:2", "evt:cmp:end"});
    EXPECT_EQ(game().hooks, (Lines{"onLinesCleared 2 0 0 0", "onScoreChanged 300"}));

    EXPECT_FALSE(game().won());
    events({"evt:win"});
    EXPECT_TRUE(game().won());

    qePlayfield& match = *game().match();
    // Marks the cell by hand in the rightmost column, the one the session scans. Row height - 3
    // counted from the bottom is (height - 1) - (height - 3) = 2.
    match.cellAt(match.width() - 1, match.height() - 3)->mFlags |= qeCell::kKilled;
    events({"evt:elm:str"});
    EXPECT_EQ(game().topClearedRow(), 2);
}

// Only the first lock end of a piece is reported, with the hard-dropped flag of that piece.
TEST_F(Adapter, LockEndReportsTheFirstLockOfAPiece)
{
    // Entering play and the end of a cycle each allow one more report. A lock end clears the
    // hard-dropped flag even when it is not reported itself.
    struct Case {
        const char*              name;
        std::vector<const char*> texts;
        Lines                    hooks;
    } cases[] = {
        {"a lock end before any piece entered play", {"evt:pce:lck:end"}, {}},
        {"two lock ends of one piece",
         {"evt:pce:ply", "evt:pce:lck:end", "evt:pce:lck:end"},
         {"onPieceEnterPlay", "onLockEnd 0"}},
        {"a hard drop, then the next piece without one",
         {"evt:pce:ply", "evt:pce:hrd:str", "evt:pce:lck:end", "evt:pce:ply", "evt:pce:lck:end"},
         {"onPieceEnterPlay", "onHardDropStart", "onLockEnd 1", "onPieceEnterPlay", "onLockEnd 0"}},
        {"an unreported lock end still clears the hard drop",
         {"evt:pce:ply", "evt:pce:lck:end", "evt:pce:hrd:str", "evt:pce:lck:end", "evt:pce:ply",
          "evt:pce:lck:end"},
         {"onPieceEnterPlay", "onLockEnd 0", "onHardDropStart", "onPieceEnterPlay", "onLockEnd 0"}},
        {"the end of a piece cycle opens the count again",
         {"evt:pce:ply", "evt:pce:lck:end", "evt:cmp:end", "evt:pce:lck:end"},
         {"onPieceEnterPlay", "onLockEnd 0", "onLockEnd 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the lock count and the hard-dropped flag back to their starting state, so no case
        // inherits them from the one before. It also records onMatchStart, hence the clear after
        // it.
        adapter().onMatchStart();
        game().hooks.clear();
        for (const char* text : c.texts)
            events({text});
        EXPECT_EQ(game().hooks, c.hooks);
    }
}

// A game that ends between a hard-drop start and its lock end leaves nothing for the next game.
TEST_F(Adapter, EveryMatchStartClearsTheHardDrop)
{
    // With no lock end after the hard-drop start, the flag stays set, and only the next match
    // start can clear it here.
    events({"evt:pce:ply", "evt:pce:hrd:str"});
    EXPECT_TRUE(adapter().hardDropped());
    ASSERT_TRUE(game().startGame(2, 0, 0, false));
    EXPECT_FALSE(adapter().hardDropped());
    // The count starts at 1, not 0, so a lock end that comes before the first piece enters play
    // counts as a repeat and is not reported.
    EXPECT_EQ(adapter().locksSinceEntry(), 1);
    game().hooks.clear();
    events({"evt:pce:ply", "evt:pce:lck:end"});
    EXPECT_EQ(game().hooks, (Lines{"onPieceEnterPlay", "onLockEnd 0"}));
}

TEST_F(Adapter, ListenerCallsBecomeHooks)
{
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. They take the listener
        // interface, so each call reaches the adapter the way an engine call would.
        void (*call)(KorPloEngineListener&);
        // For moves and turns the first number is the direction, 0 left and 1 right, and the
        // second is 1 because these calls report success; failures come as script events.
        Lines hooks;
    } cases[] = {
        {"move left", [](KorPloEngineListener& l) { l.onMoveLeft(); }, {"onMoveFeedback 0 1"}},
        {"move right", [](KorPloEngineListener& l) { l.onMoveRight(); }, {"onMoveFeedback 1 1"}},
        {"rotate right", [](KorPloEngineListener& l) { l.onRotateRight(); }, {"onRotateFeedback 1 1"}},
        {"rotate left", [](KorPloEngineListener& l) { l.onRotateLeft(); }, {"onRotateFeedback 0 1"}},
        {"piece step", [](KorPloEngineListener& l) { l.onPieceStep(); }, {"onPieceStep"}},
        {"soft-drop step", [](KorPloEngineListener& l) { l.onSoftDropStep(); }, {"onSoftDropStep"}},
        {"hard-drop step", [](KorPloEngineListener& l) { l.onHardDropStep(); }, {"onHardDropStep"}},
        {"a hold's two calls",
         [](KorPloEngineListener& l) {
             // Both calls of a hold lead to the same onHold hook, so one hold is recorded twice.
             l.onHold(0, 1.5f);
             l.onHoldDone();
         },
         {"onHold", "onHold"}},
        {"first level", [](KorPloEngineListener& l) { l.onLevelStart(0); }, {}},
        {"next level", [](KorPloEngineListener& l) { l.onLevelStart(1); }, {"onLevelUp"}},
        {"match start", [](KorPloEngineListener& l) { l.onMatchStart(); }, {"onMatchStart"}},
        {"calls the session does not answer",
         [](KorPloEngineListener& l) {
             // None of these may add a hook. Wins, losses and level ends are silent here; the win
             // arrives as evt:win and the end of the game through onGameEnd.
             l.onPieceSpawned();
             l.onPieceLocked(1, 2, 3, 0.5f);
             l.onLevelEnd(0, 1.0f);
             l.onWon();
             l.onLost();
             l.onIterateLimit();
             l.onFieldReset();
             l.onLevelAdvance();
             l.onCellClearStart(1, 1, 0.2f);
             l.onScriptSend(0x1234, 0, nullptr);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game().hooks.clear();
        c.call(adapter());
        EXPECT_EQ(game().hooks, c.hooks);
    }
}

TEST_F(Adapter, TheGameEndEndsTheSession)
{
    adapter().onGameEnd(1, 2.0f);
    EXPECT_TRUE(game().over());
    EXPECT_EQ(game().hooks, (Lines{"onGameOver"}));
    // The match itself must be stopped as well, not just the session marked as over.
    EXPECT_TRUE(game().match()->isStopped());
}
