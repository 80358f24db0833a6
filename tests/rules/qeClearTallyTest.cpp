// qeClearTally: the special-clear events read as the game session reads them, and counted.
#include "rules/harness/qeClearTally.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using Kind = qeClearTally::Event::Kind;

qeClearTally tallyOf(std::initializer_list<const char*> events)
{
    qeClearTally tally;
    for (const char* text : events)
        tally.count(text);
    return tally;
}

} // namespace

TEST(qeClearTally, ReadsEachSpecialClearByItsPrefix)
{
    const struct {
        const char* text;
        Kind        kind;
        int         lines;
    } cases[] = {
        {"evt:spc:lin:1", Kind::kLines, 1},
        {"evt:spc:lin:4", Kind::kLines, 4},
        {"evt:spc:lin:4 and more", Kind::kLines, 4},
        {"evt:spc:tsp:0", Kind::kTSpin, 0},
        {"evt:spc:tsp:2", Kind::kTSpin, 2},
        {"evt:spc:tsb:0", Kind::kTSpin, 0},
        {"evt:spc:tsb:3", Kind::kBackToBackTSpin, 3},
        {"evt:spc:cmb", Kind::kCombo, 0},
        {"evt:spc:b2b", Kind::kBackToBackFour, 4},
        {"evt:spc:lin:5", Kind::kNone, 0},
        {"evt:spc:tsp", Kind::kNone, 0},
        {"evt:cmp:end", Kind::kNone, 0},
        {"", Kind::kNone, 0},
        {nullptr, Kind::kNone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        const qeClearTally::Event e = qeClearTally::parse(c.text);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.lines, c.lines);
    }
}

// The cycles as the modes' complete phases raise them: the clear, the combo, then the cycle's end.
TEST(qeClearTally, CountsClearsByKindAndTheLongestRunOfClearingPieces)
{
    const qeClearTally t = tallyOf({
        "evt:spc:lin:4", "evt:cmp:end",                               // a four: no combo yet
        "evt:spc:tsb:2", "evt:spc:cmb", "evt:cmp:end",                // back to back, combo 1
        "evt:spc:lin:4", "evt:spc:b2b", "evt:spc:cmb", "evt:cmp:end", // back to back, combo 2
        "evt:spc:lin:1", "evt:spc:cmb", "evt:cmp:end",                // combo 3
        "evt:cmp:end",                                                // a piece that cleared nothing
        "evt:spc:lin:2", "evt:cmp:end",                               // a new run
        "evt:spc:tsp:0", "evt:cmp:end",                               // a T-spin without lines ends it
        "evt:spc:lin:3", "evt:cmp:end",
    });
    EXPECT_EQ(t.fourLineClears(), 2);
    EXPECT_EQ(t.plainClears(1), 1);
    EXPECT_EQ(t.plainClears(2), 1);
    EXPECT_EQ(t.plainClears(3), 1);
    EXPECT_EQ(t.tSpins(), 2);
    EXPECT_EQ(t.tSpins(0), 1);
    EXPECT_EQ(t.tSpins(2), 1);
    EXPECT_EQ(t.backToBacks(), 2);
    EXPECT_EQ(t.combos(), 3);
    EXPECT_EQ(t.longestCombo(), 3);
    EXPECT_EQ(t.linesCleared(), 4 + 2 + 4 + 1 + 2 + 3);
    // The pieces a minute through float seconds, as the game works them out: 121 in 60 s give 120.
    EXPECT_EQ(t.text(121, 60000),
              "plomires 2 tspins 2 (0:1 1:0 2:1 3:0) b2b 2 combos 3 longest-combo 3 ppm 120");
    EXPECT_EQ(qeClearTally().text(0, 0),
              "plomires 0 tspins 0 (0:0 1:0 2:0 3:0) b2b 0 combos 0 longest-combo 0 ppm 0");
}
