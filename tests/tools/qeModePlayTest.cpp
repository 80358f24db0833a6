// The mode rule files played through the rules engine: the points, events and statistics of each
// kind of clear on set-up fields, level ups, the end of each mode, and the placement bot playing
// every mode to its end and replaying to the same game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModeRuleFiles.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/input/KorPloInputFlags.h"
#include "rules/input/KorPloInputSource.h"
#include "rules/input/qeInputTimeline.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"
#include "tests/support/PloTraceListener.h"
#include "tools/plobot/qePlacementBot.h"

namespace {

enum { kT = 1, kJ, kL, kS, kZ, kI, kO };
constexpr uint8_t kTurnRight     = KorPloInputSource::kRotateRight;
constexpr uint8_t kHardDrop      = KorPloInputSource::kHardDrop;
constexpr int     kMaxCycleSteps = 2000;

// One match of a mode rule file with a trace of every listener call, keys the test taps, and a
// field and queue the test sets up.
class ModeMatch {
public:
    explicit ModeMatch(const char* file)
    {
        mLoaded = loadModeRules(file, mRules);
        if (mLoaded)
            mMatch = mRules.createPlayfield();
        mPlayer.reset(nullptr, 0);
    }
    bool loaded() const { return mLoaded; }

    void start(uint16_t seed = 1)
    {
        mPlayer.reset(nullptr, 0);
        mMatch->startMatch(&mPlayer, &mTrace, seed, false, 0);
    }
    // The head of the queue: these pieces, then O pieces.
    void queue(std::vector<int> ids)
    {
        qePieceQueue& q = mMatch->queue();
        const int     n = q.length();
        q.clearEntries();
        for (int i = 0; i < n; ++i)
            q.appendEntry(q.makeShape(q.findDefinition(uint32_t(i < int(ids.size()) ? ids[i] : kO))));
    }
    // Rows of 'X' (a mino) and '.', the last one the bottom row of the field.
    void field(std::vector<const char*> rows)
    {
        const qeMino* block = mRules.mMinos.find(1);
        int           y     = mMatch->height() - int(rows.size());
        for (const char* row : rows) {
            for (int x = 0; row[x]; ++x)
                if (row[x] == 'X')
                    mMatch->setCell(x, y, block, 0, 0, 0);
            ++y;
        }
    }
    void step() { mMatch->step(qePlayfield::kStepMs); }
    void keys(uint8_t bits)
    {
        mPlayer.inputFlags()->keyUp(0xFF);
        mPlayer.inputFlags()->keyDown(bits);
    }
    void tap(uint8_t bits)
    {
        keys(bits);
        step();
        keys(0);
        step();
    }
    // Steps until a trace line appears after the mark; false when it does not come.
    bool until(const std::string& line, int maxSteps = kMaxCycleSteps)
    {
        for (int i = 0; i < maxSteps && mMatch->endState() == qePlayfield::kRunning; ++i) {
            size_t from = mTrace.lines().size();
            step();
            for (size_t k = from; k < mTrace.lines().size(); ++k)
                if (mTrace.lines()[k] == line)
                    return true;
        }
        return false;
    }
    // Steps until the next piece is in play (it may have come in the step that ended the last
    // cycle); false when it does not come.
    bool nextPiece(int maxSteps = kMaxCycleSteps)
    {
        ++mPiecesWanted;
        for (int i = 0; spawned() < mPiecesWanted; ++i) {
            if (i >= maxSteps || mMatch->endState() != qePlayfield::kRunning)
                return false;
            step();
        }
        return true;
    }
    int spawned() const
    {
        int n = 0;
        for (const std::string& l : mTrace.lines())
            n += l == "onPieceSpawned";
        return n;
    }
    // The next piece in play, moved straight to a place and direction (the set-up).
    qePiece* place(int column, int row, int direction)
    {
        qePiece* piece = mPlayer.activePiece();
        if (piece) {
            piece->setPosition(column, row * qePlayfield::kRowUnit);
            piece->setDirection(direction);
        }
        return piece;
    }
    void mark() { mMark = mTrace.lines().size(); }
    // The special-clear events since the mark, and how many rows hard drops fell.
    std::vector<std::string> specials() const
    {
        std::vector<std::string> out;
        for (const std::string& line : mTrace.since(mMark))
            if (line.rfind("onScriptEvent evt:spc:", 0) == 0)
                out.push_back(line.substr(std::string("onScriptEvent ").size()));
        return out;
    }
    int count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : mTrace.since(mMark))
            n += l == line;
        return n;
    }

    qeRuleSet&        rules() { return mRules; }
    qePlayfield&      match() { return *mMatch; }
    qePlayer&         player() { return mPlayer; }
    PloTraceListener& trace() { return mTrace; }

private:
    bool                         mLoaded = false;
    qeRuleSet                    mRules;
    std::unique_ptr<qePlayfield> mMatch;
    qePlayer                     mPlayer;
    PloTraceListener             mTrace;
    size_t                       mMark         = 0;
    int                          mPiecesWanted = 0;
};

// One piece placed on a set-up field, then turned or hard dropped: the clear it makes.
struct ClearCase {
    const char*              name;
    int                      piece;
    std::vector<const char*> rows;
    int                      column, row, direction; // where the piece is put before the key
    uint8_t                  key;
    std::vector<std::string> events;
    int                      points; // besides 2 a row of hard drop
    int                      fours, tspins;
};

const ClearCase kClears[] = {
    {"single", kI, {"XXX....XXX"}, 4, 30, 0, kHardDrop, {"evt:spc:lin:1"}, 100, 0, 0},
    {"double", kO, {"XXXX..XXXX", "XXXX..XXXX"}, 4, 30, 0, kHardDrop, {"evt:spc:lin:2"}, 300, 0, 0},
    {"triple",
     kI,
     {"XXXXXXXXX.", "XXXXXXXXX.", "XXXXXXXXX."},
     8,
     25,
     1,
     kHardDrop,
     {"evt:spc:lin:3"},
     500,
     0,
     0},
    {"four lines",
     kI,
     {"XXXXXXXXX.", "XXXXXXXXX.", "XXXXXXXXX.", "XXXXXXXXX."},
     8,
     25,
     1,
     kHardDrop,
     {"evt:spc:lin:4"},
     800,
     1,
     0},
    // A T turned into a slot under an overhang, three of its corners taken.
    {"T-spin without lines",
     kT,
     {"..X.......", "...XXXXXX.", "X.XXXXXXX."},
     1,
     38,
     1,
     kTurnRight,
     {"evt:spc:tsp:0"},
     400,
     0,
     1},
    {"T-spin single",
     kT,
     {"..X.......", "...XXXXXX.", "X.XXXXXXXX"},
     1,
     38,
     1,
     kTurnRight,
     {"evt:spc:tsp:1"},
     800,
     0,
     1},
    {"T-spin double",
     kT,
     {"..X.......", "...XXXXXXX", "X.XXXXXXXX"},
     1,
     38,
     1,
     kTurnRight,
     {"evt:spc:tsp:2"},
     1200,
     0,
     1},
    // The T comes down two rows through its fourth kick test; all four corners are taken.
    {"T-spin triple",
     kT,
     {".X........", "..........", "X.XXXXXXXX", "..XXXXXXXX", "X.XXXXXXXX"},
     1,
     36,
     2,
     kTurnRight,
     {"evt:spc:tsp:3"},
     1600,
     0,
     1},
    // Turned in the open: a spin, but no corners.
    {"turn without corners", kT, {"X.XXXXXXXX"}, 4, 30, 0, kTurnRight, {}, 0, 0, 0},
};

TEST(ModePlay, EachClearScoresItsPointsEventsAndStatistics)
{
    for (const ClearCase& c : kClears) {
        SCOPED_TRACE(c.name);
        ModeMatch m("QPF_m.gvr");
        ASSERT_TRUE(m.loaded());
        m.start();
        m.queue({c.piece});
        m.field(c.rows);
        ASSERT_TRUE(m.nextPiece());
        m.mark();
        ASSERT_NE(m.place(c.column, c.row, c.direction), nullptr);
        m.tap(c.key);
        ASSERT_TRUE(m.until("onScriptEvent evt:cmp:end"));
        const int dropped = m.count("onHardDropStep");
        // The points are in by the step that ends the cycle, so the game shows them as one gain.
        EXPECT_EQ(m.player().score(), c.points + 2 * dropped);
        EXPECT_EQ(m.specials(), c.events);
        const int lines = m.match().lines();
        EXPECT_EQ(m.match().getD(20), float(lines));
        EXPECT_EQ(m.match().getD(21), float(lines));
        EXPECT_EQ(m.match().getD(10), float(c.fours));
        EXPECT_EQ(m.match().getD(11), float(c.tspins));
        EXPECT_EQ(m.match().getD(12), 0.0f);
        EXPECT_EQ(m.player().goal(), 10 - lines);
        EXPECT_EQ(m.count("onScriptEvent evt:pce:lck:end"), 1);
        EXPECT_EQ(m.count("onScriptEvent evt:elm:str"), lines > 0 ? 1 : 0);
    }
}

// Three pieces in a row that each clear a row: the second and third continue a combo.
TEST(ModePlay, ConsecutiveClearsMakeACombo)
{
    ModeMatch m("QPF_m.gvr");
    ASSERT_TRUE(m.loaded());
    m.start();
    m.queue({kI, kI, kI});
    m.field({"XXXXXX....", "XXXXXX....", "XXXXXX...."});
    const int bonus[] = {0, 50, 100};
    int       score   = 0;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(m.nextPiece());
        m.mark();
        m.place(7, 30, 0);
        m.tap(kHardDrop);
        ASSERT_TRUE(m.until("onScriptEvent evt:cmp:end"));
        score += 100 + bonus[k] + 2 * m.count("onHardDropStep");
        EXPECT_EQ(m.player().score(), score);
        std::vector<std::string> expected = {"evt:spc:lin:1"};
        if (k > 0)
            expected.push_back("evt:spc:cmb");
        EXPECT_EQ(m.specials(), expected);
        EXPECT_EQ(m.match().getD(7), float(k)); // the banner's combo count
        EXPECT_EQ(m.match().getD(12), float(k));
    }
    // A piece that clears nothing ends the combo.
    ASSERT_TRUE(m.nextPiece());
    m.place(1, 30, 0);
    m.tap(kHardDrop);
    ASSERT_TRUE(m.until("onScriptEvent evt:cmp:end"));
    EXPECT_EQ(m.match().getD(7), 0.0f);
}

// Four lines, something, four lines again: the second is back-to-back (3/2 of its points) unless
// another line clear came between; a piece that clears nothing keeps the chain but ends the combo.
TEST(ModePlay, BackToBackNeedsTheLastLineClearToBeDifficultToo)
{
    const char* const kWell = "XXXXXXXXX.";
    struct Case {
        const char*              name;
        int                      between; // the piece between, 0 for none
        std::vector<const char*> rows;
        std::vector<std::string> events;
        int                      gained;
    };
    std::vector<const char*> eight(8, kWell);
    // The middle I clears only the lowest of its rows: the others miss column 0.
    std::vector<const char*> single  = {kWell,        kWell, kWell, kWell, ".XXXXXXXX.", ".XXXXXXXX.",
                                        ".XXXXXXXX.", kWell, kWell, kWell, kWell,        kWell};
    const Case               cases[] = {
                      {"straight", 0, eight, {"evt:spc:lin:4", "evt:spc:b2b", "evt:spc:cmb"}, 1200 + 50},
                      {"a piece that clears nothing", kO, eight, {"evt:spc:lin:4", "evt:spc:b2b"}, 1200},
                      {"a single", kI, single, {"evt:spc:lin:4", "evt:spc:cmb"}, 800 + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeMatch m("QPF_m.gvr");
        ASSERT_TRUE(m.loaded());
        m.start();
        m.queue(c.between ? std::vector<int>{kI, c.between, kI} : std::vector<int>{kI, kI});
        m.field(c.rows);
        auto drop = [&](int column, int direction) {
            EXPECT_TRUE(m.nextPiece());
            m.mark();
            m.place(column, 22, direction);
            m.tap(kHardDrop);
            EXPECT_TRUE(m.until("onScriptEvent evt:cmp:end"));
        };
        drop(8, 1);
        EXPECT_EQ(m.specials(), (std::vector<std::string>{"evt:spc:lin:4"}));
        if (c.between == kO)
            drop(0, 0);
        if (c.between == kI) {
            drop(8, 1);
            EXPECT_EQ(m.specials(), (std::vector<std::string>{"evt:spc:lin:1", "evt:spc:cmb"}));
        }
        const int before = m.player().score();
        drop(8, 1);
        EXPECT_EQ(m.specials(), c.events);
        EXPECT_EQ(m.player().score() - before - 2 * m.count("onHardDropStep"), c.gained);
        EXPECT_EQ(m.match().getD(10), 2.0f);
    }
}

// A T-spin double after four lines is back-to-back too, and continues the combo.
TEST(ModePlay, ATSpinAfterFourLinesIsBackToBack)
{
    ModeMatch m("QPF_m.gvr");
    ASSERT_TRUE(m.loaded());
    m.start();
    m.queue({kI, kT});
    m.field(
        {"XXXXXXXXX.", "XXXXXXXXX.", "XXXXXXXXX.", "XXXXXXXXX.", "..X......X", "...XXXXXXX", "X.XXXXXXXX"});
    ASSERT_TRUE(m.nextPiece());
    m.place(8, 22, 1);
    m.tap(kHardDrop);
    ASSERT_TRUE(m.until("onScriptEvent evt:cmp:end"));
    const int before = m.player().score();
    ASSERT_TRUE(m.nextPiece());
    m.mark();
    m.place(1, 38, 1);
    m.tap(kTurnRight);
    ASSERT_TRUE(m.until("onScriptEvent evt:cmp:end"));
    EXPECT_EQ(m.specials(), (std::vector<std::string>{"evt:spc:tsb:2", "evt:spc:cmb"}));
    EXPECT_EQ(m.player().score() - before, 1200 * 3 / 2 + 50);
    EXPECT_EQ(m.match().lines(), 6);
    EXPECT_EQ(m.match().getD(11), 1.0f);
}

// Ten lines end level 1: the level, the goal and the fall speed change.
TEST(ModePlay, TheGoalOfALevelMovesToTheNextAtItsSpeed)
{
    ModeMatch m("QPF_m.gvr");
    ASSERT_TRUE(m.loaded());
    m.start();
    m.queue({kO, kO});
    m.field({"XXXX..XXXX", "XXXX..XXXX"});
    ASSERT_TRUE(m.nextPiece());
    EXPECT_EQ(m.player().mFallSpeedMs, 1000);
    // Eight lines already made: the double meets the goal.
    m.match().setLines(8);
    m.match().setD(20, 8);
    m.place(4, 30, 0);
    m.tap(kHardDrop);
    ASSERT_TRUE(m.until("onLevelStart 1"));
    EXPECT_EQ(m.match().level(), 1);
    EXPECT_EQ(m.player().goal(), 10);
    EXPECT_EQ(m.player().score(), 300 + 2 * m.count("onHardDropStep")); // at level 1's rate
    ASSERT_TRUE(m.nextPiece());
    EXPECT_EQ(m.player().mFallSpeedMs, 793); // 0.793 s a row at level 2
}

// Sprint counts down from 40 and scores at level 1's rate; master's lock shows its delay.
TEST(ModePlay, SprintGoalCountsDownAndMasterLocksInItsDelay)
{
    ModeMatch sprint("QPF_s.gvr");
    ASSERT_TRUE(sprint.loaded());
    sprint.start();
    sprint.queue({kI});
    sprint.field({"XXX....XXX"});
    ASSERT_TRUE(sprint.nextPiece());
    EXPECT_EQ(sprint.player().goal(), 40);
    sprint.match().setD(32, 5); // what a level multiplier left behind would be overwritten
    sprint.place(4, 30, 0);
    sprint.tap(kHardDrop);
    ASSERT_TRUE(sprint.until("onScriptEvent evt:cmp:end"));
    EXPECT_EQ(sprint.player().goal(), 39);
    EXPECT_EQ(sprint.player().score(), 100 + 2 * sprint.count("onHardDropStep"));

    ModeMatch master("QPF_ms.gvr");
    ASSERT_TRUE(master.loaded());
    master.start();
    ASSERT_TRUE(master.nextPiece());
    // The piece is on the floor in the step it appeared, its lock delay in phase d0.
    EXPECT_EQ(master.match().phaseId(), qePlayfield::kPhaseLock);
    EXPECT_EQ(master.match().getPhaseD(0), 0.5f);
    master.mark();
    ASSERT_TRUE(master.until("onScriptEvent evt:pce:lck:end", 40));
    EXPECT_EQ(master.match().gameTimeMs() >= 500, true);
}

// A level of challenge whose two minutes run out starts again: its lines toward the goal go.
TEST(ModePlay, AChallengeLevelStartsAgainAfterTwoMinutes)
{
    ModeMatch m("QPF_c.gvr");
    ASSERT_TRUE(m.loaded());
    m.start();
    m.queue({kI});
    m.field({"XXX....XXX"});
    ASSERT_TRUE(m.nextPiece());
    m.place(4, 30, 0);
    m.tap(kHardDrop);
    ASSERT_TRUE(m.until("onScriptEvent evt:cmp:end"));
    EXPECT_EQ(m.player().goal(), 9);
    // Two minutes of pieces falling on their own; the field is emptied now and then so they never
    // reach the top.
    while (m.match().levelTimeMs() < 120000 && m.match().endState() == qePlayfield::kRunning) {
        if (m.match().stackHeight() > 8 && m.match().phaseId() == qePlayfield::kPhaseFalling)
            m.match().resetCells();
        EXPECT_EQ(m.player().goal(), 9);
        m.step();
    }
    ASSERT_EQ(m.match().endState(), qePlayfield::kRunning);
    EXPECT_EQ(m.match().level(), 0);
    EXPECT_EQ(m.player().goal(), 10);
    EXPECT_EQ(m.match().getD(40), 120.0f);
    EXPECT_EQ(m.match().getD(41), 1.0f);
}

// A match cut off by its time limit in the middle of a piece cycle leaves marks in its cells;
// the next match of the same runner starts clean all the same.
TEST(ModePlay, AMatchStartsCleanAfterOneCutOffMidCycle)
{
    const std::vector<uint8_t> bytes = modeRuleBytes("QPF_c.gvr");
    const std::vector<uint8_t> plain = qeHeadlessMatch::unpack(bytes);
    qeHeadlessMatch            fresh, reused;
    ASSERT_TRUE(fresh.load(plain.data(), plain.size()));
    ASSERT_TRUE(reused.load(plain.data(), plain.size()));
    const uint32_t limit = 30000;
    qePlacementBot bot;
    ASSERT_TRUE(bot.load(bytes));
    const qeInputTimeline          keys     = bot.play(2, limit).keys;
    const qeHeadlessMatch::Summary expected = fresh.play(2, 0, keys, limit);
    int                            marked   = 0;
    for (uint32_t cut = 1000; cut < limit; cut += 1011) {
        SCOPED_TRACE(cut);
        reused.play(2, 0, keys, cut);
        const qeCell* cells = reused.match()->grid().cells();
        for (int k = 0; k < reused.match()->width() * reused.match()->height(); ++k)
            if (cells[k].hasFlag(qeCell::kDirty | qeCell::kFresh)) {
                ++marked;
                break;
            }
        const qeHeadlessMatch::Summary again = reused.play(2, 0, keys, limit);
        EXPECT_TRUE(again.sameGame(expected)) << expected.line() << "\n" << again.line();
    }
    EXPECT_GT(marked, 0) << "no match was cut off in the middle of a cycle";
}

TEST(ModePlay, ASpawnOnTheStackLoses)
{
    ModeMatch m("QPF_m.gvr");
    ASSERT_TRUE(m.loaded());
    m.start();
    m.field(std::vector<const char*>(20, "XXXXXXXXX."));
    for (int i = 0; i < 100 && m.match().endState() == qePlayfield::kRunning; ++i)
        m.step();
    EXPECT_EQ(m.match().endState(), qePlayfield::kLost);
    m.mark();
    EXPECT_NE(m.trace().text().find("onGameEnd 0"), std::string::npos);
    EXPECT_EQ(m.trace().text().find("evt:win"), std::string::npos);
}

// The bot plays a mode to its end; its keys, replayed by the headless match, play the same game.
void botPlaysToTheEnd(const char* file, int lines, int level)
{
    const uint16_t       seed  = 3;
    const uint32_t       limit = 3600000;
    std::vector<uint8_t> bytes = modeRuleBytes(file);
    qePlacementBot       bot;
    ASSERT_TRUE(bot.load(bytes));
    qePlacementBot::Result r = bot.play(seed, limit);
    EXPECT_EQ(r.result, qePlayfield::kWon);
    if (lines >= 0) {
        EXPECT_EQ(r.lines, lines);
        EXPECT_EQ(r.level, level);
    }
    // The win event comes once, just before the end.
    int wins = 0;
    for (const auto& e : r.events)
        wins += e.text == "evt:win";
    EXPECT_EQ(wins, 1);
    ASSERT_GE(r.events.size(), 2u);
    EXPECT_EQ(r.events[r.events.size() - 2].text, "evt:win");
    // Its choices take in the hold slot as well.
    int holds = 0;
    for (const qeInputTimeline::Entry& e : r.keys.entries())
        holds += e.input == KorPloInputSource::kHold;
    EXPECT_GT(holds, 0);
    // Twice through the headless match from the timeline: the bot's game, identically.
    qeHeadlessMatch      replay;
    std::vector<uint8_t> plain = qeHeadlessMatch::unpack(bytes);
    ASSERT_TRUE(replay.load(plain.data(), plain.size()));
    qeHeadlessMatch::Summary first  = replay.play(seed, 0, r.keys, limit);
    qeHeadlessMatch::Summary second = replay.play(seed, 0, r.keys, limit);
    EXPECT_TRUE(first.sameGame(second)) << first.line() << "\n" << second.line();
    EXPECT_EQ(first.result, r.result);
    EXPECT_EQ(first.score, r.score);
    EXPECT_EQ(first.lines, r.lines);
    EXPECT_EQ(first.gameTimeMs, r.gameTimeMs);
    EXPECT_EQ(first.traceHash, r.traceHash);
    if (std::string(file) == "QPF_c.gvr") {
        // Ten minutes of game time, to the step.
        EXPECT_GE(r.gameTimeMs, 600000);
        EXPECT_LT(r.gameTimeMs, 600000 + qePlayfield::kStepMs);
    }
    if (std::string(file) == "QPF_ms.gvr") {
        EXPECT_EQ(r.landedInSpawnStep, r.spawnedPieces);
    }
}

TEST(ModePlay, TheBotWinsMarathonAt150Lines)
{
    botPlaysToTheEnd("QPF_m.gvr", 150, 15);
}
TEST(ModePlay, TheBotWinsSprintAt40Lines)
{
    botPlaysToTheEnd("QPF_s.gvr", 40, 1);
}
TEST(ModePlay, TheBotPlaysChallengeForTenMinutes)
{
    botPlaysToTheEnd("QPF_c.gvr", -1, -1);
}
TEST(ModePlay, TheBotWinsMasterAt200LinesWithEveryPieceDownAtOnce)
{
    botPlaysToTheEnd("QPF_ms.gvr", 200, 20);
}

} // namespace
