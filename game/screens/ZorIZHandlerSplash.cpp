// ZorIZHandlerSplash: the first screen: the logo while the game loads, then "PRESS ANY KEY".
#include "game/screens/ZorIZHandlerSplash.h"

#include "engine/core/IxoApp.h"
#include "engine/core/IxoOS.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoAnimation.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerBG.h"
#include "game/views/ZorIZTypeNames.h"

#include <string>

// Both counts belong to the class, not to an object: a second splash in the same process goes on
// from where the first left them until resetTimers puts them back.
float ZorIZHandlerSplash::cStartDelay = ZorIZHandlerSplash::kStartDelay;
float ZorIZHandlerSplash::cKeyWait    = ZorIZHandlerSplash::kKeyWait;

namespace {

// The alpha of an entity's own colour, for a tween.
float* alphaOf(IxoRenderState* state)
{
    // Null when the state has no colour of its own; the callers then leave the tween out and the
    // entity keeps a steady alpha. The tween writes through this pointer, so the state must live
    // as long as the tween.
    auto* tinted = dynamic_cast<IxoTextureState*>(state);
    return tinted != nullptr ? &tinted->mA : nullptr;
}

} // namespace

ZorIZHandlerSplash::ZorIZHandlerSplash(const ZorIZScreenContext& context)
    : ZorIZHandlerBase(context, false, false)
{
}

void ZorIZHandlerSplash::resetTimers()
{
    cStartDelay = kStartDelay;
    cKeyWait    = kKeyWait;
}

void ZorIZHandlerSplash::buildScene()
{
    IxoEntity* box = makeSceneContent();

    IxoQuadEntity* logo =
        attach("bigLogo2", box, factory()->makeImage(kLogoImage, kZorIZPlain, {0.0f, 0.0f}));
    if (float* alpha = alphaOf(logo->renderState()))
        logo->addTween(alpha, 1.0f, 0.0f, 1.0f)->start();

    mLoading =
        attach("loading", box,
               factory()->makeLabel("LOADING ...", kFont, kZorIZPlain,
                                    {238.0f, 40.0f, IxoEntity::kAnchorCentre, IxoEntity::kAnchorMiddle}, -2));
    if (float* alpha = alphaOf(mLoading->font()))
        mLoading->addTween(alpha, 1.0f, 0.3f, 1.0f)->startLooping();

    mPressKey =
        attach("presskey", box,
               factory()->makeLabel("PRESS ANY KEY", kFont, kZorIZPlain,
                                    {238.0f, 40.0f, IxoEntity::kAnchorCentre, IxoEntity::kAnchorMiddle}, -2));
    // Both labels share one place, so one of them has to be hidden; update swaps them when loading
    // is done.
    mPressKey->setVisible(false, true);
    addSceneView();
}

void ZorIZHandlerSplash::onActivate()
{
    if (backgroundScreen() != nullptr)
        backgroundScreen()->showBackground(false);
    // Input stays off while loading; update turns it on once mLoaded is set.
    disableInput();
}

// A call does one piece of work and returns, so a frame can be drawn between the stages. With dt
// 0.25 the delay of 1.0 runs out in the fourth call, which also runs startLoading; the first
// loadStep comes in the fifth.
void ZorIZHandlerSplash::update(float dt)
{
    if (mCannotGoOn)
        return;
    if (mLoaded) {
        enableInput();
        // Once the wait has run out it stays at or below zero, so later frames try command(0)
        // again. That is how the splash leaves on its own if the menu was not found at first.
        // After the change is posted, mLeaving makes further tries do nothing.
        cKeyWait -= dt;
        if (cKeyWait <= 0.0f) {
            disableInput();
            command(0);
        }
        return;
    }
    if (cStartDelay > 0.0f) {
        cStartDelay -= dt;
        // Tested inside the branch that counts down, so startLoading runs in the one frame in
        // which the delay crosses zero.
        if (cStartDelay <= 0.0f)
            startLoading();
        return;
    }
    mLoaded = factory()->loadStep();
    if (!mLoaded)
        return;
    // mLoaded is already true here. That is why update and command test mCannotGoOn as well:
    // without it the next frame would turn input on and count down to the menu.
    if (const char* missing = factory()->missingEssentialImage()) {
        // Without its fonts or buttons the game shows a window nobody can read or leave: it says
        // why and ends instead. The splash stays as it is until then.
        mCannotGoOn = true;
        disableInput();
        if (IxoOS::cInstance != nullptr)
            IxoOS::cInstance->IxoOSApp_reportProblem(
                (std::string("The game's fonts or buttons cannot be read (") + missing +
                 " in the folder rsrc/GFX is missing or damaged).\nPlease install the game again.")
                    .c_str(),
                true);
        return;
    }
    IxoApp* app = IxoApp::cInstance;
    // Built after the last loading step and while the loading label is still up, so the wait falls
    // here and not on the change of screen.
    for (const char* name : {kMenuScreen, kGameScreen}) {
        if (IxoHandler* screen = app != nullptr ? app->findHandler(name) : nullptr)
            screen->buildSceneOnce();
    }
    mLoading->setVisible(false, true);
    mPressKey->setVisible(true, true);
}

void ZorIZHandlerSplash::startLoading()
{
    // The profile is loaded before the sound is set up, because the volume below is read from it.
    // It is loaded even when there is no platform to play the sound.
    ZorIZProfile* profile = ownProfile();
    if (profile != nullptr)
        profile->load(false);
    IxoOS* os = IxoOS::cInstance;
    if (os == nullptr)
        return;
    os->IxoOSApp_audioLoadSound(ZorIZFactory::kSplashSound, kSplashSoundFile);
    const int32_t step =
        profile != nullptr ? profile->block().effectsVolume : ZorIZProfile::kDefaultVolumeStep;
    // Turns the step 0..9 into a volume 0..1: step 9 gives 1.0, step 3 gives about 0.33. It is set
    // before the sound starts, so the first note already has the player's volume.
    os->IxoOSApp_audioSetSoundVolume(static_cast<float>(step) / 9.0f);
    os->IxoOSApp_audioPlaySound(ZorIZFactory::kSplashSound);
}

void ZorIZHandlerSplash::keyDown(int32_t)
{
    anyKey();
}

void ZorIZHandlerSplash::pointerDown(int32_t)
{
    anyKey();
}

void ZorIZHandlerSplash::anyKey()
{
    command(0);
}

bool ZorIZHandlerSplash::command(int32_t id)
{
    if (id != 0 || !mLoaded || mLeaving || mCannotGoOn)
        return true;
    // Until the menu is part of the program the splash stays, waiting, instead of posting a change
    // the stack would refuse.
    IxoApp* app = IxoApp::cInstance;
    if (app == nullptr || app->findHandler(kMenuScreen) == nullptr)
        return true;
    // Set after the menu has been found, so a try that came too early can be repeated.
    mLeaving = true;
    disableInput();
    if (backgroundScreen() != nullptr)
        backgroundScreen()->showBackground(true);
    app->postScreenMessage(kIxoMsgSwapHandler, kMenuScreen);
    return true;
}

void ZorIZHandlerSplash::onExit()
{
    if (ownProfile() != nullptr)
        ownProfile()->uploadPendingRecords();
}
