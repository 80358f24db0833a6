// Tests of patterns: groups found by direction sets, minimum counts, masks and distinct values,
// shape placements, requests, the match tables, and the pattern chunk.
#include "tests/rules/FieldRulesFixtures.h"
#include "tests/rules/RuleFileFixtures.h"

#include "rules/data/qeShape.h"
#include "rules/format/QpfWriter.h"
#include "rules/match/qeCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

struct GroupCase {
    const char* name;
    Rows        field;
    int8_t      code;
    const char* minCount;
    uint8_t     distinct;
    Rows        values;
    const char* groups; // as FieldRules::groups reports them
};

class qePatternGroups : public ::testing::TestWithParam<GroupCase> {};

} // namespace

TEST_P(qePatternGroups, AreFoundInWalkOrder)
{
    const GroupCase& c = GetParam();
    FieldRules       f(static_cast<int>(c.field[0].size()), static_cast<int>(c.field.size()));
    qePattern*       pattern = addRowsPattern(f.rules, "rows", c.code, c.minCount, 1, c.distinct);
    f.start();
    f.fill(c.field, c.values);
    pattern->run(f.context);
    EXPECT_EQ(f.groups(), c.groups);
    EXPECT_EQ(f.context.cell, nullptr);
    EXPECT_EQ(f.context.serial, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, qePatternGroups,
    ::testing::Values(
        // Full rows only, top row first; the part row is too short. D is of another kind.
        GroupCase{
            "Rows", {"AAAA", "AA.A", "BCAA", "AADA"}, 0, "4", 255, {}, "[0,0 1,0 2,0 3,0]|[0,2 1,2 2,2 3,2]"},
        // A column of five is one group, walked from its top.
        GroupCase{"Column", {"A..", "A..", "A.A", "A.A", "A.A"}, 1, "4", 255, {}, "[0,0 0,1 0,2 0,3 0,4]"},
        // North, west, east, south: a cell's branches in that order, each to its end.
        GroupCase{"Plus", {".A.", "AAA", ".A."}, 4, "5", 255, {}, "[1,0 1,1 0,1 2,1 1,2]"},
        // South-east continues the walk after the other branches.
        GroupCase{"FallingDiagonal", {"A..", ".A.", "..A"}, 2, "3", 255, {}, "[0,0 1,1 2,2]"},
        GroupCase{"RisingDiagonal", {"..A", ".A.", "A.."}, 3, "3", 255, {}, "[2,0 1,1 0,2]"},
        GroupCase{"AllEight", {"A.A", ".A.", "A.."}, 5, "4", 255, {}, "[0,0 1,1 2,0 0,2]"},
        // An unknown code walks nowhere: every cell is a group of one.
        GroupCase{"UnknownCode", {"AA", ".A"}, 9, "1", 255, {}, "[0,0]|[1,0]|[1,1]"},
        GroupCase{"UnknownCodeNeedsOne", {"AA", ".A"}, 9, "2", 255, {}, ""},
        // Distinct values: a row from two pieces.
        GroupCase{"DistinctOneRejectsTwoPieces", {"AAAA"}, 0, "4", 1, {"1122"}, ""},
        GroupCase{"DistinctOneAcceptsOnePiece", {"AAAA"}, 0, "4", 1, {"3333"}, "[0,0 1,0 2,0 3,0]"},
        GroupCase{"DistinctTwo", {"AAAA", "AAAA"}, 0, "4", 2, {"1122", "1234"}, "[0,0 1,0 2,0 3,0]"},
        GroupCase{"DistinctThreeOfTwo", {"AAAA"}, 0, "4", 3, {"1122"}, ""},
        GroupCase{"DistinctZeroIsNoCondition", {"AAAA"}, 0, "4", 0, {"1234"}, "[0,0 1,0 2,0 3,0]"}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST(qePattern, EveryAcceptedGroupGetsItsOwnSerialFromTheQueue)
{
    FieldRules f(3, 4);
    qePattern* pattern = addRowsPattern(f.rules, "rows", 0, "3");
    // D is of another kind, so the changed cells cannot start another walk.
    pattern->mPerMino.compileText("setminoto \"d\"");
    f.start();
    f.fill({"...", "AAA", "A.A", "CCC"});
    const int32_t serial = f.match->queue().serial();
    EXPECT_TRUE(pattern->run(f.context));
    EXPECT_EQ(f.rows(), (Rows{"...", "DDD", "A.A", "DDD"}));
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(f.match->cellAt(x, 1)->mValue, serial);
        EXPECT_EQ(f.match->cellAt(x, 3)->mValue, serial + 1);
    }
    EXPECT_EQ(f.match->queue().serial(), serial + 2);
}

TEST(qePattern, BeginAndEndSeeTheGroupsEdgesAndTheMatchedFlagStays)
{
    FieldRules f(3, 2);
    qePattern* pattern = addRowsPattern(f.rules, "rows", 0, "3");
    pattern->mBegin.compileText("send \"v\",mino.x,mino.y");
    pattern->mEnd.compileText("send \"l\",mino.x,mino.y");
    f.start();
    f.fill({"AAA", "AA."});
    f.context.x = 7;
    f.context.y = 8;
    pattern->run(f.context);
    // "begin" sees the context as it was; "end" the last cell, with no cell.
    EXPECT_EQ(f.calls(), (Rows{"send v 2 7.000 8.000", "send p 2 0.000 0.000", "send p 2 1.000 0.000",
                               "send p 2 2.000 0.000", "send l 2 2.000 0.000"}));
    // The rejected walk keeps its cells matched too, until the next run clears them.
    EXPECT_EQ(f.flags(qeCell::kMatched), (Rows{"###", "##."}));
}

// A group of every cell of a 10 x 40 field outgrows any fixed table of 256 entries.
TEST(qePattern, GroupsLargerThanTwoHundredFiftySixCellsAreWhole)
{
    FieldRules f(10, 40);
    qePattern* pattern = addRowsPattern(f.rules, "all", 4, "400");
    pattern->mBegin.compileText("");
    pattern->mPerMino.compileText("setpf.d0topf.d0+1\rsetpf.d1tomino.x+mino.y*10");
    pattern->mEnd.compileText("");
    f.start();
    f.fill(Rows(40, "AAAAAAAAAA"));
    EXPECT_TRUE(pattern->run(f.context));
    EXPECT_EQ(f.match->getD(0), 400.0f);
    EXPECT_EQ(f.flags(qeCell::kMatched), Rows(40, "##########"));
}

TEST(qePattern, RequestsRunOnlyOnDisabledPatternsAndOnlyInsideTheField)
{
    FieldRules f(40, 2);
    addRowsPattern(f.rules, "on", 9, "1", 1, 255, true)->mPerMino.compileText("send \"v\",mino.x,mino.y");
    addRowsPattern(f.rules, "off", 0, "1", 1, 255, false);
    f.start();
    f.fill({std::string(40, 'A'), std::string(40, '.')});
    qePattern* on  = f.rules.mPatterns.findByHash<qePattern>(nameHash("on"));
    qePattern* off = f.rules.mPatterns.findByHash<qePattern>(nameHash("off"));

    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {40, 0}, {0, 2}})
        f.rules.requestPattern(nameHash("off"), x, y);
    EXPECT_FALSE(off->hasRequests());
    f.rules.requestPattern(nameHash("off"), 35, 0); // past the 32 bits of one word
    f.rules.requestPattern(nameHash("on"), 3, 0);
    f.rules.requestPattern(nameHash("none"), 3, 0);
    EXPECT_TRUE(off->requestedAt(35, 0));
    EXPECT_TRUE(on->requestedAt(3, 0));

    f.trace.clear();
    f.rules.applyPatterns(f.context);
    // The enabled pattern ran over every cell; the disabled one once, from its request, and it
    // took the whole row: west to the edge first, then east.
    std::string off40 = "35,0";
    for (int x = 34; x >= 0; --x)
        off40 += " " + std::to_string(x) + ",0";
    for (int x = 36; x < 40; ++x)
        off40 += " " + std::to_string(x) + ",0";
    const std::string groups = f.groups();
    EXPECT_NE(groups.find("[" + off40 + "]"), std::string::npos);
    EXPECT_FALSE(off->hasRequests());
    EXPECT_TRUE(on->requestedAt(3, 0)) << "a request on an enabled pattern stays";

    f.trace.clear();
    f.rules.mPatterns.findByHash<qePattern>(nameHash("on"))->mEnabled = false;
    f.rules.applyPatterns(f.context);
    EXPECT_EQ(f.calls(), (Rows{"send b 0", "send v 2 3.000 0.000", "send e 0"}));
}

TEST(qePattern, ShapesAcceptTheFirstPlacementInStampOrder)
{
    FieldRules f(4, 3);
    auto*      square = new qeShape;
    square->setId(9);
    square->mStamp[0][0] = square->mStamp[0][1] = square->mStamp[1][0] = square->mStamp[1][1] = true;
    f.rules.mShapes.append(square);
    auto* pattern = new qePatternShape;
    pattern->setName("square");
    pattern->mShapeId  = 9;
    pattern->mMinoMask = 1;
    pattern->mBegin.compileText("send \"b\"");
    pattern->mPerMino.compileText("send \"p\",mino.x,mino.y");
    pattern->mEnd.compileText("send \"e\"");
    f.rules.mPatterns.append(pattern);
    f.start();

    // A 3 x 2 block holds one square from the top-left; the rest cannot hold another.
    f.fill({"AAA.", "AAA.", "...."});
    EXPECT_TRUE(pattern->run(f.context));
    EXPECT_EQ(f.groups(), "[0,0 1,0 0,1 1,1]");
    EXPECT_EQ(f.flags(qeCell::kMatched), (Rows{"##..", "##..", "...."}));

    // At (x, y) the placements that put the stamp's top row on the cell come first, its left
    // column first; only when none fits do those with the bottom row on it get their turn.
    struct AtCase {
        Rows        field;
        int         x, y;
        const char* groups;
    };
    for (const AtCase& c :
         {AtCase{{"AAA.", "AAA.", "AAA."}, 1, 1, "[1,1 2,1 1,2 2,2]"},
          AtCase{{"AAA.", "AAA.", "...."}, 1, 1, "[1,0 2,0 1,1 2,1]"},
          AtCase{{"AA..", "A...", "...."}, 0, 0, ""}, AtCase{{"....", "....", "...."}, 1, 1, ""}}) {
        f.trace.clear();
        f.fill(c.field);
        EXPECT_EQ(pattern->runAt(f.context, c.x, c.y), c.groups[0] != '\0');
        EXPECT_EQ(f.groups(), c.groups);
    }

    pattern->mShapeId = 10;
    f.fill({"AAA.", "AAA.", "...."});
    EXPECT_FALSE(pattern->run(f.context)) << "a shape pattern without its shape never matches";
}

TEST(qePattern, TheChunkRoundTripsAndRefusesUnknownLetters)
{
    qeRuleSet           source;
    qePatternRecursive* rows  = addRowsPattern(source, "Rows", 3, "min+1", 0x80000001u, 2, false);
    auto*               shape = new qePatternShape;
    shape->setName("square");
    shape->setId(77);
    shape->mShapeId = 9;
    shape->mEnabled = true;
    source.mPatterns.append(shape);

    QpfWriter out;
    out.magic();
    source.mPatterns.emit(out);
    out.finish();
    qeRuleSet loaded;
    ASSERT_TRUE(loadRules(loaded, out.data())) << loaded.lastReport();
    ASSERT_EQ(loaded.mPatterns.count(), 2);
    auto* r = loaded.mPatterns.findByHash<qePatternRecursive>(nameHash("rows"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mMinoMask, rows->mMinoMask);
    EXPECT_EQ(r->mDirections, qePattern::kRisingDiagonal);
    EXPECT_EQ(r->mDistinctCount, 2);
    EXPECT_FALSE(r->mEnabled);
    EXPECT_EQ(r->mMinCount.source(), "min+1");
    EXPECT_EQ(r->mPerMino.source(), rows->mPerMino.source());
    auto* s = static_cast<qePatternShape*>(loaded.mPatterns.last());
    EXPECT_EQ(s->letter(), 's');
    EXPECT_EQ(s->id(), 77u);
    EXPECT_EQ(s->mShapeId, 9u);
    EXPECT_TRUE(s->mEnabled);

    QpfWriter bad;
    bad.magic();
    bad.beginList("ptrn", 3);
    bad.letter('q');
    bad.finish();
    qeRuleSet refused;
    EXPECT_FALSE(loadRules(refused, bad.data()));
    EXPECT_EQ(refused.lastReport(),
              "Encountered unknown chunk Id 71('q') while reading pattern chunk (chunk version 3).");
}

// The request store is sized by the match, so a pattern chunk read before the field's size
// still takes requests over the whole field.
TEST(qePattern, RequestStoresFitTheFieldWhateverTheChunkOrder)
{
    qeRuleSet source;
    addRowsPattern(source, "rows", 0, "1", 1, 255, false);
    source.mPlayfieldData.mWidth  = 6;
    source.mPlayfieldData.mHeight = 10;
    QpfWriter out;
    out.magic();
    source.mPatterns.emit(out);
    out.tag("fldd");
    source.mPlayfieldData.emit(out);
    out.finish();
    qeRuleSet loaded;
    ASSERT_TRUE(loadRules(loaded, out.data())) << loaded.lastReport();
    auto match = loaded.createPlayfield();
    loaded.requestPattern(nameHash("rows"), 5, 9);
    EXPECT_TRUE(static_cast<qePattern*>(loaded.mPatterns.first())->requestedAt(5, 9));
}

// Every cut of a pattern chunk loads or fails with a report; none reads past its bytes.
TEST(qePattern, ACutChunkFailsCleanly)
{
    qeRuleSet source;
    addRowsPattern(source, "rows", 1, "4");
    auto* shape = new qePatternShape;
    shape->setName("square");
    source.mPatterns.append(shape);
    QpfWriter out;
    out.magic();
    source.mPatterns.emit(out);
    const std::vector<uint8_t> whole = out.data();
    for (size_t cut = 4; cut < whole.size(); ++cut) {
        qeRuleSet loaded;
        EXPECT_FALSE(loadRules(loaded, std::vector<uint8_t>(whole.begin(), whole.begin() + cut))) << cut;
        EXPECT_FALSE(loaded.lastReport().empty()) << cut;
    }
}
