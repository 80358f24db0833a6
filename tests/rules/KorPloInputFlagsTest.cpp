// Tests of the held game keys and the parking of the opposite horizontal direction.
#include "rules/input/KorPloInputFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint8_t L = KorPloInputSource::kMoveLeft;
constexpr uint8_t R = KorPloInputSource::kMoveRight;
constexpr uint8_t H = KorPloInputSource::kHold;

// down picks keyDown or keyUp. bits may hold several keys at once, which counts as a single event.
struct Event {
    bool    down;
    uint8_t bits;
};
// The expected values describe the state after the last event only; steps in between are not
// checked.
struct Case {
    const char*        name;
    std::vector<Event> events;
    uint8_t            held;
    bool               parkedRight;
    bool               parkedLeft;
};

// Pressing one direction parks the other if it is held, and releasing the new one brings the
// parked one back. Left then right holds R with left parked; releasing right gives L again, while
// releasing left only drops the parked key. Pressing right, left, right leaves both marked as
// parked. Directions pressed in one event do not park each other, and hold leaves the parking
// alone.
const Case cCases[] = {
    {"left, right, release right", {{true, L}, {true, R}, {false, R}}, L, false, false},
    {"left, right, release left", {{true, L}, {true, R}, {false, L}}, R, false, false},
    {"left, right, release left, release right",
     {{true, L}, {true, R}, {false, L}, {false, R}},
     0,
     false,
     false},
    {"right, left, right again", {{true, R}, {true, L}, {true, R}}, R, true, true},
    {"right, left, right again, release right",
     {{true, R}, {true, L}, {true, R}, {false, R}},
     L,
     false,
     false},
    {"hold down and up", {{true, H}, {false, H}}, 0, false, false},
    {"hold pressed over a parked right", {{true, R}, {true, L}, {true, H}, {false, H}}, L, true, false},
    {"both released together", {{true, R}, {true, L}, {false, L | R}}, 0, false, false},
    {"both pressed together", {{true, L | R}}, L | R, false, false},
};

TEST(KorPloInputFlags, PressAndReleaseSequences)
{
    for (const Case& c : cCases) {
        KorPloInputFlags flags;
        for (const Event& e : c.events) {
            if (e.down)
                flags.keyDown(e.bits);
            else
                flags.keyUp(e.bits);
        }
        EXPECT_EQ(flags.held(), c.held) << c.name;
        EXPECT_EQ(flags.parkedRight(), c.parkedRight) << c.name;
        EXPECT_EQ(flags.parkedLeft(), c.parkedLeft) << c.name;
    }
}

TEST(KorPloInputFlags, QueriesAnswerTheirOwnBit)
{
    KorPloInputFlags flags;
    using Query           = bool (KorPloInputFlags::*)();
    // The order must follow the bit numbers, since query q is expected to answer for bit q.
    const Query queries[] = {&KorPloInputFlags::isMoveLeft,    &KorPloInputFlags::isMoveRight,
                             &KorPloInputFlags::isRotateRight, &KorPloInputFlags::isRotateLeft,
                             &KorPloInputFlags::isSoftDrop,    &KorPloInputFlags::isHardDrop,
                             &KorPloInputFlags::isHold};
    for (int bit = 0; bit < 7; ++bit) {
        // Without the reset the keys of earlier rounds would still be held and their queries would
        // answer true as well.
        flags.reset(nullptr);
        flags.keyDown(static_cast<uint8_t>(1u << bit));
        for (int q = 0; q < 7; ++q)
            EXPECT_EQ((flags.*queries[q])(), q == bit) << "bit " << bit << " query " << q;
    }
}

TEST(KorPloInputFlags, ResetDropsParkedDirections)
{
    KorPloInputFlags flags;
    flags.keyDown(R);
    flags.keyDown(L);
    ASSERT_TRUE(flags.parkedRight());
    // Right is parked at this point, so the reset has to clear both the held keys and the parking.
    flags.reset(nullptr);
    EXPECT_EQ(flags.held(), 0);
    EXPECT_FALSE(flags.parkedRight());
    flags.keyUp(L); // a release after the reset brings nothing back
    EXPECT_EQ(flags.held(), 0);
}

TEST(KorPloInputSource, DefaultsAnswerNothing)
{
    // The base class can be used as it is: the calls that begin a step or tick need no override,
    // and no key is reported as held.
    KorPloInputSource source;
    source.beginStep();
    source.beginTick();
    source.reserved(7);
    EXPECT_FALSE(source.isMoveLeft() || source.isMoveRight() || source.isRotateRight() ||
                 source.isRotateLeft() || source.isSoftDrop() || source.isHardDrop() || source.isHold());
}

} // namespace
