// Tests of the auto-repeat record: which ticks act for a given delay, repeat and key pattern.
#include "rules/input/qeAutoRepeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One character per tick: 'H' held, '.' up (both asked after the tick's countdown step),
// 'n' held but not asked (the countdown still moves), 'z' a tick of a phase that neither
// moves the countdown nor asks.
std::vector<int> actingTicks(int delay, int repeat, const std::string& pattern)
{
    qeAutoRepeat     record;
    std::vector<int> acted;
    for (int t = 0; t < static_cast<int>(pattern.size()); ++t) {
        const char c = pattern[t];
        if (c == 'z')
            continue;
        record.tick();
        if (c == 'n')
            continue;
        if (record.wants(c == 'H', delay, repeat))
            acted.push_back(t);
    }
    return acted;
}

struct Case {
    int              delay, repeat;
    std::string      pattern;
    std::vector<int> acting;
};

const Case cCases[] = {
    {10, 2, "HHHHHHHHHHHHHHHH", {0, 10, 12, 14}},
    {3, 0, "HHHHHH", {0, 3, 4, 5}},
    {3, 1, "HHHHHH", {0, 3, 4, 5}},
    {0, 2, "HHHHHH", {0, 1, 3, 5}}, // delay 0 acts like delay 1
    {1, 1, "HHHH", {0, 1, 2, 3}},
    {4, 2, "HHH.HHHHH", {0, 4, 8}}, // a release restarts: the next press acts at once
    {4, 2, "HHzzzzHHH", {0, 8}},    // frozen ticks do not count down
    {4, 2, "Hnnn.H", {0, 5}},       // released but not asked: asked up at 4, reset
    {4, 2, "HnnnnH", {0, 5}},       // not asked while due: acts when asked again
    {6, 3, "......", {}},
};

TEST(qeAutoRepeat, ActingTicksFromDelayRepeatAndPattern)
{
    for (const Case& c : cCases)
        EXPECT_EQ(actingTicks(c.delay, c.repeat, c.pattern), c.acting)
            << "delay " << c.delay << " repeat " << c.repeat << " pattern " << c.pattern;
}

} // namespace
