// PloPace: how much slower than an idle reference machine the end-to-end tests run here, and
// their waits and pauses stretched by it.
#pragma once

#include <chrono>
#include <string>

// Every limit and pause an end-to-end test names is the figure for an idle reference machine
// (15 cores, the optimised build). The pace multiplies it: the build's own factor (a sanitizer
// build runs the program several times slower, PLO_E2E_BUILD_FACTOR from the build), the
// factor PLO_E2E_TIME_FACTOR in the environment (for a machine known to be slow), and the
// machine's measured factor: a fixed piece of work (compressing a megabyte, as long as a few
// frames of the software renderer) timed when the test process starts, against its time on the
// reference machine. Each factor counts as at least 1, so no limit falls below its figure.
class PloPace {
public:
    // The product of the three factors; measured on first use, once per test process.
    static double factor();
    // The limit or pause for this machine.
    static std::chrono::milliseconds scaled(std::chrono::milliseconds figure);
    // A pause of the figure's length on this machine.
    static void pause(std::chrono::milliseconds figure);
    // "pace 2.40 = build 1 x environment 1 x machine 2.40", for failure messages.
    static std::string describe();
    // The limit's length in seconds, with how it was made: "12.0 s (5 s at pace 2.40)".
    static std::string describe(std::chrono::milliseconds figure);

    static double buildFactor();
    static double environmentFactor();
    static double machineFactor();
};
