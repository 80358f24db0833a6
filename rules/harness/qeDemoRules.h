// qeDemoRules: a small complete rule file made in code, for the runner and the replay tests.
#pragma once

#include <cstdint>
#include <vector>

// Seven four-mino pieces on a field 5 columns wide and 16 rows high, where random keys fill
// rows, with the piece phases' timings of one of two presets. It stands in where a rule file is
// needed before the game's own are built, and is written with the same writer they are.
namespace qeDemoRules {

struct Timings {
    const char* name;
    const char* generationDelay; // expressions, in seconds
    const char* fallSpeed;
    const char* softSpeed;
    const char* hardSpeed;
    const char* lockDelay;
    uint8_t     resetMode; // qeLockPhase reset mode
    int         moveDelay; // auto-repeat, in ticks
    int         moveRepeat;
};

// "paced": gravity, drops and a lock delay that take time. "instant": pieces spawn, land and
// may lock in ticks that use no time, several at one game time.
const Timings& paced();
const Timings& instant();
// The preset of that name, or null.
const Timings* find(const char* name);

std::vector<uint8_t> ruleFile(const Timings& timings);

} // namespace qeDemoRules
