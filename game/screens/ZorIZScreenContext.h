// ZorIZScreenContext: what every screen is given when it is made.
#pragma once

class ZorIZFactory;
class ZorIZHandlerBG;
class ZorIZHandlerGame;
class ZorIZProfileHost;

// The application makes the screens and hands each of them the game's factory, itself as the
// host of the two profiles (the selected mode, the service settings) and the two screens the
// others speak to: the background, whose colour follows the level, and the game screen, which
// plays what the menus choose. None is owned; all outlive the screens. A pointer is null while
// the screen it names is being made, and in a build without it.
struct ZorIZScreenContext {
    ZorIZFactory*     factory    = nullptr;
    ZorIZProfileHost* host       = nullptr;
    ZorIZHandlerBG*   background = nullptr;
    ZorIZHandlerGame* game       = nullptr;
};
