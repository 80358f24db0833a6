// ZorIZHandlerSplash: the first screen: the logo while the game loads, then "PRESS ANY KEY".
#pragma once

#include "game/screens/ZorIZHandlerBase.h"
#include "game/screens/ZorIZScreenNames.h"

class IxoStringEntity;

// One frame per loading step, so the window keeps drawing while the game loads: first a delay
// with the logo fading in, at whose end the player's profile is loaded and the splash sound
// plays, then the factory's steps. Once everything is loaded it waits for a key or a mouse button,
// or 5 s, and changes to the main menu once.
class ZorIZHandlerSplash : public ZorIZHandlerBase {
public:
    static constexpr int32_t     kLogoImage       = 1032;
    static constexpr int32_t     kFont            = 1042;
    static constexpr float       kStartDelay      = 1.0f;
    static constexpr float       kKeyWait         = 5.0f;
    static constexpr const char* kSplashSoundFile = "SFX_Splash.wav";
    static constexpr const char* kMenuScreen      = zorizScreenName(kZorIZScreenMenuGame);
    static constexpr const char* kGameScreen      = zorizScreenName(kZorIZScreenGame);

    explicit ZorIZHandlerSplash(const ZorIZScreenContext& context);

    void buildScene() override;
    void onActivate() override;
    void update(float dt) override;
    void onExit() override;
    void keyDown(int32_t key) override;
    void pointerDown(int32_t button) override;
    bool command(int32_t id) override;

    bool loaded() const { return mLoaded; }
    bool leaving() const { return mLeaving; }
    // Loaded, but without its fonts or buttons: the platform was told, and the splash waits for
    // the end.
    bool cannotGoOn() const { return mCannotGoOn; }
    // The two timers count down once per run.
    static float startDelay() { return cStartDelay; }
    static float keyWait() { return cKeyWait; }
    // For tests that run the splash more than once in a process.
    static void resetTimers();

private:
    void anyKey();
    void startLoading();

    bool mLoaded = false;
    // Set when the change to the menu is posted: a late frame must not post a second one.
    bool             mLeaving    = false;
    bool             mCannotGoOn = false;
    IxoStringEntity* mLoading    = nullptr;
    IxoStringEntity* mPressKey   = nullptr;

    static float cStartDelay;
    static float cKeyWait;
};
