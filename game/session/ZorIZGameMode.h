// ZorIZGameMode: the four game modes, their names and their rule files.
#pragma once

#include <cstdint>

// The mode a game is played in; its number is the one stored in profiles and recorded games.
enum ZorIZGameMode : int32_t {
    kZorIZModeMarathon  = 0,
    kZorIZModeChallenge = 1,
    kZorIZModeSprint    = 2,
    kZorIZModeMaster    = 3,
};
constexpr int32_t kZorIZModeCount = 4;

constexpr bool zorizIsMode(int32_t mode)
{
    return mode >= 0 && mode < kZorIZModeCount;
}

// The names the online service and the records use: "marathon", "challenge", "sprint", "master";
// "" outside the four modes.
constexpr const char* zorizModeName(int32_t mode)
{
    constexpr const char* kNames[kZorIZModeCount] = {"marathon", "challenge", "sprint", "master"};
    return zorizIsMode(mode) ? kNames[mode] : "";
}

// The rule file of a mode, "QPF_m.gvr" ...; "" outside the four modes.
constexpr const char* zorizRuleSetName(int32_t mode)
{
    constexpr const char* kRuleFiles[kZorIZModeCount] = {"QPF_m.gvr", "QPF_c.gvr", "QPF_s.gvr", "QPF_ms.gvr"};
    return zorizIsMode(mode) ? kRuleFiles[mode] : "";
}
