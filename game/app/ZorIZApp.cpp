// ZorIZApp: the game's application: its screens, the two profiles, the selected mode and requests.
#include "game/app/ZorIZApp.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoOS.h"
#include "engine/core/IxoRandom.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZGameArea.h"
#include "game/screens/ZorIZHandlerBG.h"
#include "game/screens/ZorIZHandlerGame.h"
#include "game/screens/ZorIZHandlerGameOver.h"
#include "game/screens/ZorIZHandlerLogin2.h"
#include "game/screens/ZorIZHandlerMenuControls.h"
#include "game/screens/ZorIZHandlerMenuGame.h"
#include "game/screens/ZorIZHandlerMenuMusic.h"
#include "game/screens/ZorIZHandlerMenuSound.h"
#include "game/screens/ZorIZHandlerMenuViewGames.h"
#include "game/screens/ZorIZHandlerNewVersion.h"
#include "game/screens/ZorIZHandlerPaused.h"
#include "game/screens/ZorIZHandlerSplash.h"
#include "game/screens/ZorIZScreenNames.h"

#include <ctime>

ZorIZApp::ZorIZApp() : IxoApp("ZorIZBase.lua", kZorIZAreaWidth, kZorIZAreaHeight)
{
    mOwnProfile   = std::make_unique<ZorIZProfile>(1, this);
    mReplayHolder = std::make_unique<ZorIZProfile>(0, this);
    // Making the profiles' keys seeded the generator with 0.
    ixoSrand(static_cast<uint32_t>(std::time(nullptr)));
}

ZorIZApp::~ZorIZApp()
{
    // The menu's texts are the own profile's name fields: its screens go first.
    deleteHandlers();
    mReplayHolder.reset();
    mOwnProfile.reset();
}

void ZorIZApp::setServiceSettings(const std::string& accessKey, const std::string& siteRoot)
{
    mAccessKey = accessKey;
    mSiteRoot  = siteRoot;
}

std::unique_ptr<IxoFactory> ZorIZApp::createFactory(IxoResourceMgr* manager)
{
    auto factory = std::make_unique<ZorIZFactory>(manager);
    factory->setOwnProfile(mOwnProfile.get());
    return factory;
}

void ZorIZApp::onFrame(float /*dt*/)
{
    // Not cleared: the profile acts only once, when the answer shows the call has ended. A
    // profile's answer may start the next request of its kind, which takes its slot.
    for (const Pending& pending : mPending) {
        const Pending now = pending;
        if (now.type != kZorIZRequestNone && now.profile != nullptr)
            now.profile->onServerAnswer(now.type);
    }
}

void ZorIZApp::registerHandlers()
{
    // Screens that are not part of this build yet are left out: a message naming one is refused
    // by the stack, and the screens that lead to them check before they post. The background and
    // the game screen come first: the others are given them.
    ZorIZScreenContext context = screenContext();
    auto               bg      = std::make_unique<ZorIZHandlerBG>(context);
    context.background         = bg.get();
    auto game                  = std::make_unique<ZorIZHandlerGame>(context);
    context.game               = game.get();
    auto gameOver              = std::make_unique<ZorIZHandlerGameOver>(context);
    game->setGameOverScreen(gameOver.get());
    registerHandler(std::move(bg), zorizScreenName(kZorIZScreenBackground));
    registerHandler(std::make_unique<ZorIZHandlerSplash>(context), zorizScreenName(kZorIZScreenSplash));
    registerHandler(std::move(game), zorizScreenName(kZorIZScreenGame));
    registerHandler(std::make_unique<ZorIZHandlerMenuGame>(context), zorizScreenName(kZorIZScreenMenuGame));
    registerHandler(std::make_unique<ZorIZHandlerMenuMusic>(context), zorizScreenName(kZorIZScreenMenuMusic));
    registerHandler(std::make_unique<ZorIZHandlerMenuSound>(context), zorizScreenName(kZorIZScreenMenuSound));
    registerHandler(std::make_unique<ZorIZHandlerMenuControls>(context),
                    zorizScreenName(kZorIZScreenMenuControls));
    registerHandler(std::make_unique<ZorIZHandlerLogin2>(context), zorizScreenName(kZorIZScreenLogin));
    registerHandler(std::make_unique<ZorIZHandlerPaused>(context), zorizScreenName(kZorIZScreenPaused));
    registerHandler(std::move(gameOver), zorizScreenName(kZorIZScreenGameOver));
    registerHandler(std::make_unique<ZorIZHandlerNewVersion>(context),
                    zorizScreenName(kZorIZScreenNewVersion));
    registerHandler(std::make_unique<ZorIZHandlerMenuViewGames>(context), zorizScreenName(kZorIZScreenWatch));
}

ZorIZScreenContext ZorIZApp::screenContext()
{
    return {static_cast<ZorIZFactory*>(factory()), this, nullptr, nullptr};
}

ZorIZHandlerBG* ZorIZApp::backgroundScreen() const
{
    return dynamic_cast<ZorIZHandlerBG*>(findHandler(zorizScreenName(kZorIZScreenBackground)));
}

ZorIZHandlerGame* ZorIZApp::gameScreen() const
{
    return dynamic_cast<ZorIZHandlerGame*>(findHandler(zorizScreenName(kZorIZScreenGame)));
}

void ZorIZApp::shutdown()
{
    // A run that ended before the splash screen loaded the profile leaves the stored one alone.
    if (mOwnProfile->wasLoadedThisRun())
        mOwnProfile->save();
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_shutdown();
}

int32_t ZorIZApp::slotOf(int32_t type)
{
    switch (type) {
    case kZorIZRequestVersion:
        return kSlotVersion;
    case kZorIZRequestLogin:
        return kSlotLogin;
    case kZorIZRequestUpload:
        return kSlotUpload;
    case kZorIZRequestPersonalBest:
    case kZorIZRequestBestGame:
        return kSlotDownload;
    default:
        return -1;
    }
}

ZorIZProfile* ZorIZApp::pendingProfile(int32_t type) const
{
    const int32_t slot = slotOf(type);
    return slot >= 0 && mPending[slot].type == type ? mPending[slot].profile : nullptr;
}

void ZorIZApp::setPendingRequest(ZorIZProfile* profile, int32_t type)
{
    const int32_t slot = slotOf(type);
    if (slot < 0)
        return;
    // Only a request that answers into the same record replaces one: stopping only logs, the
    // earlier call runs on, and the platform answers the latest of its kind. Requests of other
    // kinds keep their answers.
    if (mPending[slot].type != kZorIZRequestNone && IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_vektServerStopCall();
    mPending[slot] = Pending{profile, type};
    mLatestType    = type;
}
