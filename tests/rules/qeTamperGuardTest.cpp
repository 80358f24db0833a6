// Tests of the tamper guard over score, gain and goal.
#include "rules/match/qeTamperGuard.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The round trip must hold whatever value reset was given, so the whole sequence runs under three
// guard values, zero among them.
TEST(qeTamperGuard, KeepsValuesThroughSetAndAdd)
{
    for (uint32_t guardValue : {0u, 1u, 0xdeadbeefu}) {
        qeTamperGuard guard;
        guard.reset(guardValue);
        EXPECT_EQ(guard.get(qeTamperGuard::kScore), 0);
        EXPECT_EQ(guard.get(qeTamperGuard::kGain), 0);
        EXPECT_EQ(guard.get(qeTamperGuard::kGoal), 0);
        guard.set(qeTamperGuard::kGoal, 40);
        guard.add(qeTamperGuard::kScore, 1200);
        guard.add(qeTamperGuard::kScore, -200);
        guard.set(qeTamperGuard::kGain, -7);
        EXPECT_EQ(guard.get(qeTamperGuard::kScore), 1000);
        EXPECT_EQ(guard.get(qeTamperGuard::kGain), -7);
        EXPECT_EQ(guard.get(qeTamperGuard::kGoal), 40);
        EXPECT_TRUE(guard.intact());
        // 1000 + 2147483647 is 2147484647, past INT32_MAX, so the score reads back as -2147482649.
        // The expectation adds in unsigned arithmetic because signed overflow is undefined.
        guard.add(qeTamperGuard::kScore, INT32_MAX); // wraps like a 32-bit counter
        EXPECT_EQ(guard.get(qeTamperGuard::kScore), static_cast<int32_t>(1000u + 0x7fffffffu));
        EXPECT_TRUE(guard.intact());
    }
}

TEST(qeTamperGuard, StoredWordsDoNotShowTheValues)
{
    qeTamperGuard guard;
    guard.reset(12345);
    guard.set(qeTamperGuard::kScore, 5000);
    EXPECT_NE(guard.storedWord(qeTamperGuard::kScore), 5000u);
}

TEST(qeTamperGuard, AnEditedWordIsSeen)
{
    for (int slot = 0; slot < qeTamperGuard::kSlots; ++slot)
        for (uint32_t flip : {1u, 0x80000000u, 0x00010000u}) {
            qeTamperGuard guard;
            guard.reset(77);
            guard.set(qeTamperGuard::kScore, 300);
            // storedWord hands out a reference, so the XOR changes the word in place without going
            // through set. The three masks flip the lowest bit, the highest bit and one between,
            // in every slot.
            guard.storedWord(static_cast<qeTamperGuard::Slot>(slot)) ^= flip;
            EXPECT_FALSE(guard.intact()) << "slot " << slot << " flip " << flip;
            guard.reset(77); // a new match starts clean
            EXPECT_TRUE(guard.intact());
        }
}

TEST(qeTamperGuard, AnEditStaysSeenThroughLaterWrites)
{
    qeTamperGuard guard;
    guard.reset(77);
    guard.set(qeTamperGuard::kScore, 300);
    guard.storedWord(qeTamperGuard::kScore) ^= 0x100u;
    guard.set(qeTamperGuard::kGain, 0); // as every spawn does
    // This add goes to the edited slot itself. Neither it nor the write to another slot may make
    // the guard consistent again; of the calls here, only reset does that.
    guard.add(qeTamperGuard::kScore, 40);
    EXPECT_FALSE(guard.intact());
    guard.reset(77);
    EXPECT_TRUE(guard.intact());
}

} // namespace
