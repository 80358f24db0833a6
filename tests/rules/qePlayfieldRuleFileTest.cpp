// A match on a small rule file written with the rule-file writer and read back by the reader.
#include "rules/match/qePlayfield.h"

#include "rules/match/qePhase.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qeRuleSet.h"
#include "tests/rules/RuleFileFixtures.h"
#include "tests/support/PloTraceListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Field 4 x 4 visible; bag mode with three one-mino pieces; a queue of three; scripts that
// report through "!" lines; three events. Levels by number, or (levelList) from a list of two
// levels, the first of which pushes in a one-row garbage block.
std::vector<uint8_t> smallRuleFile(bool levelList = false)
{
    // Everything is built in memory, emitted to bytes and returned by value, so the caller holds
    // nothing that points into this rule set. The tests read those bytes into a fresh rule set.
    qeRuleSet source;

    // The three pieces and the garbage block all point to this one mino.
    auto* mino = new qeMino;
    mino->setId(5);
    mino->mKindBits = 1;
    source.mMinos.append(mino);

    // Equal weights and ids 1 to 3 let the first test check the deal as a plain set of ids.
    for (uint32_t id = 1; id <= 3; ++id) {
        auto* piece = new qePlomirino;
        piece->setId(id);
        piece->mWeight     = 1;
        piece->mGrid[3][3] = mino;
        piece->mMarkCount  = 1;
        source.mPieces.append(piece);
    }

    qePlayfieldData& field = source.mPlayfieldData;
    field.mWidth           = 4;
    field.mHeight          = 8;

    qeGameData& game  = source.mGameData;
    game.mBagMode     = true;
    game.mLevelMode   = levelList ? 1 : 0;
    game.mQueueLength = 3;
    // The text after "!" comes back in the trace as an onScriptEvent line, so each script needs a
    // text of its own to be told apart in the timelines.
    game.mStartScript.compileText("!start");
    // Expected at 1008 ms in the first test: with steps of 16 ms the game clock goes from 992 to
    // 1008 as it passes one second.
    game.mGameSecondScript.compileText("!second");

    source.mLevels.mStartScript.compileText("!level start");
    source.mLevels.mEndScript.compileText("!level end");
    if (levelList) {
        auto* block = new qeTrash;
        block->setId(30);
        block->mWidth  = 4;
        block->mHeight = 1;
        // Left to right, with a hole in the third column, which the second test reads back as
        // "##.#".
        block->mCells  = {mino, mino, nullptr, mino};
        source.mTrash.append(block);
    }
    // The flag is part of the loop condition, so matches with levels by number get an empty level
    // list.
    for (uint32_t id = 1; levelList && id <= 2; ++id) {
        auto* level = new qeLevel;
        level->setId(id);
        // Must name the id of the block above. Level 2 has 0, no block, so its field is expected
        // to be empty after the reset.
        level->mGarbageBlockId = id == 1 ? 30 : 0;
        level->mBeginScript.compileText(id == 1 ? "!begin one" : "!begin two");
        level->mEndScript.compileText(id == 1 ? "!end one" : "!end two");
        source.mLevels.append(level);
    }

    // Times are in seconds. Mode 2 is timed by the game clock and mode 1 by the level clock, which
    // restarts with each level. The mode 0 event appears in neither expected timeline, although
    // its time is 0.
    struct {
        uint8_t     mode;
        const char* time;
        const char* script;
    } events[] = {{2, "0.1", "!game event"}, {1, "0.05", "!level event"}, {0, "0", "!by name"}};
    for (const auto& e : events) {
        auto* event  = new qeCustomEvent;
        event->mMode = e.mode;
        event->mExecTime.compileText(e.time);
        event->mScript.compileText(e.script);
        source.mEvents.append(event);
    }

    qeEmitPlan plan;
    plan.keep         = {qeTag("fldd"), qeTag("data"), qeTag("lvls")};
    plan.levelVersion = qeLevelList::kListScriptsVersion;
    QpfWriter out;
    // An ASSERT macro returns without a value and would not compile in this function, so a failed
    // emit is recorded here and the test runs on to its own ASSERT on loading.
    EXPECT_TRUE(source.emit(out, plan));
    return out.data();
}

// Pattern phase of the test: asks for the next level once 200 ms of the level have passed.
class LevelingPhase : public qePhase {
public:
    // Uses the match set in mMatch rather than the context, so mMatch must be set before the first
    // step.
    int tick(qeScriptContext*, int ms) override
    {
        // The clock read here does not yet include the current tick. In steps of 16 ms it reads
        // 192, then 208, so the level ends with 0.208 on its clock.
        if (mMatch->levelTimeMs() >= 200) {
            // The request alone changes no level; the call after it carries the change out within
            // the same tick.
            mMatch->requestNextLevel();
            mMatch->advanceLevelIfRequested();
        }
        // Reports the whole step as used, also in the tick that changes the level, so that tick's
        // 16 ms already count for the new level.
        return ms;
    }
    qePlayfield* mMatch = nullptr;
};

} // namespace

TEST(qePlayfieldRuleFile, AMatchFromAWrittenRuleFileRunsItsScriptsAtTheirTimes)
{
    // Declared before the match and so destroyed after it, because the match goes on reading the
    // rule set it was created from.
    qeRuleSet rules;
    ASSERT_TRUE(loadRules(rules, smallRuleFile())) << rules.lastReport();
    std::unique_ptr<qePlayfield> match = rules.createPlayfield();
    ASSERT_EQ(match->width(), 4);
    ASSERT_EQ(match->height(), 8);
    LevelingPhase phase;
    phase.mMatch = match.get();
    match->setPhaseObject(qePlayfield::kPhasePattern, &phase);

    qePlayer         player;
    PloTraceListener trace;
    // The last argument is the starting level, seen again in "onLevelStart 0".
    match->startMatch(&player, &trace, 0x1234, false, 0);
    EXPECT_EQ(trace.lines(),
              (Lines{"onScriptEvent start", "onMatchStart", "onScriptEvent level start", "onLevelStart 0"}));
    // Bag mode with three pieces of weight 1: the queue's own fill deals each once.
    std::set<uint32_t> dealt;
    // Peeking leaves the queue as it is. A set drops the order, so the check does not depend on
    // the shuffle, while a piece dealt twice would leave fewer than three ids.
    for (int k = 0; k < 3; ++k)
        dealt.insert(match->queue().peek(k)->id());
    EXPECT_EQ(dealt, (std::set<uint32_t>{1, 2, 3}));

    Lines timeline;
    // 70 steps make 1120 ms: enough for the one-second script and five level ends, and short of
    // the sixth at 1264.
    for (int k = 0; k < 70; ++k) {
        const size_t before = trace.lines().size();
        // Lines are stamped with the time after the step, so what happens in the tick that begins
        // at 208 is listed under 224.
        match->step(16);
        for (const std::string& line : trace.since(before))
            timeline.push_back(std::to_string(match->gameTimeMs()) + " " + line);
    }
    // The first level ends in the tick after 208 ms, restarting the level clock inside that tick,
    // so every later level lasts 208 ms of game time too: ends at 224, 432, 640, 848, 1056.
    EXPECT_EQ(timeline, (Lines{
                            "64 onScriptEvent level event", // level time 50 ms reached at 64
                            "112 onScriptEvent game event", // game time 100 ms reached at 112
                            "224 onScriptEvent level end",
                            "224 onLevelEnd 0 0.208",
                            "224 onScriptEvent level start",
                            "224 onLevelStart 1",
                            "272 onScriptEvent level event", // armed again for the new level
                            "432 onScriptEvent level end",
                            "432 onLevelEnd 1 0.208",
                            "432 onScriptEvent level start",
                            "432 onLevelStart 2",
                            "480 onScriptEvent level event",
                            "640 onScriptEvent level end",
                            "640 onLevelEnd 2 0.208",
                            "640 onScriptEvent level start",
                            "640 onLevelStart 3",
                            "688 onScriptEvent level event",
                            "848 onScriptEvent level end",
                            "848 onLevelEnd 3 0.208",
                            "848 onScriptEvent level start",
                            "848 onLevelStart 4",
                            "896 onScriptEvent level event",
                            "1008 onScriptEvent second",
                            "1056 onScriptEvent level end",
                            "1056 onLevelEnd 4 0.208",
                            "1056 onScriptEvent level start",
                            "1056 onLevelStart 5",
                            "1104 onScriptEvent level event",
                        }));
    // Started at 0 and raised by the five level ends in the timeline.
    EXPECT_EQ(match->level(), 5);
}

TEST(qePlayfieldRuleFile, ALevelListFromAWrittenRuleFileResetsTheFieldAndEndsPastItsLastLevel)
{
    qeRuleSet rules;
    ASSERT_TRUE(loadRules(rules, smallRuleFile(true))) << rules.lastReport();
    std::unique_ptr<qePlayfield> match = rules.createPlayfield();
    LevelingPhase                phase;
    phase.mMatch = match.get();
    match->setPhaseObject(qePlayfield::kPhasePattern, &phase);
    qePlayer         player;
    PloTraceListener trace;
    // Starts at 1, the id of the first level in the list.
    match->startMatch(&player, &trace, 7, false, 1);
    // The field is reset before the level scripts run, and the list's start script comes before
    // the level's own. At a level's end the order is reversed: its own script first.
    EXPECT_EQ(trace.lines(),
              (Lines{"onScriptEvent start", "onMatchStart", "onFieldReset", "onScriptEvent level start",
                     "onScriptEvent begin one", "onLevelStart 1"}));
    auto bottomRow = [&] {
        std::string row;
        for (int x = 0; x < 4; ++x)
            row += match->cellAt(x, 7)->hasMino() ? '#' : '.';
        return row;
    };
    EXPECT_EQ(bottomRow(), "##.#");
    // The match starts in the pattern phase, so the test's phase ticks from the first step and no
    // piece has to be generated.
    EXPECT_EQ(match->phaseId(), qePlayfield::kPhasePattern);

    Lines timeline;
    // The match should end in step 27, the one that begins at 416 ms; 40 merely stops the loop if
    // it does not.
    for (int k = 0; k < 40 && match->endState() == qePlayfield::kRunning; ++k) {
        const size_t before = trace.lines().size();
        match->step(16);
        for (const std::string& line : trace.since(before))
            timeline.push_back(std::to_string(match->gameTimeMs()) + " " + line);
        // Adds a line that the expected timeline lacks, so garbage left over from level 1 in any
        // step of level 2 fails the comparison.
        if (match->level() == 2 && bottomRow() != "....")
            timeline.push_back("field kept");
    }
    // Advancing from level 2 leads to 3, which is not in the list: it gets an onLevelEnd with zero
    // time but no onLevelStart, and the match is won.
    EXPECT_EQ(timeline, (Lines{
                            "64 onScriptEvent level event",
                            "112 onScriptEvent game event",
                            "224 onScriptEvent end one",
                            "224 onScriptEvent level end",
                            "224 onLevelEnd 1 0.208",
                            "224 onLevelAdvance",
                            "224 onFieldReset",
                            "224 onScriptEvent level start",
                            "224 onScriptEvent begin two",
                            "224 onLevelStart 2",
                            "272 onScriptEvent level event",
                            // Past the last level: the clocks of the ending tick are not charged.
                            "416 onScriptEvent end two",
                            "416 onScriptEvent level end",
                            "416 onLevelEnd 2 0.208",
                            "416 onLevelAdvance",
                            "416 onLevelEnd 3 0.000",
                            "416 onGameEnd 1 0.416",
                            "416 onWon",
                        }));
    EXPECT_EQ(match->endState(), qePlayfield::kWon);
}
