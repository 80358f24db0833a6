// ZorIZHandlerPaused: the pause screen over the game: resume, restart, options, end game and exit.
#pragma once

#include "game/screens/ZorIZHandlerBase.h"
#include "game/screens/ZorIZScreenNames.h"

class IxoStringEntity;

// Drawn over the paused game (which hides its pieces). Any key resumes. Ending the game tells the
// game screen it is being left before the change to the menu is posted, so the one frame in
// which the game screen is revealed on the way neither runs nor ends the game.
class ZorIZHandlerPaused : public ZorIZHandlerBase {
public:
    enum Command : int32_t {
        kRestart = 8000,
        kEndGame = 8001,
        kExit    = 8002,
        kOptions = 8003,
        kResume  = 8004,
    };
    static constexpr const char* kMenuScreen    = zorizScreenName(kZorIZScreenMenuGame);
    static constexpr const char* kOptionsScreen = zorizScreenName(kZorIZScreenMenuSound);
    // The menu tabs that are the options of a paused game.
    static constexpr const char* kOptionScreens[3] = {zorizScreenName(kZorIZScreenMenuSound),
                                                      zorizScreenName(kZorIZScreenMenuControls),
                                                      zorizScreenName(kZorIZScreenMenuMusic)};

    explicit ZorIZHandlerPaused(const ZorIZScreenContext& context);

    void buildScene() override;
    void onActivate() override;
    void onRevealed() override;
    // Leaving the pause screen ends the options' pause form.
    void onExit() override;
    void keyDown(int32_t key) override;
    bool command(int32_t id) override;

    // The panel, title and logo the pause and game-over screens share; answers the panel.

private:
    static void setOptionsFromPause(bool fromPause);
};
