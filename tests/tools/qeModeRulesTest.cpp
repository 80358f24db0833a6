// The four mode rule files as the build made them: what the game client relies on, the shapes
// and turns of the pieces played through the engine's own piece, and the speed curves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ModeRuleFiles.h"
#include "rules/data/qeAnimation.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

namespace {

bool loadMode(const char* file, qeRuleSet& rules)
{
    return loadModeRules(file, rules);
}

// Answers "level" with a level the test sets; every other variable reads 0.
class LevelHost : public qeScriptHost {
public:
    int   level = 0;
    float readVariable(const qeScriptContext&, qeVariableKind kind, uint8_t index) override
    {
        return kind == kVarPlayfield && index == 100 ? float(level) : 0.0f;
    }
};

enum { kT = 1, kJ, kL, kS, kZ, kI, kO };
using Cell  = std::pair<int, int>; // x to the right, y up, from mark 0
using Cells = std::set<Cell>;

// The spawn shapes about mark 0, as the game's piece pictures are drawn.
Cells spawnShape(int piece)
{
    switch (piece) {
    case kT:
        return {{-1, 0}, {0, 0}, {1, 0}, {0, 1}};
    case kJ:
        return {{-1, 0}, {0, 0}, {1, 0}, {-1, 1}};
    case kL:
        return {{-1, 0}, {0, 0}, {1, 0}, {1, 1}};
    case kS:
        return {{-1, 0}, {0, 0}, {0, 1}, {1, 1}};
    case kZ:
        return {{0, 0}, {1, 0}, {-1, 1}, {0, 1}};
    case kI:
        return {{-1, 0}, {0, 0}, {1, 0}, {2, 0}};
    default:
        return {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    }
}

// Quarter turns clockwise of the spawn shape: about mark 0 for the 3 x 3 pieces, about the
// middle of the 4 x 4 box (half a cell right of and below mark 0) for the I; the O stays put.
Cells turnedShape(int piece, int direction)
{
    Cells cells = spawnShape(piece);
    if (piece == kO)
        return cells;
    for (int d = 0; d < direction; ++d) {
        Cells next;
        for (auto [x, y] : cells) {
            if (piece == kI) // (x - 0.5, y + 0.5) turned is (y + 0.5, -(x - 0.5)); shifted back
                next.insert({y + 1, -x});
            else
                next.insert({y, -x});
        }
        cells = next;
    }
    return cells;
}

// The cells of a definition in a direction, about its mark 0, y up.
Cells definitionCells(const qePlomirino& p, int direction)
{
    Cells              out;
    qePlomirino::Point mark0 = p.firstMark(direction);
    for (int y = 0; y < qePlomirino::kSize; ++y)
        for (int x = 0; x < qePlomirino::kSize; ++x)
            if (p.isCell(x, y, direction))
                out.insert({x - mark0.column, mark0.row - y});
    return out;
}

TEST(ModeRules, EveryModeHoldsWhatTheGameReads)
{
    const uint32_t minoOfPiece[] = {0, 6, 1, 2, 3, 4, 7, 5}; // strip frames T J L S Z I O
    for (const ModeRuleFile& mode : kModeRuleFiles) {
        SCOPED_TRACE(mode.name);
        qeRuleSet rules;
        ASSERT_TRUE(loadMode(mode.file, rules));
        EXPECT_EQ(rules.mMinos.count(), 7);
        EXPECT_EQ(rules.mPieces.count(), 7);
        for (uint32_t id = 1; id <= 7; ++id) {
            const qePlomirino* p = rules.pieceDefinition(id);
            ASSERT_NE(p, nullptr) << id;
            EXPECT_EQ(p->mWeight, 1) << id;
            for (int y = 0; y < qePlomirino::kSize; ++y)
                for (int x = 0; x < qePlomirino::kSize; ++x)
                    if (const qeMino* m = p->cellAt(x, y, 0)) {
                        EXPECT_EQ(m->id(), minoOfPiece[id]) << id;
                        EXPECT_EQ(m->mKindBits, 1u) << id;
                    }
        }
        EXPECT_EQ(rules.mPlayfieldData.mWidth, 10);
        EXPECT_EQ(rules.mPlayfieldData.mHeight, 40);
        // 160 ms before a held move repeats, then a column every 32 ms; a turn key held for ten
        // minutes (37,500 ticks) still turns once.
        EXPECT_EQ(rules.mControls.mMoveDelay, 10);
        EXPECT_EQ(rules.mControls.mMoveRepeat, 2);
        EXPECT_GT(rules.mControls.mRotateDelay, 37500);
        EXPECT_GT(rules.mControls.mRotateRepeat, 37500);
        qeScriptContext context;
        EXPECT_TRUE(rules.mControls.holdEnabled(context));
        EXPECT_TRUE(rules.mControls.hardDropEnabled(context));
        EXPECT_EQ(rules.mGameData.mLevelMode, 0);
        EXPECT_TRUE(rules.mGameData.mBagMode);
        EXPECT_EQ(rules.mGameData.mQueueLength, 6);
        EXPECT_FALSE(rules.mGameData.mTopOutScript.empty());
        // Mark 0 spawns on column 4 of row 21: trunc(x + 0.5) and trunc(height / 2 + y).
        EXPECT_EQ(rules.mGeneration.mStartX.evaluate(context, 1), 4.0f);
        EXPECT_EQ(rules.mGeneration.mStartY.evaluate(context, 1), 1.0f);
        EXPECT_EQ(rules.mGeneration.mDelay.evaluate(context, 1000), 0.0f);
        EXPECT_EQ(rules.mLock.mResetMode, qeLockPhase::kLimitedReset);
        EXPECT_EQ(rules.mLock.mExtendedCount.evaluate(context, 1), 15.0f);
        EXPECT_FALSE(rules.mLock.mBegin.empty());
        // A 0.3 s flash, then rows slide at 0.05 s a row; no cascade gravity.
        const qeAnimation* clear = rules.animation(rules.mAnimate.mAnimationId);
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->mDuration, 300);
        EXPECT_EQ(rules.mEliminate.mFallSpeed.evaluate(context, 1000), 50.0f);
        EXPECT_FALSE(rules.mEliminate.mNoCollapse);
        EXPECT_FALSE(rules.mGravity.mEnabled);
        EXPECT_FALSE(rules.mComplete.mEnd.empty());
    }
}

TEST(ModeRules, PiecesSitOnMarkZeroAsTheirPicturesAreDrawn)
{
    qeRuleSet rules;
    ASSERT_TRUE(loadMode("QPF_m.gvr", rules));
    for (int id = kT; id <= kO; ++id)
        for (int d = 0; d < 4; ++d) {
            const qePlomirino* p = rules.pieceDefinition(uint32_t(id));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(definitionCells(*p, d), turnedShape(id, d)) << "piece " << id << " direction " << d;
        }
    // At the spawn point the pieces lie in the top two visible rows (20 and 21), centred: the
    // 3-wide ones over columns 3..5, the I over 3..6, the O over 4..5.
    const std::pair<int, int> columns[] = {{0, 0}, {3, 5}, {3, 5}, {3, 5}, {3, 5}, {3, 5}, {3, 6}, {4, 5}};
    for (int id = kT; id <= kO; ++id) {
        int low = 99, high = -99;
        for (auto [x, y] : definitionCells(*rules.pieceDefinition(uint32_t(id)), 0)) {
            low  = std::min(low, 4 + x);
            high = std::max(high, 4 + x);
            EXPECT_TRUE(21 - y == 20 || 21 - y == 21) << id;
        }
        EXPECT_EQ(std::make_pair(low, high), columns[id]) << id;
    }
}

// The tests of every turn, in cells with x to the right and y up, as the game's design lists them.
struct TurnTests {
    int  from, to;
    Cell tests[5];
};
const TurnTests kThreeWideTests[] = {
    {0, 1, {{0, 0}, {-1, 0}, {-1, 1}, {0, -2}, {-1, -2}}},
    {1, 0, {{0, 0}, {1, 0}, {1, -1}, {0, 2}, {1, 2}}},
    {1, 2, {{0, 0}, {1, 0}, {1, -1}, {0, 2}, {1, 2}}},
    {2, 1, {{0, 0}, {-1, 0}, {-1, 1}, {0, -2}, {-1, -2}}},
    {2, 3, {{0, 0}, {1, 0}, {1, 1}, {0, -2}, {1, -2}}},
    {3, 2, {{0, 0}, {-1, 0}, {-1, -1}, {0, 2}, {-1, 2}}},
    {3, 0, {{0, 0}, {-1, 0}, {-1, -1}, {0, 2}, {-1, 2}}},
    {0, 3, {{0, 0}, {1, 0}, {1, 1}, {0, -2}, {1, -2}}},
};
const TurnTests kITests[] = {
    {0, 1, {{0, 0}, {-2, 0}, {1, 0}, {-2, -1}, {1, 2}}}, {1, 0, {{0, 0}, {2, 0}, {-1, 0}, {2, 1}, {-1, -2}}},
    {1, 2, {{0, 0}, {-1, 0}, {2, 0}, {-1, 2}, {2, -1}}}, {2, 1, {{0, 0}, {1, 0}, {-2, 0}, {1, -2}, {-2, 1}}},
    {2, 3, {{0, 0}, {2, 0}, {-1, 0}, {2, 1}, {-1, -2}}}, {3, 2, {{0, 0}, {-2, 0}, {1, 0}, {-2, -1}, {1, 2}}},
    {3, 0, {{0, 0}, {1, 0}, {-2, 0}, {1, -2}, {-2, 1}}}, {0, 3, {{0, 0}, {-1, 0}, {2, 0}, {-1, 2}, {2, -1}}},
};

// A field of the mode's size with one piece at a time on it.
class TurnRig {
public:
    explicit TurnRig(qeRuleSet& rules) : mRules(rules) {}

    // Field cells (column, row) of a piece whose mark 0 is at (column, row) in a direction.
    std::set<Cell> fieldCells(int id, int direction, int column, int row) const
    {
        std::set<Cell> out;
        for (auto [x, y] : definitionCells(*mRules.pieceDefinition(uint32_t(id)), direction))
            out.insert({column + x, row - y});
        return out;
    }

    // Turns a piece at (column, row) on a field holding the given cells; gives whether it turned
    // and where mark 0 went.
    bool turn(int id, int from, int to, int column, int row, const std::set<Cell>& blocks, Cell& moved)
    {
        qePlayfield   match(mRules);
        const qeMino* block = mRules.mMinos.find(1);
        for (auto [x, y] : blocks)
            match.setCell(x, y, block, 0, 0, 0);
        qePieceQueue& queue = match.queue();
        qePiece       piece(&match, queue.makeShape(queue.findDefinition(uint32_t(id))), column, row, 1);
        piece.setDirection(from);
        float           local[kDArraySize] = {};
        qeScriptContext context;
        context.localD    = local;
        context.playfield = &match;
        bool ok           = (to == (from + 1) % 4) ? piece.rotateRight(&context) : piece.rotateLeft(&context);
        moved             = {piece.column(), piece.row()};
        return ok && piece.direction() == to;
    }

private:
    qeRuleSet& mRules;
};

// For each piece, turn and test: a field where every earlier test is blocked and the test itself
// is free, so the turn must land on exactly that test's offset.
TEST(ModeRules, EachKickTestIsTheOneThatFitsOnItsOwnField)
{
    qeRuleSet rules;
    ASSERT_TRUE(loadMode("QPF_m.gvr", rules));
    TurnRig   rig(rules);
    const int column = 4, row = 30; // well inside the walls and above the floor
    int       fields = 0;
    for (int id = kT; id <= kI; ++id) {
        const TurnTests* table = id == kI ? kITests : kThreeWideTests;
        for (int t = 0; t < 8; ++t) {
            const TurnTests&     turn  = table[t];
            const std::set<Cell> start = rig.fieldCells(id, turn.from, column, row);
            for (int k = 0; k < 5; ++k) {
                SCOPED_TRACE("piece " + std::to_string(id) + " turn " + std::to_string(turn.from) + "->" +
                             std::to_string(turn.to) + " test " + std::to_string(k));
                auto at = [&](int j) {
                    return rig.fieldCells(id, turn.to, column + turn.tests[j].first,
                                          row - turn.tests[j].second);
                };
                const std::set<Cell> target = at(k);
                std::set<Cell>       blocks;
                bool                 blockable = true;
                for (int j = 0; j < k; ++j) {
                    bool any = false;
                    for (const Cell& c : at(j))
                        if (!target.count(c) && !start.count(c)) {
                            blocks.insert(c);
                            any = true;
                        }
                    blockable = blockable && any;
                }
                if (!blockable)
                    continue; // an earlier test lies wholly on the piece or the target
                ++fields;
                Cell moved;
                ASSERT_TRUE(rig.turn(id, turn.from, turn.to, column, row, blocks, moved));
                EXPECT_EQ(moved, Cell(column + turn.tests[k].first, row - turn.tests[k].second));
            }
        }
    }
    // All but four of the 240 tests: for the T turning 0->1 and 0->3 at test 3, and 2->1 and
    // 2->3 at test 2, an earlier test covers only cells of the piece or of the test itself.
    EXPECT_EQ(fields, 6 * 8 * 5 - 4);
}

// With every other cell around it taken, the O still turns both ways and keeps its cells.
TEST(ModeRules, TheOTurnsInPlaceOnAFullField)
{
    qeRuleSet rules;
    ASSERT_TRUE(loadMode("QPF_m.gvr", rules));
    TurnRig rig(rules);
    for (int from = 0; from < 4; ++from)
        for (int to : {(from + 1) % 4, (from + 3) % 4}) {
            const std::set<Cell> own = rig.fieldCells(kO, from, 4, 30);
            std::set<Cell>       blocks;
            for (int x = 0; x < 10; ++x)
                for (int y = 25; y < 35; ++y)
                    if (!own.count({x, y}))
                        blocks.insert({x, y});
            Cell moved;
            ASSERT_TRUE(rig.turn(kO, from, to, 4, 30, blocks, moved)) << from << "->" << to;
            EXPECT_EQ(rig.fieldCells(kO, to, moved.first, moved.second), own) << from << "->" << to;
        }
}

// Milliseconds per row at each level, as the falling phase reads them (scale 1000).
float atLevel(const qeExpression& e, int level)
{
    LevelHost host;
    host.level = level;
    qeScriptContext context;
    context.host = &host;
    return e.evaluate(context, 1000);
}

// (0.8 - 0.007 (L - 1))^(L - 1) seconds at shown level L = level + 1.
double marathonMs(int level)
{
    return 1000.0 * std::pow(0.8 - 0.007 * level, level);
}

TEST(ModeRules, FallAndLockTimesFollowEachModesCurve)
{
    qeRuleSet marathon, challenge, sprint, master;
    ASSERT_TRUE(loadMode("QPF_m.gvr", marathon));
    ASSERT_TRUE(loadMode("QPF_c.gvr", challenge));
    ASSERT_TRUE(loadMode("QPF_s.gvr", sprint));
    ASSERT_TRUE(loadMode("QPF_ms.gvr", master));
    for (int level = 0; level < 30; ++level) {
        SCOPED_TRACE(level);
        // Fixed-point powers lose a little: within a millisecond, or half a percent.
        double curve = marathonMs(level);
        if (level < 15) {
            EXPECT_NEAR(atLevel(marathon.mFalling.mFallSpeed, level), curve, std::max(1.0, curve / 200));
            EXPECT_NEAR(atLevel(marathon.mFalling.mSoftSpeed, level), curve / 20,
                        std::max(1.0, curve / 4000));
        }
        // Challenge levels go on past 15 at level 15's speed.
        EXPECT_EQ(atLevel(challenge.mFalling.mFallSpeed, level),
                  atLevel(marathon.mFalling.mFallSpeed, std::min(level, 14)));
        EXPECT_EQ(atLevel(challenge.mFalling.mSoftSpeed, level),
                  atLevel(marathon.mFalling.mSoftSpeed, std::min(level, 14)));
        EXPECT_EQ(atLevel(sprint.mFalling.mFallSpeed, level), 1000.0f);
        EXPECT_EQ(atLevel(sprint.mFalling.mSoftSpeed, level), 50.0f);
        EXPECT_EQ(atLevel(master.mFalling.mFallSpeed, level), 0.0f);
        for (qeRuleSet* rules : {&marathon, &challenge, &sprint})
            EXPECT_EQ(atLevel(rules->mLock.mDelay, level), 500.0f);
        if (level < 20) { // (33 - L) / 64 s
            EXPECT_NEAR(atLevel(master.mLock.mDelay, level), 1000.0 * (32 - level) / 64, 0.1);
        }
    }
    // The fastest marathon level still takes a few milliseconds a row, so gravity stays gravity.
    EXPECT_GT(atLevel(marathon.mFalling.mFallSpeed, 14), 1.0f);
    EXPECT_EQ(atLevel(master.mLock.mDelay, 0), 500.0f);
}

} // namespace
