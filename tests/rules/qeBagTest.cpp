// Tests of the weighted bag: exact distributions, bag mode and weights set by scripts.
#include "rules/match/qeBag.h"
#include "rules/match/qeRandomState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

namespace {

// Checks how a weighted bag turns a draw into a piece id, with and without using up the weights.
// The helper numbers its entries from 1 in list order, so id 2 is entry(1), and it refills the bag
// before handing it out. The tests then feed in chosen draws or those of a seeded generator and
// compare ids, counts and the remaining total.
qeBag makeBag(std::initializer_list<int32_t> weights, bool bagMode)
{
    qeBag    bag;
    uint32_t id = 1;
    for (int32_t w : weights)
        bag.addDefinition(id++, w);
    bag.setBagMode(bagMode);
    bag.refill();
    return bag;
}

} // namespace

TEST(qeBag, EveryElevenBitDrawPicksByTheRemainderOfTheTotal)
{
    qeBag                   bag = makeBag({1, 2, 3}, false);
    std::map<uint32_t, int> counts;
    for (int r = 0; r < 2048; ++r) {
        const uint32_t id = bag.pick(r);
        // r mod 6: 0 -> 1; 1, 2 -> 2; 3, 4, 5 -> 3.
        const int x = r % 6;
        EXPECT_EQ(id, x < 1 ? 1u : x < 3 ? 2u : 3u) << r;
        counts[id] += 1;
    }
    // 2048 = 6 x 341 + 2: remainders 0 and 1 come once more, the bias the rules keep.
    EXPECT_EQ(counts[1], 342);
    EXPECT_EQ(counts[2], 342 + 341);
    EXPECT_EQ(counts[3], 3 * 341);
    EXPECT_EQ(bag.total(), 6); // without bag mode nothing is used up
}

TEST(qeBag, BagModeDealsEveryPieceOnceAndThenRefills)
{
    qeBag         bag = makeBag({1, 1, 1, 1, 1, 1, 1}, true);
    qeRandomState random;
    random.seed(0x2345);
    for (int round = 0; round < 3; ++round) {
        std::set<uint32_t> dealt;
        for (int k = 0; k < 7; ++k) {
            const uint32_t id = bag.pick(random.next());
            // The insert reports false for an id already dealt in this round.
            EXPECT_TRUE(dealt.insert(id).second) << "round " << round << " repeats " << id;
        }
        EXPECT_EQ(dealt.size(), 7u);
        EXPECT_EQ(bag.total(), 0); // empty: the next pick refills
    }

    // Weight 2 means two deals per bag and weight 0 none, so the three picks empty the bag
    // exactly.
    qeBag                   weighted = makeBag({2, 1, 0}, true);
    std::map<uint32_t, int> counts;
    for (int k = 0; k < 3; ++k)
        counts[weighted.pick(random.next())] += 1;
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts.count(3), 0u);
}

TEST(qeBag, ScriptWeightsAreClampedSummedInSixtyFourBitsAndReset)
{
    qeBag bag = makeBag({1, 1, 1}, false);
    // A negative weight becomes 0, which leaves a total of 1 + 0 + 1 = 2 and no remainder that
    // could pick id 2.
    bag.setWeight(2, -5);
    EXPECT_EQ(bag.entry(1).mWeight, 0);
    bag.setWeight(99, 4); // no such entry
    EXPECT_EQ(bag.total(), 2);
    for (int r = 0; r < 64; ++r)
        EXPECT_NE(bag.pick(r), 2u);

    bag.setWeight(1, INT32_MAX);
    bag.setWeight(2, INT32_MAX);
    bag.setWeight(3, INT32_MAX);
    // The sum exceeds 32 bits. A draw of 2047 is far below the first weight, so it picks id 1.
    EXPECT_EQ(bag.total(), 3 * int64_t(INT32_MAX));
    EXPECT_EQ(bag.pick(2047), 1u);

    bag.resetWeight(2);
    EXPECT_EQ(bag.entry(1).mWeight, 1);
    // The refill answers the new total, 1 + 1 + 1, so the huge weights of ids 1 and 3 are gone as
    // well.
    EXPECT_EQ(bag.refill(), 3);

    qeBag empty = makeBag({0, 0}, true);
    // Refilling cannot help when every weight is 0; id 0 then means no piece, as it does for a bag
    // without entries.
    EXPECT_EQ(empty.pick(5), 0u);
    qeBag none;
    EXPECT_EQ(none.pick(5), 0u);
}
