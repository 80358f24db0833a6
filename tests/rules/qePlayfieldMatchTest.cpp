// Tests of the match: start, the fixed-step loop, clocks, timed scripts, custom events, levels,
// the end, and the listener's call order, on small rule sets with phases of the test's own.
#include "rules/match/qePlayfield.h"

#include "rules/data/qePlomirino.h"
#include "rules/match/qePhase.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qeRuleSet.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloFieldText.h"
#include "tests/support/PloTraceListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// ---- building rule sets ----

void setScript(qeScript& script, const std::string& text)
{
    script.compileText(text.c_str());
}

// The number goes through the expression compiler as text. std::to_string writes six decimals, so
// 0.25 becomes 0.250000, and times finer than that would be lost.
void setExpression(qeExpression& e, float value)
{
    e.compileText(std::to_string(value).c_str());
}

// Hands back the record after adding it to the list, so that callers can fill in its other fields.
// Do so before Match::create.
template <typename T> T* append(qeObjectList& list, uint32_t id)
{
    T* record = new T;
    record->setId(id);
    list.append(record);
    return record;
}

// garbageBlock is the id of a record in mTrash whose cells are put into the field when the level
// begins; the tests pass 0 for a level that begins with an empty field.
qeLevel* addLevel(qeRuleSet& rules, uint32_t id, uint32_t garbageBlock, const std::string& begin,
                  const std::string& end)
{
    qeLevel* level         = append<qeLevel>(rules.mLevels, id);
    level->mGarbageBlockId = garbageBlock;
    setScript(level->mBeginScript, begin);
    setScript(level->mEndScript, end);
    return level;
}

// mode 0 is for events fired by name only, 1 for once per level and 2 for once per game. A
// negative time is never due.
qeCustomEvent* addEvent(qeRuleSet& rules, uint8_t mode, float execSeconds, const std::string& script)
{
    // The count is read before the record is added, so the ids run 100, 101 and so on in the order
    // of the calls.
    qeCustomEvent* e = append<qeCustomEvent>(rules.mEvents, 100 + rules.mEvents.count());
    e->mMode         = mode;
    setExpression(e->mExecTime, execSeconds);
    setScript(e->mScript, script);
    return e;
}

// A piece definition with one mino at grid cell (3, 3) and mark 0 there.
qePlomirino* addPiece(qeRuleSet& rules, uint32_t id, uint8_t weight, const qeMino* mino)
{
    qePlomirino* p = append<qePlomirino>(rules.mPieces, id);
    p->mWeight     = weight;
    p->mGrid[3][3] = mino;
    p->mMarkCount  = 1;
    // The mark lies at the same cell in each of the four directions, so turning the piece doesn't
    // move its mark.
    for (int d = 0; d < 4; ++d) {
        p->mMarkColumns[d][0] = 3;
        p->mMarkRows[d][0]    = 3;
    }
    return p;
}

// ---- phases of the test ----

// A phase whose tick the test writes; enter and exit leave a note in the trace.
class TestPhase : public qePhase {
public:
    void enter(qeScriptContext*) override
    {
        if (mTrace)
            mTrace->note("enter " + std::to_string(mId));
    }
    void exit(qeScriptContext*) override
    {
        if (mTrace)
            mTrace->note("exit " + std::to_string(mId));
    }
    // The answer is the number of milliseconds the tick used. Without an mTick the phase uses the
    // whole slice, so a match of plain test phases advances 16 ms per tick.
    int tick(qeScriptContext*, int ms) override
    {
        ++mTicks;
        return mTick ? mTick(ms) : ms;
    }
    // Counts the calls, one of which every phase should get per start, whether or not it is ever
    // entered.
    void restoreLoaded() override { ++mRestores; }

    int                     mId       = 0;
    int                     mTicks    = 0;
    int                     mRestores = 0;
    // May stay null, in which case enter and exit leave no note.
    PloTraceListener*       mTrace    = nullptr;
    // Gets the slice in milliseconds and returns the part it used. Tests may replace it between
    // steps, as it is looked up on each tick.
    std::function<int(int)> mTick;
};

// A complete setup for one match: change the rules first, then call create, then start. The match
// comes last among the members and is therefore destroyed first, while the rules, listener, player
// and phases it points to still exist.
struct Match {
    qeRuleSet                    rules;
    PloTestMinos                 minos;
    PloTraceListener             trace;
    qePlayer                     player;
    // One element more than there are phases, so that a phase id serves as the index. Element 0 is
    // not registered with the match.
    TestPhase                    phases[qePlayfield::kPhaseCount + 1];
    std::unique_ptr<qePlayfield> match;

    Match(int width = 4, int visibleHeight = 4, int queueLength = 3)
    {
        rules.mPlayfieldData.mWidth  = width;
        // The field is twice as high as its visible part. With the default of 4 it has rows 0 to
        // 7, the upper four of them hidden, and row 7 is the bottom.
        rules.mPlayfieldData.mHeight = 2 * visibleHeight;
        rules.mGameData.mQueueLength = static_cast<uint16_t>(queueLength);
    }
    // Creates the match once the rules are complete.
    qePlayfield& create()
    {
        match = std::make_unique<qePlayfield>(rules);
        for (int id = 1; id <= qePlayfield::kPhaseCount; ++id) {
            phases[id].mId    = id;
            phases[id].mTrace = &trace;
            // Puts the test's phase in place for this id. The match gets a plain pointer into this
            // object, so a Match must stay where it is once created.
            match->setPhaseObject(id, &phases[id]);
        }
        return *match;
    }
    // Can be called again on the same match to start it anew. With the default level 0 a match
    // whose levels go by number begins normally, but one with a level list is won at once.
    void       start(int seed = 1, int level = 0) { match->startMatch(&player, &trace, seed, false, level); }
    TestPhase& phase(int id) { return phases[id]; }
};

} // namespace

TEST(qePlayfieldMatch, StartRunsTheDocumentedSequenceAndEntersThePatternPhase)
{
    // Scripts that begin with ! show up in the trace as onScriptEvent, which makes their place
    // among the listener's calls visible. The game's start script comes before onMatchStart and
    // the level list's before onLevelStart.
    Match m;
    setScript(m.rules.mGameData.mStartScript, "!start");
    setScript(m.rules.mLevels.mStartScript, "!level start");
    m.create();
    m.start();
    EXPECT_EQ(m.trace.lines(), (Lines{"onScriptEvent start", "onMatchStart", "onScriptEvent level start",
                                      "onLevelStart 0", "# enter 4"}));
    EXPECT_EQ(m.match->phaseId(), 4);
    EXPECT_EQ(m.match->gameTimeMs(), 0);
    // The script context exists only while the match is at work and is gone again once startMatch
    // returns.
    EXPECT_EQ(m.match->context(), nullptr);
    EXPECT_EQ(m.player.mMatch, m.match.get());
    EXPECT_EQ(m.trace.mMatch, m.match.get());
}

TEST(qePlayfieldMatch, StepsAdvanceInWholeSixteenMillisecondTicks)
{
    Match m;
    m.create();
    m.start();
    m.match->step(15);
    EXPECT_EQ(m.phase(4).mTicks, 0);
    EXPECT_EQ(m.match->accumulatorMs(), 15);
    m.match->step(1);
    EXPECT_EQ(m.phase(4).mTicks, 1);
    EXPECT_EQ(m.match->gameTimeMs(), 16);
    EXPECT_EQ(m.match->accumulatorMs(), 0);
    // 40 ms make two ticks of 16 and leave 8, and the three clocks move together from 16 to 48.
    m.match->step(40);
    EXPECT_EQ(m.phase(4).mTicks, 3);
    EXPECT_EQ(m.match->gameTimeMs(), 48);
    EXPECT_EQ(m.match->phaseTimeMs(), 48);
    EXPECT_EQ(m.match->levelTimeMs(), 48);
    EXPECT_EQ(m.match->accumulatorMs(), 8);

    // A tick that uses less leaves the rest; the loop ticks again while 16 ms remain.
    m.phase(4).mTick = [](int) { return 10; };
    m.match->step(16); // 24 in hand: one tick leaves 14, below a slice
    EXPECT_EQ(m.phase(4).mTicks, 4);
    EXPECT_EQ(m.match->accumulatorMs(), 14);
    EXPECT_EQ(m.match->gameTimeMs(), 58);
}

TEST(qePlayfieldMatch, TickAnswersAreClampedAndZeroTimeChainsEndTheStep)
{
    Match m;
    m.create();
    m.start();
    // An answer above the slice is cut to 16, so 32 ms still give two ticks. Uncut, the first tick
    // alone would take the accumulator below zero.
    m.phase(4).mTick = [](int) { return 500; };
    m.match->step(32);
    EXPECT_EQ(m.phase(4).mTicks, 2);
    EXPECT_EQ(m.match->gameTimeMs(), 32);
    EXPECT_EQ(m.match->accumulatorMs(), 0);

    // A negative answer counts as 0. Time then never runs down, so the loop gives up after
    // kMaxZeroTicks ticks in a row and keeps the 16 ms for the next step.
    m.phase(4).mTick = [](int) { return -40; };
    m.match->step(16);
    EXPECT_EQ(m.phase(4).mTicks, 2 + qePlayfield::kMaxZeroTicks);
    EXPECT_EQ(m.match->accumulatorMs(), 16);
    EXPECT_EQ(m.match->gameTimeMs(), 32);
}

TEST(qePlayfieldMatch, PhaseSwitchesRunExitAndEnterOnlyWhenTheIdChanges)
{
    Match m;
    m.create();
    m.start();
    // Switching to the phase that is already running does nothing, so the trace holds a single
    // exit and a single enter for the two calls.
    m.phase(4).mTick = [&](int ms) {
        m.match->setPhase(4);
        m.match->setPhase(5);
        return ms;
    };
    m.phase(5).mTick    = [](int) { return 6; };
    const size_t before = m.trace.lines().size();
    m.match->step(16);
    EXPECT_EQ(m.trace.since(before), (Lines{"# exit 4", "# enter 5"}));
    EXPECT_EQ(m.match->phaseId(), 5);
    // The switch cleared phase time before the tick's 16 ms were added.
    EXPECT_EQ(m.match->phaseTimeMs(), 16);
    m.match->step(16);
    EXPECT_EQ(m.match->phaseTimeMs(), 22);
    // A probe value: it must survive a switch to the same id and be cleared by a real one.
    m.match->setPhaseD(3, 1.0f);
    m.phase(5).mTick = [&](int) {
        m.match->setPhase(5);
        return 0;
    };
    m.match->step(0);
    m.match->setPhase(5); // the same id outside a step: nothing
    EXPECT_EQ(m.match->phaseTimeMs(), 22);
    EXPECT_EQ(m.match->getPhaseD(3), 1.0f);
    // Outside a step a switch runs neither script but clears phase time and phase d.
    m.match->setPhase(6);
    EXPECT_EQ(m.trace.lines().back(), "# enter 5");
    EXPECT_EQ(m.match->phaseTimeMs(), 0);
    EXPECT_EQ(m.match->getPhaseD(3), 0.0f);
}

// 80 ms would make five ticks. The third one loses, so two are charged, 2 * 16 = 32 ms, and 80 -
// 32 = 48 ms stay in the accumulator. The end is reported with the time before the losing tick.
TEST(qePlayfieldMatch, LosingInsideATickStopsTheLoopWithoutChargingTheTick)
{
    Match m;
    m.create();
    m.start();
    int ticks        = 0;
    m.phase(4).mTick = [&](int ms) {
        if (++ticks == 3)
            m.match->lose();
        return ms;
    };
    const size_t before = m.trace.lines().size();
    m.match->step(80);
    EXPECT_EQ(m.match->gameTimeMs(), 32);
    EXPECT_EQ(m.match->endState(), qePlayfield::kLost);
    EXPECT_EQ(m.match->accumulatorMs(), 48);
    EXPECT_EQ(m.trace.since(before), (Lines{"onLevelEnd 0 0.032", "onGameEnd 0 0.032", "onLost"}));
    // Every later call still ticks once, charges nothing and reports the end again.
    m.match->step(16);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(m.match->gameTimeMs(), 32);
    EXPECT_EQ(m.trace.lines().back(), "onLost");
}

// A stop from inside onGameEnd must not cut off the reports of the end: onWon still follows.
TEST(qePlayfieldMatch, StopFromOnGameEndStillReportsTheWin)
{
    struct Stopper : PloTraceListener {
        void onGameEnd(int won, float s) override
        {
            // Records the call before stopping, so that the trace keeps the true order.
            PloTraceListener::onGameEnd(won, s);
            mMatch->stop();
        }
    };
    Match m;
    m.create();
    Stopper stopper;
    m.match->startMatch(&m.player, &stopper, 1, false, 0);
    m.phase(4).mTick = [&](int ms) {
        m.match->win();
        return ms;
    };
    m.match->step(16);
    EXPECT_TRUE(m.match->isStopped());
    // The first two lines are onMatchStart and onLevelStart from the start. The note of entering
    // phase 4 isn't among them, because the phases write to m.trace and not to this listener.
    EXPECT_EQ(stopper.since(2), (Lines{"onLevelEnd 0 0.000", "onGameEnd 1 0.000", "onWon"}));

    // After stop a step ticks once more and leaves the loop without advancing any clock.
    Match s;
    s.create();
    s.start();
    s.match->step(16);
    s.match->stop();
    s.match->step(48);
    EXPECT_EQ(s.phase(4).mTicks, 2);
    EXPECT_EQ(s.match->gameTimeMs(), 16);
}

// The scripts run when the number of whole seconds changes, not at a multiple of the tick. 992 ms
// is the last tick before one second, 1008 the first after it, and 2000 hits the second exactly,
// which counts as well.
TEST(qePlayfieldMatch, WholeSecondScriptsRunWhenASecondIsCrossed)
{
    Match m;
    setScript(m.rules.mGameData.mGameSecondScript, "!gamesec");
    setScript(m.rules.mGameData.mLevelSecondScript, "!levelsec");
    m.create();
    m.start();
    const size_t before = m.trace.lines().size();
    m.match->step(992);
    EXPECT_EQ(m.trace.lines().size(), before);
    m.match->step(16); // 992 -> 1008
    EXPECT_EQ(m.trace.since(before), (Lines{"onScriptEvent gamesec", "onScriptEvent levelsec"}));
    m.match->step(976); // up to 1984: no further second
    EXPECT_EQ(m.trace.lines().size(), before + 2);
    m.match->step(16); // 2000
    EXPECT_EQ(m.trace.lines().size(), before + 4);
}

// An event fires on the first tick that reaches its time: 0.25 s at 256 ms and 0.5 s at 512 ms,
// since 496 is still too early.
TEST(qePlayfieldMatch, CustomEventsFireOnceAtTheirTimes)
{
    Match m;
    addEvent(m.rules, 2, 0.5f, "!game half");      // once per game
    addEvent(m.rules, 1, 0.25f, "!level quarter"); // once per level
    addEvent(m.rules, 0, 0.0f, "!never");          // only when fired by name
    addEvent(m.rules, 2, -1.0f, "!negative");      // never due
    m.create();
    m.phase(4).mTick = [&](int ms) {
        // Game time is read before the running tick is charged, so the level changes in the tick
        // that ends at 624. Level time restarts at game time 608, which puts the level event's
        // second run at 608 + 256 = 864. The event per game does not come again.
        if (m.match->gameTimeMs() == 608) {
            m.match->requestNextLevel();
            m.match->advanceLevelIfRequested();
        }
        return ms;
    };
    m.start();
    // Indexes count from 0, so 2 is the event of mode 0. It counts as done from the start, which
    // keeps the timer from firing it. The negative one at 3 stays open but never falls due.
    EXPECT_TRUE(m.match->customEventDone(2));
    EXPECT_FALSE(m.match->customEventDone(3));
    std::vector<std::string> fired;
    for (int k = 0; k < 60; ++k) {
        const size_t before = m.trace.lines().size();
        m.match->step(16);
        for (const std::string& line : m.trace.since(before))
            fired.push_back(std::to_string(m.match->gameTimeMs()) + " " + line);
    }
    EXPECT_EQ(fired,
              (Lines{"256 onScriptEvent level quarter", "512 onScriptEvent game half",
                     "624 onLevelEnd 0 0.608", "624 onLevelStart 1", "864 onScriptEvent level quarter"}));
}

// When levels go by number, a change of level only runs the list's scripts and the listener calls.
// No field reset, no onLevelAdvance and no new phase appear in the trace, and the mino on row 7
// stays.
TEST(qePlayfieldMatch, LevelsByNumberLeaveTheFieldAndPhaseAlone)
{
    Match m;
    setScript(m.rules.mLevels.mStartScript, "!list start");
    setScript(m.rules.mLevels.mEndScript, "!list end");
    m.create();
    m.start(1, 0);
    m.minos.fill(*m.match, {"A..."}, 7);
    m.phase(4).mTick = [&](int ms) {
        // A change of level takes two calls: the request only sets a flag, and
        // advanceLevelIfRequested acts on it and clears it.
        m.match->requestNextLevel();
        m.match->advanceLevelIfRequested();
        return ms;
    };
    const size_t before = m.trace.lines().size();
    m.match->step(16);
    EXPECT_EQ(m.trace.since(before), (Lines{"onScriptEvent list end", "onLevelEnd 0 0.000",
                                            "onScriptEvent list start", "onLevelStart 1"}));
    EXPECT_EQ(m.match->level(), 1);
    EXPECT_EQ(m.match->levelTimeMs(), 16); // restarted inside the tick, then charged
    EXPECT_EQ(m.match->phaseId(), 4);
    EXPECT_EQ(m.minos.rows(*m.match)[7], "A...");
    EXPECT_FALSE(m.match->nextLevelRequested());
}

// In a level list each level brings its own scripts and field. The list's levels count from 1, and
// going past the last one wins the match.
TEST(qePlayfieldMatch, LevelListResetsTheFieldInsertsGarbageAndWinsPastTheEnd)
{
    Match m;
    m.rules.mGameData.mLevelMode = 1;
    qeTrash* block               = append<qeTrash>(m.rules.mTrash, 7);
    block->mWidth                = 4;
    block->mHeight               = 1;
    // One row of four cells with a hole in column 1. It is expected at the bottom of the field, as
    // G.GG on row 7.
    block->mCells                = {m.minos['G'], nullptr, m.minos['G'], m.minos['G']};
    setScript(m.rules.mLevels.mStartScript, "!list start");
    setScript(m.rules.mLevels.mEndScript, "!list end");
    addLevel(m.rules, 1, 7, "!begin 1", "!end 1");
    addLevel(m.rules, 2, 0, "!begin 2", "!end 2");
    m.create();
    m.start(1, 1);
    EXPECT_EQ(m.trace.lines(), (Lines{"onMatchStart", "onFieldReset", "onScriptEvent list start",
                                      "onScriptEvent begin 1", "onLevelStart 1", "# enter 4"}));
    EXPECT_EQ(m.minos.rows(*m.match)[7], "G.GG");
    EXPECT_EQ(m.match->phaseId(), 4);

    m.phase(4).mTick = [&](int ms) {
        m.match->requestNextLevel();
        m.match->advanceLevelIfRequested();
        return ms;
    };
    size_t before = m.trace.lines().size();
    m.match->step(16);
    // At the end of a level its own script runs before the list's, and at the beginning the list's
    // runs first. Phase 4 is entered afresh without an exit note, although it was the running
    // phase. Level 2 has no block, so the reset leaves row 7 empty.
    EXPECT_EQ(m.trace.since(before),
              (Lines{"onScriptEvent end 1", "onScriptEvent list end", "onLevelEnd 1 0.000", "onLevelAdvance",
                     "onFieldReset", "onScriptEvent list start", "onScriptEvent begin 2", "onLevelStart 2",
                     "# enter 4"}));
    EXPECT_EQ(m.minos.rows(*m.match)[7], "....");

    before = m.trace.lines().size();
    m.match->step(16);
    // Level 2 lasted one charged tick, hence 0.016. The level number has moved on to 3 before the
    // list is found to be at its end, so a second onLevelEnd is reported for level 3 with no time
    // on it.
    EXPECT_EQ(m.trace.since(before),
              (Lines{"onScriptEvent end 2", "onScriptEvent list end", "onLevelEnd 2 0.016", "onLevelAdvance",
                     "onLevelEnd 3 0.000", "onGameEnd 1 0.016", "onWon"}));

    // Start level 0, or one beyond the list, is a win before any phase is entered.
    for (int level : {0, 3}) {
        m.trace.clear();
        m.start(1, level);
        EXPECT_EQ(m.trace.lines(), (Lines{"onMatchStart", "onLevelEnd " + std::to_string(level) + " 0.000",
                                          "onGameEnd 1 0.000"}));
        EXPECT_EQ(m.match->phaseId(), 0);
        // Stepping an ended match without a phase ticks nothing.
        const int ticks = m.phase(4).mTicks;
        m.match->step(32);
        EXPECT_EQ(m.phase(4).mTicks, ticks);
        EXPECT_EQ(m.trace.lines().back(), "onWon");
    }
}

// Without a player, time piles up but nothing ticks. A start with a null player is refused before
// the listener hears of it, so the match is still without a player in the step that follows.
TEST(qePlayfieldMatch, StepWithoutAPlayerOnlyAccumulates)
{
    Match m;
    m.create();
    m.match->step(48);
    EXPECT_EQ(m.match->accumulatorMs(), 48);
    EXPECT_EQ(m.match->gameTimeMs(), 0);
    PloDebugCapture cap;
    m.match->startMatch(nullptr, &m.trace, 1, false, 0);
    EXPECT_TRUE(cap.asserted("startMatch( ): player != NULL"));
    EXPECT_TRUE(m.trace.lines().empty());
    m.match->step(16);
    EXPECT_EQ(m.phase(4).mTicks, 0);
}

// Two matches with the same seed, one with no listener. Equal end, time and next random number
// show that listening has no influence on the game.
TEST(qePlayfieldMatch, AMissingListenerIsReplacedByAQuietOne)
{
    Match a, b;
    a.create();
    b.create();
    a.match->startMatch(&a.player, nullptr, 5, false, 0);
    b.start(5);
    // The closure copies the pointer m. A reference to the loop variable would be dead by the time
    // the phases tick.
    for (Match* m : {&a, &b})
        m->phase(4).mTick = [m](int ms) {
            if (m->match->gameTimeMs() == 64)
                m->match->lose();
            return ms;
        };
    a.match->step(160);
    b.match->step(160);
    EXPECT_EQ(a.match->endState(), b.match->endState());
    EXPECT_EQ(a.match->gameTimeMs(), b.match->gameTimeMs());
    EXPECT_EQ(a.match->nextRandom(), b.match->nextRandom());
}

// Each step below raises the level by one, so the three calls that the listener makes are tried
// one after another: step and startMatch are refused with an assertion, stop is carried out.
TEST(qePlayfieldMatch, ListenersMayOnlyStopTheMatchFromInsideACall)
{
    // From inside a call: a step at level 1, a new start at level 2, a stop at level 3.
    struct Reentrant : PloTraceListener {
        void onLevelStart(int level) override
        {
            PloTraceListener::onLevelStart(level);
            if (level == 1)
                mMatch->step(16);
            if (level == 2)
                mMatch->startMatch(mMatch->player(), this, 1, false, 0);
            if (level == 3)
                mMatch->stop();
        }
    };
    Match m;
    m.create();
    Reentrant listener;
    // Starts at level 0, for which the listener makes no call of its own, so the start goes
    // through undisturbed.
    m.match->startMatch(&m.player, &listener, 1, false, 0);
    m.phase(4).mTick = [&](int ms) {
        m.match->requestNextLevel();
        m.match->advanceLevelIfRequested();
        return ms;
    };
    PloDebugCapture cap;
    m.match->step(16);
    EXPECT_TRUE(cap.asserted("step( ): not called from a listener"));
    // A nested step that was let through would have ticked the phase a second time.
    EXPECT_EQ(m.phase(4).mTicks, 1);
    EXPECT_EQ(m.match->gameTimeMs(), 16);
    m.match->step(16);
    EXPECT_TRUE(cap.asserted("startMatch( ): not called from a listener"));
    EXPECT_EQ(m.match->level(), 2); // the refused start changed nothing
    EXPECT_EQ(m.match->gameTimeMs(), 32);
    m.match->step(16);
    EXPECT_TRUE(m.match->isStopped());
    EXPECT_EQ(m.match->gameTimeMs(), 32); // the tick that stopped is not charged
}

// Leaves traces in the sequence cursor, a d value, the line count, the field and the end state,
// then starts again without a new create. What a match changes in its rule set must be put back by
// startMatch.
TEST(qePlayfieldMatch, EveryStartRestoresRuleStateAndResetsTheMatch)
{
    Match       m;
    qeSequence* seq = append<qeSequence>(m.rules.mSequences, 9);
    seq->mIds       = {1, 2};
    m.create();
    m.start();
    EXPECT_EQ(m.phase(4).mRestores, 1);
    // Moves the cursor off 0, so that the check for 0 after the second start means something.
    seq->next();
    m.match->setD(5, 2.0f);
    m.match->setLines(12);
    m.minos.fill(*m.match, {"AAAA"}, 7);
    m.phase(4).mTick = [&](int ms) {
        m.match->lose();
        return ms;
    };
    m.match->step(16);
    m.start();
    // Covers phases that were never entered too: each is restored once per start, which makes 2
    // after two starts.
    for (int id = 1; id <= qePlayfield::kPhaseCount; ++id)
        EXPECT_EQ(m.phase(id).mRestores, 2) << id;
    EXPECT_EQ(seq->mCursor, 0);
    EXPECT_EQ(m.match->getD(5), 0.0f);
    EXPECT_EQ(m.match->lines(), 0);
    EXPECT_EQ(m.match->endState(), qePlayfield::kRunning);
    EXPECT_EQ(m.minos.rows(*m.match)[7], "....");
    EXPECT_EQ(m.match->gameTimeMs(), 0);
}

// 0x12345 and 0x2345 differ only above the low sixteen bits and must agree; 0x2346 differs within
// them.
TEST(qePlayfieldMatch, SeedsThatAgreeInTheirLowSixteenBitsGiveTheSameMatch)
{
    auto queueIds = [](int seed) {
        Match m;
        // Weights 1, 2 and 3 make the pieces unequally likely, so the ids in the queue depend on
        // the weighted draw as well as on the seed.
        addPiece(m.rules, 1, 1, m.minos['A']);
        addPiece(m.rules, 2, 2, m.minos['B']);
        addPiece(m.rules, 3, 3, m.minos['C']);
        m.create();
        m.start(seed);
        std::vector<uint32_t> ids;
        for (int k = 0; k < 3; ++k)
            ids.push_back(m.match->queue().peek(k)->id());
        // One more draw after the queue is filled shows that both matches have also used up the
        // same number of random values.
        ids.push_back(static_cast<uint32_t>(m.match->nextRandom()));
        return ids;
    };
    EXPECT_EQ(queueIds(0x12345), queueIds(0x2345));
    EXPECT_EQ(queueIds(0x2345), queueIds(0x2345));
    EXPECT_NE(queueIds(0x2345), queueIds(0x2346));
}

// The trace holds each phase id, random number and input byte, so two runs that part at a single
// tick end with different text.
TEST(qePlayfieldMatch, SameSeedAndInputGiveTheSameTrace)
{
    // Phases that draw random numbers, read the input byte and switch around the cycle.
    auto run = [](int seed) {
        Match m;
        addPiece(m.rules, 1, 1, m.minos['A']);
        addPiece(m.rules, 2, 1, m.minos['B']);
        m.create();
        for (int id = 1; id <= qePlayfield::kPhaseCount; ++id) {
            // id is copied into the closure, because the loop variable is gone when the tick runs;
            // m is taken by reference and outlives the steps.
            m.phase(id).mTick = [&m, id](int ms) {
                const int r = m.match->nextRandom();
                m.trace.note(std::to_string(id) + " r " + std::to_string(r) + " in " +
                             std::to_string(m.player.polledInput()));
                // Moves on to the next phase on about a third of the draws. The remainder makes
                // the last phase lead back to 1, so no id goes out of range.
                if (r % 3 == 0)
                    m.match->setPhase(id % qePlayfield::kPhaseCount + 1);
                // Uses either nothing or 13 to 16 ms of a 16 ms slice, which brings zero-time
                // ticks and left-over milliseconds into the comparison.
                return r % 5 == 0 ? 0 : ms - r % 4;
            };
        }
        m.start(seed);
        for (int k = 0; k < 200; ++k) {
            // Spreads the input over 0 to 127 and depends on k alone, so each run gets the same
            // bytes at the same steps.
            m.player.setPolledInput(static_cast<uint8_t>((k * 7) % 128));
            m.match->step(16);
        }
        return m.trace.text();
    };
    const std::string first = run(0x0BAD);
    EXPECT_EQ(first, run(0x0BAD));
    EXPECT_NE(first, run(0x0BAE));
    // Two empty traces would be equal as well, so a minimum length makes sure that the comparison
    // had something to compare.
    EXPECT_GT(first.size(), 2000u);
}

TEST(qePlayfieldMatch, TopOutAndPushUpFollowTheActivePiece)
{
    Match m;
    setScript(m.rules.mGameData.mTopOutScript, "!topout");
    addPiece(m.rules, 1, 1, m.minos['A']);
    m.create();
    m.start();
    // Field height 8: rows 0..3 are hidden. The piece's one mino lies on its reference row.
    std::vector<std::string> seen;
    // Notes the row before pushing up, together with whether checkTopOut ran the script. Each push
    // then lifts the active piece by one row.
    m.phase(2).mTick = [&](int ms) {
        const size_t before = m.trace.lines().size();
        m.match->checkTopOut();
        seen.push_back(std::to_string(m.player.activePiece()->row()) +
                       (m.trace.lines().size() > before ? " topout" : ""));
        m.match->pushUp();
        return ms;
    };
    // Outside a step this switch leaves no exit or enter note. The piece then starts at row 5, two
    // rows above the bottom of the visible part.
    m.match->setPhase(2);
    m.player.setActivePiece(m.match->queue().take(1, 5));
    m.minos.fill(*m.match, {"B..."}, 0); // row 0 holds a mino: the push-up runs the top-out script
    const size_t before = m.trace.lines().size();
    for (int k = 0; k < 3; ++k)
        m.match->step(16);
    EXPECT_EQ(seen, (Lines{"5", "4", "3 topout"}));
    // The first call comes from the push in the first tick, which drives the B out of row 0. The
    // second comes from checkTopOut in the third tick, when the piece has reached hidden row 3.
    EXPECT_EQ(m.trace.since(before), (Lines{"onScriptEvent topout", "onScriptEvent topout"}));
    EXPECT_EQ(m.player.activePiece()->row(), 2);

    // In the eliminate phase the row offsets move up with the rows.
    Match e(3, 2);
    e.create();
    e.start();
    e.minos.fill(*e.match, {"...", "A..", "...", "BBB"});
    // Brings A from row 1 to row 2 with one unit of offset. After the push-up that offset must be
    // found on row 1; if it stayed on row 2, A would lose its remaining fall and a blank row would
    // get it.
    e.match->removeRow(3);
    e.match->setPhase(7);
    e.match->pushUp();
    EXPECT_EQ(e.match->rowOffset(1), qePlayfield::kRowUnit);
    EXPECT_EQ(e.match->rowOffset(2), 0);
    EXPECT_EQ(e.match->rowOffset(3), 0);
}

// 101 passes give two reports, so the 100th pass is the first to report and each further one
// reports again. Counting goes on regardless, and after a reset a single pass is silent.
TEST(qePlayfieldMatch, CascadePassesBeyondTheLimitReportEachPass)
{
    Match m;
    m.create();
    m.start();
    m.trace.clear();
    for (int k = 0; k < 101; ++k)
        m.match->countCascadePass();
    EXPECT_EQ(m.trace.lines(), (Lines{"onIterateLimit", "onIterateLimit"}));
    m.match->resetCascadeCount();
    m.match->countCascadePass();
    EXPECT_EQ(m.trace.lines().size(), 2u);
}
