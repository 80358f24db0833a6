// ZorIZHandlerMenuViewGames: the watch screen: downloads a best game of the selected mode and plays it.
#pragma once

#include "game/screens/ZorIZHandlerBase.h"
#include "game/screens/ZorIZScreenNames.h"

#include <cstdint>

// Pushed by the main menu over itself. The player picks the personal best (only when logged in),
// today's best or the best of all time; the download goes into the replay holder, which falls back
// to its caches and the built-in recorded games. A playable record replaces the menu with the game
// screen watching it; otherwise the screen tells why and waits for OK. An answer is acted on only
// while this screen is on top: one that arrives after it was closed has updated the holder and the
// caches, and changes no screen.
class ZorIZHandlerMenuViewGames : public ZorIZHandlerBase {
public:
    enum Command : int32_t {
        kPersonal         = 1,
        kToday            = 2,
        kLastWeek         = 3,
        kLastMonth        = 4,
        kAllTime          = 5,
        kClose            = 6,
        kDownloadFinished = 5003, // taken as the download answer too
    };
    static constexpr const char* kGameScreen = zorizScreenName(kZorIZScreenGame);

    explicit ZorIZHandlerMenuViewGames(const ZorIZScreenContext& context);

    void buildScene() override;
    void onActivate() override;
    void keyDown(int32_t key) override;
    bool command(int32_t id) override;

    // Whether the holder's watched record can be played in the mode: a whole game of that mode.
    static bool watchable(const ZorIZProfile& holder, int32_t mode);

    bool personal() const { return mPersonal; }

private:
    void download(int32_t id);
    void onDownloaded();

    bool mPersonal = false;
};
