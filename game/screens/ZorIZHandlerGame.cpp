// ZorIZHandlerGame: the screen on which a game is played or a recorded game is watched.
#include "game/screens/ZorIZHandlerGame.h"

#include "engine/core/IxoApp.h"
#include "engine/core/IxoDebug.h"
#include "engine/core/IxoKeys.h"
#include "engine/core/IxoOS.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoAnimation.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoNumberEntity.h"
#include "engine/scene/IxoTimeBarEntity.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerBG.h"
#include "game/screens/ZorIZHandlerGameOver.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameMode.h"
#include "game/session/ZorIZGameSession.h"
#include "game/views/ZorIZGameHud.h"
#include "game/views/ZorIZTypeNames.h"
#include "rules/input/KorPloInputSource.h"

#include <chrono>
#include <ctime>
#include <string>

namespace {

// The instant the program started, for the seed's millisecond clock.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

uint32_t millisecondsSinceStart()
{
    const auto elapsed = std::chrono::steady_clock::now() - kProgramStart;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

IxoOS* os()
{
    return IxoOS::cInstance;
}

// The input bits the rules engine's player polls, as the recordings store them.
using Input = KorPloInputSource;

bool isAnyOf(int32_t key, std::initializer_list<int32_t> keys)
{
    for (int32_t k : keys)
        if (key == k)
            return true;
    return false;
}

} // namespace

ZorIZHandlerGame::ZorIZHandlerGame(const ZorIZScreenContext& context)
    : ZorIZHandlerBase(context, false, false)
{
}

ZorIZHandlerGame::~ZorIZHandlerGame()
{
    // The display outlives this class's members (the views go with the base): it must not be left
    // with the session.
    if (mHud != nullptr)
        mHud->bindSession(nullptr, 0);
    if (mSession != nullptr)
        mSession->setHud(nullptr);
    mSession.reset();
}

uint32_t ZorIZHandlerGame::makeSeed(uint32_t c, uint32_t t)
{
    return ((((c << 12) | c) << 7) | (c == 0 ? 1u : 0u)) ^ t;
}

bool ZorIZHandlerGame::ownProfileInPlay() const
{
    return mProfile != nullptr && mProfile->isOwn();
}

bool ZorIZHandlerGame::replaying() const
{
    return mSession != nullptr && mSession->playback() != nullptr;
}

void ZorIZHandlerGame::setPaused(bool paused)
{
    mPaused = paused;
    if (mSession != nullptr)
        mSession->setPaused(paused);
}

// Covered, the display hides its info panel (the pieces, the hold box's solid view, the banners
// and the player's name); its labels, numbers, bar and next preview stay under the panel's veil.
void ZorIZHandlerGame::setCovered(bool covered)
{
    if (mHud != nullptr)
        mHud->setHidden(covered);
}

void ZorIZHandlerGame::buildScene()
{
    IxoEntity* content = makeSceneContent();
    attach("logo", content,
           factory()->makeImage(kLogoImage, kZorIZPlain,
                                {62.0f, 50.0f, IxoEntity::kAnchorCentre, IxoEntity::kAnchorMiddle}));
    mHud = attach("game", content, std::make_unique<ZorIZGameHud>(factory()));
    // The count-down's frames are drawn so that at (205, 220) they sit in the playfield's middle.
    mCountdownEntity = attach("countdown", content,
                              factory()->makeFrameAnimation({kCountdownImage, kCountdownStrip, 1.0f},
                                                            kZorIZPlain, {205.0f, 220.0f}));
    mCountdownFade   = mCountdownEntity->addTween(&mCountdownEntity->textureState()->mA, 1.0f, 0.0f, 1.0f);
    mCountdownEntity->setVisible(false, false);
    addSceneView();
}

void ZorIZHandlerGame::onActivate()
{
    // A game left from the pause or game-over screen stayed covered: a new one runs and shows.
    mLeaving  = false;
    mUpdating = true;
    setCovered(false);
    const int32_t mode = mProfile != nullptr ? mProfile->currentMode() : -1;
    if (mHud != nullptr)
        mHud->bindSession(nullptr, 0);
    mSession.reset();
    if (mProfile != nullptr)
        mSession = factory()->createGame(mode, this, mProfile);
    if (mSession != nullptr && !mSession->usable()) {
        // The mode's rule file could not be read: the player is told why nothing starts (and
        // hears no start sound), and is back at the menu, where the other modes still play.
        if (os() != nullptr)
            os()->IxoOSApp_reportProblem((std::string("The rules of this game mode cannot be read (") +
                                          zorizRuleSetName(mode) +
                                          " in the folder rsrc/QPF is missing or damaged).\n"
                                          "Please choose another mode, or install the game again.")
                                             .c_str(),
                                         false);
    } else if (mSession != nullptr) {
        startGame(false);
    }
    // A record of no known mode, or one its session refuses, has nothing to play: back to the menu.
    if (mSession == nullptr || !mSession->running())
        postChange(kIxoMsgSwapHandler, kMenuScreen);
}

void ZorIZHandlerGame::startGame(bool replay)
{
    if (mSession == nullptr)
        return;
    if (IxoOS* platform = os()) {
        platform->IxoOSApp_audioStopMusic();
        platform->IxoOSApp_audioPlaySound(kStartSound);
    }
    const uint32_t seed = makeSeed(millisecondsSinceStart(), static_cast<uint32_t>(std::time(nullptr)));
    mReplaySpeed        = 1.0f;
    forgetHeldKeys(); // a new game starts with no keys held
    if (ownProfileInPlay()) {
        if (replay)
            mSession->replayLast(seed);
        else
            mSession->startGame(seed, seed, 0, false); // always level 0: a replay starts there
    } else if (mProfile != nullptr && mProfile->watchedRecord() != nullptr) {
        mSession->loadRecord(mProfile->watchedRecord(), KorPloReplay::kDataBytes, seed);
    }
    const int32_t mode = host() != nullptr ? selectedMode() : mSession->mode();
    if (mHud != nullptr)
        mHud->bindSession(mSession.get(), mode);
    setPaused(false);
    sendAppEvent(ZorIZGameSession::kEventLevelColour);
    mCountdown = kCountdown;
    if (mCountdownEntity != nullptr) {
        if (IxoObjectListNode* frames = mCountdownEntity->animations().first())
            static_cast<IxoAnimation*>(frames->mEntry.object)->start();
        mCountdownFade->startLooping();
    }
    if (mHud != nullptr) {
        // Stopping writes every animation's end value: each effect is back at rest.
        mHud->startAnimationsRecursive();
        mHud->stopAnimationsRecursive();
    }
}

void ZorIZHandlerGame::restart()
{
    startGame(replaying());
}

void ZorIZHandlerGame::update(float dt)
{
    if (mSession == nullptr)
        return;
    if (mCountdown > 0.0f) {
        mCountdownEntity->setVisible(true, false);
        mCountdown -= dt;
        if (mCountdown <= 0.0f) {
            mCountdownEntity->setVisible(false, false);
            ZorIZProfile* own = ownProfile();
            if (os() != nullptr && own != nullptr)
                os()->IxoOSApp_audioPlayMusic(own->block().track);
        }
        return;
    }
    if (!mPaused)
        mSession->step(replaying() ? dt * mReplaySpeed : dt);
}

uint8_t ZorIZHandlerGame::keyToInput(int32_t key) const
{
    ZorIZProfile* own    = ownProfile();
    const bool    ready  = mCountdown <= 0.0f;
    const bool    master = mSession != nullptr && mSession->mode() == kZorIZModeMaster;
    if (own != nullptr) {
        const int32_t* keys = own->block().keys;
        if (key == keys[kZorIZKeyMoveLeft])
            return Input::kMoveLeft;
        if (key == keys[kZorIZKeyMoveRight])
            return Input::kMoveRight;
        if (key == keys[kZorIZKeyRotateLeft] && ready)
            return Input::kRotateLeft;
        if (key == keys[kZorIZKeyRotateRight] && ready)
            return Input::kRotateRight;
        if (key == keys[kZorIZKeyHardDrop] && ready)
            return Input::kHardDrop;
        if (key == keys[kZorIZKeySoftDrop])
            return master ? 0 : Input::kSoftDrop;
        if (key == keys[kZorIZKeyHold] && ready)
            return Input::kHold;
    }
    if (ready && isAnyOf(key, {ixoKeyUpper('C'), ixoKeyLower('c'), kIxoKeyPad0, kIxoKeyShift}))
        return Input::kHold;
    if (ready && isAnyOf(key, {ixoKeyUpper('X'), ixoKeyLower('x'), kIxoKeyPad0 + 1, kIxoKeyPad0 + 5,
                               kIxoKeyPad0 + 9, kIxoKeyUp}))
        return Input::kRotateRight;
    if (ready &&
        isAnyOf(key, {ixoKeyUpper('Z'), ixoKeyLower('z'), kIxoKeyPad0 + 3, kIxoKeyPad0 + 7, kIxoKeyCtrl}))
        return Input::kRotateLeft;
    if (!master && isAnyOf(key, {kIxoKeyPad0 + 2, kIxoKeyDown}))
        return Input::kSoftDrop;
    if (isAnyOf(key, {kIxoKeyPad0 + 4, kIxoKeyLeft}))
        return Input::kMoveLeft;
    if (isAnyOf(key, {kIxoKeyPad0 + 6, kIxoKeyRight}))
        return Input::kMoveRight;
    if (!master && ready && isAnyOf(key, {kIxoKeyPad0 + 8, kIxoKeySpace}))
        return Input::kHardDrop;
    return 0;
}

void ZorIZHandlerGame::keyDown(int32_t key)
{
    if (mSession == nullptr)
        return;
    ZorIZProfile* own = ownProfile();
    if (own != nullptr && key == own->block().keys[kZorIZKeyPause]) {
        setPaused(!mPaused);
        if (mPaused)
            postChange(kIxoMsgPushHandler, kPausedScreen);
        return;
    }
    if (!mPaused && !replaying() && ownProfileInPlay()) {
        const uint8_t bits = keyToInput(key);
        if (key >= 0 && key < kKeySlots)
            mHeldBits[size_t(key)] = bits;
        mSession->keyDown(bits);
    }
}

void ZorIZHandlerGame::keyUp(int32_t key)
{
    // A key lets go of what it set when it went down: its bits now may differ (the count-down
    // has ended since, and a binding that waited for it now acts).
    if (mSession == nullptr || replaying() || key < 0 || key >= kKeySlots)
        return;
    const uint8_t bits     = mHeldBits[size_t(key)];
    mHeldBits[size_t(key)] = 0;
    mSession->keyUp(bits);
}

void ZorIZHandlerGame::forgetHeldKeys()
{
    mHeldBits.fill(0);
}

void ZorIZHandlerGame::onCovered()
{
    mUpdating = false;
    setPaused(true);
    ZorIZProfile* own = ownProfile();
    mRememberedTrack  = own != nullptr ? own->block().track : 0;
    mMusicReleased    = false;
    if (os() != nullptr)
        os()->IxoOSApp_audioPauseMusic();
    setCovered(true);
    if (mResultPending)
        handOverResult();
}

void ZorIZHandlerGame::handOverResult()
{
    mResultPending    = false;
    ZorIZProfile* own = ownProfile();
    if (mSession != nullptr && !replaying() && own != nullptr) {
        own->storeGame(*mSession);
        own->uploadPendingRecords();
    }
    if (mGameOverScreen != nullptr)
        mGameOverScreen->setResult(mSession.get());
}

void ZorIZHandlerGame::onRevealed()
{
    // On the way from an ended game to the menu, and over a finished game, the screen stays
    // paused and silent: a step now could end the game behind the menu.
    if (mLeaving || mSession == nullptr || mSession->over())
        return;
    ZorIZProfile* own = ownProfile();
    if (mCountdown <= 0.0f && os() != nullptr && own != nullptr) {
        if (own->block().track != mRememberedTrack || mMusicReleased)
            os()->IxoOSApp_audioPlayMusic(own->block().track);
        else
            os()->IxoOSApp_audioResumeMusic();
    }
    mMusicReleased = false;
    setPaused(false);
    if (!replaying())
        mSession->clearInput();
    forgetHeldKeys();
    setCovered(false);
    mUpdating = true;
}

void ZorIZHandlerGame::onExit()
{
    setPaused(true);
    if (os() != nullptr)
        os()->IxoOSApp_audioStopMusic();
}

void ZorIZHandlerGame::onFocusLost()
{
    if (mPaused)
        return;
    if (!isRegistered(kPausedScreen)) {
        setPaused(true); // the pause key goes on again
        return;
    }
    onCovered();
    postChange(kIxoMsgPushHandler, kPausedScreen);
}

void ZorIZHandlerGame::onAppEvent(int32_t eventId)
{
    if (eventId == ZorIZGameSession::kEventLevelColour && mSession != nullptr &&
        backgroundScreen() != nullptr) {
        const KorPloColour colour = mSession->levelColour();
        backgroundScreen()->setBackgroundColour(colour.r, colour.g, colour.b);
    } else if (eventId == ZorIZGameSession::kEventGameOver) {
        // Screens that are not part of the build are not registered: a push of one is left out.
        mResultPending = postChange(kIxoMsgPushHandler, kGameOverScreen);
    }
}
