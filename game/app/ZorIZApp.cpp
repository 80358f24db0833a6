// ZorIZApp: the game's application: its screens, the two profiles, the selected mode and requests.
#include "game/app/ZorIZApp.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoOS.h"
#include "engine/core/IxoRandom.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfile.h"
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

#include <ctime>

ZorIZApp* ZorIZApp::cInstance = nullptr;

const char* const ZorIZApp::kScreenNames[kScreenCount] = {
    "ZorIZHandlerBG",        "ZorIZHandlerSplash",    "ZorIZHandlerGame",         "ZorIZHandlerMenuGame",
    "ZorIZHandlerMenuMusic", "ZorIZHandlerMenuSound", "ZorIZHandlerMenuControls", "ZorIZHandlerLogin2",
    "ZorIZHandlerPaused",    "ZorIZHandlerGameOver",  "ZorIZHandlerNewVersion",   "ZorIZHandlerMenuViewGames",
};

ZorIZApp::ZorIZApp() : IxoApp("ZorIZBase.lua", kWidth, kHeight)
{
    IxoDebug_assert(cInstance == nullptr, "ZorIZApp: cInstance == 0");
    cInstance     = this;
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
    if (cInstance == this)
        cInstance = nullptr;
}

void ZorIZApp::setServiceSettings(const std::string& accessKey, const std::string& siteRoot)
{
    mAccessKey = accessKey;
    mSiteRoot  = siteRoot;
}

IxoFactory* ZorIZApp::createFactory(IxoResourceMgr* manager)
{
    ZorIZFactory* factory = new ZorIZFactory(manager);
    factory->setOwnProfile(mOwnProfile.get());
    return factory;
}

void ZorIZApp::onFrame(float /*dt*/)
{
    // Not cleared: the profile acts only once, when the answer shows the call has ended.
    if (mPendingType != kZorIZRequestNone && mPendingProfile != nullptr)
        mPendingProfile->onServerAnswer(mPendingType);
}

void ZorIZApp::registerHandlers()
{
    // Screens that are not part of this build yet are left out: a message naming one is refused
    // by the stack, and the screens that lead to them check before they post.
    ZorIZFactory* game = static_cast<ZorIZFactory*>(factory());
    registerHandler(new ZorIZHandlerBG(game), kScreenNames[0]);
    registerHandler(new ZorIZHandlerSplash(game), kScreenNames[1]);
    registerHandler(new ZorIZHandlerGame(game), kScreenNames[2]);
    registerHandler(new ZorIZHandlerMenuGame(game), kScreenNames[3]);
    registerHandler(new ZorIZHandlerMenuMusic(game), kScreenNames[4]);
    registerHandler(new ZorIZHandlerMenuSound(game), kScreenNames[5]);
    registerHandler(new ZorIZHandlerMenuControls(game), kScreenNames[6]);
    registerHandler(new ZorIZHandlerLogin2(game), kScreenNames[7]);
    registerHandler(new ZorIZHandlerPaused(game), kScreenNames[8]);
    registerHandler(new ZorIZHandlerGameOver(game), kScreenNames[9]);
    registerHandler(new ZorIZHandlerNewVersion(game), kScreenNames[10]);
    registerHandler(new ZorIZHandlerMenuViewGames(game), kScreenNames[11]);
}

void ZorIZApp::shutdown()
{
    // A run that ended before the splash screen loaded the profile leaves the stored one alone.
    if (mOwnProfile->wasLoadedThisRun())
        mOwnProfile->save();
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_shutdown();
}

void ZorIZApp::setPendingRequest(ZorIZProfile* profile, int32_t type)
{
    // Stopping only logs: the earlier call runs on, but its answer is no longer handed over.
    if (mPendingType != kZorIZRequestNone && IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_vektServerStopCall();
    mPendingProfile = profile;
    mPendingType    = type;
}
