// The bot's champion style: the play of the built-in recorded games. Its keys go at a person's
// pace, its games score with four-line clears, T-spins, back-to-back clears and combos, and its
// timeline replays to the same game.
#include "ModeRuleFiles.h"

#include "rules/harness/qeHeadlessMatch.h"
#include "rules/input/KorPloInputSource.h"
#include "tools/plobot/qePlacementBot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kStepMs = 16;

struct Case {
    const char* file;
    uint16_t    seed;
    bool        twentyG;         // master: pieces fall the whole field in a step
    bool        outscoresPlacer; // challenge scores by the levels its ten minutes reach: the placement
                                 // style's quicker pace reaches more
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.file;
}

class qeChampionPlay : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(qeChampionPlay, PlaysForTheScoreAtAPersonsPace)
{
    const Case&    c = GetParam();
    qePlacementBot champion(qePlacementBot::Style::kChampion), placement;
    ASSERT_TRUE(champion.load(modeRuleBytes(c.file)));
    ASSERT_TRUE(placement.load(modeRuleBytes(c.file)));
    const qePlacementBot::Result r     = champion.play(c.seed, 3600000);
    const qePlacementBot::Result plain = placement.play(c.seed, 3600000);
    ASSERT_NE(r.result, qeHeadlessMatch::kLost) << r.line();

    // Every key is held two steps at least; the drops are soft and hard where pieces fall at a
    // pace, and the hold is used.
    const std::vector<qeInputTimeline::Entry>& keys = r.keys.entries();
    ASSERT_FALSE(keys.empty());
    int softDrops = 0, hardDrops = 0, holds = 0;
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        if (keys[k].input == 0)
            continue;
        EXPECT_GE(keys[k + 1].timeMs - keys[k].timeMs, 2 * kStepMs) << "a key held at " << keys[k].timeMs;
        softDrops += (keys[k].input & KorPloInputSource::kSoftDrop) != 0;
        hardDrops += (keys[k].input & KorPloInputSource::kHardDrop) != 0;
        holds += (keys[k].input & KorPloInputSource::kHold) != 0;
    }
    EXPECT_GT(hardDrops, 0);
    EXPECT_GT(holds, 0);
    const double minutes = r.gameTimeMs / 60000.0;
    if (!c.twentyG) {
        EXPECT_GT(softDrops, 0);
        EXPECT_GE(softDrops, r.pieces / 25) << "soft drops among the hard ones";
        EXPECT_LE(r.pieces / minutes, 150.0);
    }

    // It plays for the points: four-line clears, back to back, T-spins and combos, and scores
    // more than the placement style.
    const qeClearTally& t = r.clears;
    EXPECT_GE(10 * 4 * t.fourLineClears(), 4 * t.linesCleared()) << r.clears.text(r.pieces, r.gameTimeMs);
    EXPECT_GT(t.backToBacks(), 0);
    EXPECT_GT(t.tSpins(), 0);
    EXPECT_GT(t.combos(), 0);
    if (c.outscoresPlacer) {
        EXPECT_GT(r.score, plain.score);
    }

    // Its keys are a recording of its game.
    std::vector<uint8_t> rules = qeHeadlessMatch::unpack(modeRuleBytes(c.file));
    qeHeadlessMatch      match;
    ASSERT_TRUE(match.load(rules.data(), rules.size()));
    match.setStateCheck(false);
    const qeHeadlessMatch::Summary again = match.play(c.seed, 0, r.keys, 3600000);
    EXPECT_EQ(again.traceHash, r.traceHash);
    EXPECT_EQ(again.score, r.score);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, qeChampionPlay,
                         ::testing::Values(Case{"QPF_m.gvr", 122, false, true},
                                           Case{"QPF_c.gvr", 204, false, false},
                                           Case{"QPF_s.gvr", 4, false, true},
                                           Case{"QPF_ms.gvr", 306, true, true}));
