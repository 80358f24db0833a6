// ZorIZScreenNames: the name each screen is registered under, in the order of registration.
#pragma once

#include <cstdint>

// A screen is found and changed to by its name; every name stands here once.
enum ZorIZScreen : int32_t {
    kZorIZScreenBackground,
    kZorIZScreenSplash,
    kZorIZScreenGame,
    kZorIZScreenMenuGame,
    kZorIZScreenMenuMusic,
    kZorIZScreenMenuSound,
    kZorIZScreenMenuControls,
    kZorIZScreenLogin,
    kZorIZScreenPaused,
    kZorIZScreenGameOver,
    kZorIZScreenNewVersion,
    kZorIZScreenWatch,
    kZorIZScreenCount,
};

inline constexpr const char* kZorIZScreenNames[kZorIZScreenCount] = {
    "ZorIZHandlerBG",        "ZorIZHandlerSplash",    "ZorIZHandlerGame",         "ZorIZHandlerMenuGame",
    "ZorIZHandlerMenuMusic", "ZorIZHandlerMenuSound", "ZorIZHandlerMenuControls", "ZorIZHandlerLogin2",
    "ZorIZHandlerPaused",    "ZorIZHandlerGameOver",  "ZorIZHandlerNewVersion",   "ZorIZHandlerMenuViewGames",
};

constexpr const char* zorizScreenName(ZorIZScreen screen)
{
    return kZorIZScreenNames[screen];
}
