// ZorIZGameHud: the in-game heads-up display: playfield, pieces, effects, texts, numbers and clock.
#include "game/views/ZorIZGameHud.h"

#include "engine/core/IxoShared.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoNumberEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "engine/scene/IxoTimeBarEntity.h"
#include "engine/scene/IxoTween.h"
#include "game/factory/ZorIZFactory.h"
#include "game/profile/ZorIZProfile.h"
#include "game/session/ZorIZGameMode.h"
#include "game/session/ZorIZGameSession.h"
#include "game/views/KorPloFXLineClear.h"
#include "game/views/KorPloFXPlomirinoEcho.h"
#include "game/views/KorPloFXTrail.h"
#include "game/views/KorPloPieceEntity.h"
#include "game/views/KorPloPlayfieldEntity.h"
#include "game/views/ZorIZSpinnerEntity.h"
#include "game/views/ZorIZTypeNames.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayfield.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Resources of the display.
constexpr int32_t kMinoTexture         = 1016;
constexpr int32_t kLockedMinoTexture   = 1018;
constexpr int32_t kLockingTexture      = 1020;
constexpr int32_t kFlashTexture        = 1022;
constexpr int32_t kTranslucentTexture  = 1024;
constexpr int32_t kMatrixTexture       = 1028;
constexpr int32_t kDigitsFont          = 1040;
constexpr int32_t kLabelFont           = 1042;
constexpr int32_t kMessageFont         = 1044;
constexpr int32_t kTimeFrameTexture    = 1046;
constexpr int32_t kTimeBarTexture      = 1048;
constexpr int32_t kBurstTexture        = 1050;
constexpr int32_t kSpinTexture         = 1052;
constexpr int32_t kFirstEchoTexture    = 1054;
constexpr int32_t kRewardTexture       = 1184;
constexpr int32_t kFirstGhostTexture   = 1186;
constexpr int32_t kFirstOutlineTexture = 1200;

constexpr int32_t kLeft   = IxoEntity::kAnchorLeft;
constexpr int32_t kCentre = IxoEntity::kAnchorCentre;
constexpr int32_t kRight  = IxoEntity::kAnchorRight;
constexpr int32_t kBottom = IxoEntity::kAnchorBottom;
constexpr int32_t kMiddle = IxoEntity::kAnchorMiddle;
constexpr int32_t kAlpha  = IxoRenderState::kBlendAlpha;
constexpr int32_t kAdd    = IxoRenderState::kBlendAdd;

const char* const kModeTitles[] = {"MARATHON", "CHALLENGE", "SPRINT", "MASTER"};

// A state of one texture (or seven, every second id from the first), handed over to its holder.
IxoTextureState* textureState(ZorIZFactory* factory, int32_t firstId, int32_t count, const ZorIZLook& look)
{
    auto* state = new IxoTextureState(look.r, look.g, look.b, look.a, look.blend);
    for (int32_t k = 0; k < count; ++k)
        state->addTexture(factory->texture(firstId + 2 * k));
    state->dropInitialRef();
    return state;
}

// A text object with room to change, handed over to the label that holds it (a label made from
// an empty text would have none).
constexpr int32_t kNameCapacity = 64;
IxoString*        newText(const char* text, int32_t capacity)
{
    auto* string = new IxoString(text, capacity);
    string->dropInitialRef();
    return string;
}

void startTweens(IxoEntity* entity)
{
    if (entity != nullptr)
        entity->startAnimations();
}

} // namespace

ZorIZGameHud::ZorIZGameHud(ZorIZFactory* factory, ZorIZGameSession* session) : mFactory(factory)
{
    IxoShared::adopt(new IxoString("SPECIAL", kTextCapacity), &mBannerText);
    IxoShared::adopt(new IxoString("GAIN", kTextCapacity), &mGainText);
    build();
    if (session != nullptr)
        bindSession(session, session->mode());
}

ZorIZGameHud::~ZorIZGameHud()
{

    // The children go first (with their references to the texts), then the display's own.
    while (IxoSceneNode* last = mNode.lastChild())
        delete last->mOwner;
    IxoShared::letGo(&mGainText);
    IxoShared::letGo(&mBannerText);
}

const char* ZorIZGameHud::bannerText() const
{
    return mBannerText->getText();
}

const char* ZorIZGameHud::gainText() const
{
    return mGainText->getText();
}

void ZorIZGameHud::build()
{
    buildTopLevel();
    buildNextPreview();
    buildTexts();
    buildInfoPanel();
    mRecordedOnLabel = addChild(
        mFactory->makeLabel("RECORDED ON:", kLabelFont, kZorIZPlain, {414, 155, kCentre, kBottom}, -1));
    mRecordDate = addChild(mFactory->makeLabel(newText("07/31/2007", kNameCapacity), kLabelFont, kZorIZPlain,
                                               {414, 140, kCentre, kBottom}, -1));
}

void ZorIZGameHud::buildTopLevel()
{
    mBackdrop         = addChild(mFactory->makeFrame({0, 0, 0, 0.8f, kAlpha}, {128, 20}, 220, 440));
    mMatrix           = addChild(mFactory->makeImage(kMatrixTexture, {1, 1, 1, 0.4f, kAdd}, {0, 0}));
    auto* matrixState = static_cast<IxoTextureState*>(mMatrix->renderState());
    mMatrix->addTween(&matrixState->mA, 0.5f, 0.7f, 0.4f);
    mNextSpinner = addChild(std::make_unique<ZorIZSpinnerEntity>(mFactory->texture(kSpinTexture)));
    zorizPlace(*mNextSpinner, {415, 416});
}

// Positions 2, 1, 0, each an outline view then a solid view; every view has its own state so
// the growing last view fades only itself.
void ZorIZGameHud::buildNextPreview()
{
    mNextPreview = addChild(std::make_unique<IxoEntity>());
    zorizPlace(*mNextPreview, {415, 416});
    int32_t n = 0;
    for (int32_t position = kNextViews - 1; position >= 0; --position) {
        const float      step    = kNextStep * float(position);
        IxoTextureState* outline = textureState(mFactory, kFirstOutlineTexture, 7, {1, 1, 1, 0.5f, kAlpha});
        mNextViews[n++]          = mNextPreview->addChild(std::make_unique<KorPloNextEntity>(
            position, kNextViews, step, kNextStep, KorPloPieceLook{kCell, outline, false, -3}));
        IxoTextureState* solid   = textureState(mFactory, kMinoTexture, 1, kZorIZPlain);
        mNextViews[n++]          = mNextPreview->addChild(std::make_unique<KorPloNextEntity>(
            position, kNextViews, step, kNextStep, KorPloPieceLook{kCell, solid, true, 0}));
    }
    mHoldSpinner = addChild(std::make_unique<ZorIZSpinnerEntity>(mFactory->texture(kSpinTexture)));
    zorizPlace(*mHoldSpinner, {61, 416});
    mHoldOutline = addChild(std::make_unique<KorPloHoldEntity>(KorPloPieceLook{
        kCell, textureState(mFactory, kFirstOutlineTexture, 7, {1, 1, 1, 0.5f, kAlpha}), false, -3}));
    zorizPlace(*mHoldOutline, {61, 416});
}

void ZorIZGameHud::buildTexts()
{
    mModeTitle =
        addChild(mFactory->makeLabel("GAME MODE", kLabelFont, kZorIZPlain, {416, 480, kCentre, kBottom}, -1));
    mScore = addChild(mFactory->makeNumber(&mNoValue, kDigitsFont, kZorIZPlain, {352, 466, kRight, kBottom}));
    mGameTimerLabel =
        addChild(mFactory->makeLabel("GAME TIMER", kLabelFont, kZorIZPlain, {62, 320, kCentre, kBottom}, -1));
    IxoTextureState* digits = textureState(mFactory, kDigitsFont, 1, kZorIZPlain);
    mClock =
        addChild(std::make_unique<IxoClockEntity>(IxoClockDesc{&mNoSeconds, digits, 0.0f, -1.0f, false}));
    zorizPlace(*mClock, {98, 290, kRight, kBottom});
    mLevelTimerLabel = addChild(
        mFactory->makeLabel("LEVEL TIMER", kLabelFont, kZorIZPlain, {62, 270, kCentre, kBottom}, -1));
    const IxoTimeBarDesc bar{
        120, mFactory->texture(kTimeFrameTexture), mFactory->texture(kTimeBarTexture), 1, 1, 60, 20};
    mLevelBar = addChild(std::make_unique<IxoTimeBarEntity>(&mNoValue, bar));
    zorizPlace(*mLevelBar, {11, 255});
    mLevelLabel =
        addChild(mFactory->makeLabel("LEVEL", kLabelFont, kZorIZPlain, {34, 230, kCentre, kBottom}, -1));
    mLevel = addChild(mFactory->makeNumber(&mNoValue, kDigitsFont, kZorIZPlain, {34, 200, kCentre, kBottom}));
    mGoalLabel =
        addChild(mFactory->makeLabel("GOAL", kLabelFont, kZorIZPlain, {94, 230, kCentre, kBottom}, -1));
    mGoal = addChild(mFactory->makeNumber(&mNoValue, kDigitsFont, kZorIZPlain, {94, 200, kCentre, kBottom}));
    static const char* const kStatNames[5] = {"PLOMIRES :", "T-SPINS :", "COMBOS :", "QPM :", "LPM :"};
    for (int32_t i = 0; i < 5; ++i) {
        const float y = float(86 - 17 * i);
        addChild(mFactory->makeLabel(kStatNames[i], kLabelFont, kZorIZPlain, {434, y, kRight, kBottom}, -1));
        mStats[i] =
            addChild(mFactory->makeNumber(&mNoValue, kLabelFont, kZorIZPlain, {468, y, kRight, kBottom}));
    }
}

void ZorIZGameHud::buildInfoPanel()
{
    mInfoPanel  = addChild(std::make_unique<IxoEntity>());
    mPlayerName = mInfoPanel->addChild(mFactory->makeLabel(newText("", kNameCapacity), kLabelFont,
                                                           kZorIZPlain, {62, 480, kCentre, kBottom}, -1));
    buildPlayfield();

    mHoldTrail = mInfoPanel->addChild(std::make_unique<KorPloFXHoldTrail>(kCell, -67.0f, 396.0f));
    zorizPlace(*mHoldTrail, {61, 416});
    mHoldSolid = mInfoPanel->addChild(std::make_unique<KorPloHoldEntity>(
        KorPloPieceLook{kCell, textureState(mFactory, kMinoTexture, 1, kZorIZPlain), true, 0}));
    zorizPlace(*mHoldSolid, {61, 416});

    IxoTexture* echoes[KorPloFXPlomirinoEcho::kTypes];
    for (int32_t t = 0; t < KorPloFXPlomirinoEcho::kTypes; ++t)
        echoes[t] = mFactory->texture(kFirstEchoTexture + 2 * t);
    mHoldEcho = mInfoPanel->addChild(std::make_unique<KorPloFXHoldEcho>(0.4f, echoes));
    zorizPlace(*mHoldEcho, {61, 416, kCentre, kMiddle});
    mHoldEcho->addTween(&mHoldEcho->mTransform.mScale[0], 0.4f, 0.1f, 1.0f);
    mHoldEcho->addTween(&mHoldEcho->mTransform.mScale[1], 0.4f, 0.1f, 1.0f);
    mNextEcho = mInfoPanel->addChild(std::make_unique<KorPloFXNextEcho>(0.4f, echoes));
    zorizPlace(*mNextEcho, {415, 416, kCentre, kMiddle});
    mNextEcho->addTween(&mNextEcho->mTransform.mScale[0], 0.4f, 0.5f, 0.4f);
    mNextEcho->addTween(&mNextEcho->mTransform.mScale[1], 0.4f, 0.5f, 0.4f);

    mRewardBurst = mInfoPanel->addChild(
        mFactory->makeFadingAnimation({kRewardTexture, 0.7f, 3}, kZorIZAdditive, {62, 140}));
    zorizPlace(*mRewardBurst, {62, 140, kCentre, kMiddle});
    mRewardBurst->addTween(&mRewardBurst->mTransform.mScale[0], 0.7f, 0.3f, 1.5f);
    mRewardBurst->addTween(&mRewardBurst->mTransform.mScale[1], 0.7f, 0.3f, 1.5f);
    mClearBurst = mInfoPanel->addChild(
        mFactory->makeFadingAnimation({kBurstTexture, 0.6f, 3}, {1, 1, 1, 0.7f, kAdd}, {62, 140}));
    zorizPlace(*mClearBurst, {62, 140, kCentre, kMiddle});
    mClearBurst->addTween(&mClearBurst->mTransform.mScale[0], 0.6f, 0.1f, 1.0f);
    mClearBurst->addTween(&mClearBurst->mTransform.mScale[1], 0.6f, 0.1f, 1.0f);
    mClearBurst->addTween(&mClearBurst->mTransform.mRotation[2], 0.6f, 0.0f, -360.0f);

    mBanner = mInfoPanel->addChild(
        mFactory->makeLabel(mBannerText, kDigitsFont, kZorIZPlain, {8, 140, kLeft, kMiddle}, -1));
    mBanner->addTween(&mBanner->font()->mA, 1.5f, 0.8f, 0.0f);
    mBanner->addTween(&mBanner->mTransform.mTranslation[1], 1.5f, 140.0f, 160.0f);
    mBanner->addTween(&mBanner->mTransform.mScale[0], 1.5f, 0.7f, 1.0f);
    mBanner->addTween(&mBanner->mTransform.mScale[1], 1.5f, 0.7f, 1.0f);

    mLevelUpBurst = mInfoPanel->addChild(
        mFactory->makeFadingAnimation({kBurstTexture, 0.7f, 3}, {1, 1, 1, 0.7f, kAdd}, {34, 214}));
    zorizPlace(*mLevelUpBurst, {34, 214, kCentre, kMiddle});
    mLevelUpBurst->addTween(&mLevelUpBurst->mTransform.mScale[0], 0.7f, 0.1f, 1.0f);
    mLevelUpBurst->addTween(&mLevelUpBurst->mTransform.mScale[1], 0.7f, 0.1f, 1.0f);
    mLevelUpBurst->addTween(&mLevelUpBurst->mTransform.mRotation[2], 0.7f, 0.0f, 360.0f);
    mLevelUpText = mInfoPanel->addChild(mFactory->makeLabel(
        "LEVEL UP!", kMessageFont, {1, 1, 1, 0.7f, kAlpha}, {8, 115, kLeft, kMiddle}, -1));
    mLevelUpText->addTween(&mLevelUpText->font()->mA, 2.5f, 0.6f, 0.0f);
    mLevelUpText->addTween(&mLevelUpText->mTransform.mTranslation[1], 2.5f, 115.0f, 135.0f);
}

void ZorIZGameHud::buildPlayfield()
{
    mPlayfield = mInfoPanel->addChild(std::make_unique<KorPloPlayfieldEntity>(
        kCell, textureState(mFactory, kLockedMinoTexture, 1, kZorIZPlain)));
    zorizPlace(*mPlayfield, {128, 20});
    mDropTrail = mPlayfield->addChild(std::make_unique<KorPloFXHardDropTrail>(kCell));
    mGhost     = mPlayfield->addChild(std::make_unique<KorPloGhostEntity>(
        kCell, textureState(mFactory, kFirstGhostTexture, 7, {1, 1, 1, 0.5f, kAlpha})));
    mFalling   = mPlayfield->addChild(std::make_unique<KorPloFallingPieceEntity>(
        kCell, textureState(mFactory, kMinoTexture, 1, kZorIZPlain)));
    mLocking   = mPlayfield->addChild(std::make_unique<KorPloLockingPieceEntity>(
        kCell, textureState(mFactory, kLockingTexture, 1, {0, 0, 0, 0, kAlpha})));
    IxoTexture* echoes[KorPloFXPlomirinoEcho::kTypes];
    for (int32_t t = 0; t < KorPloFXPlomirinoEcho::kTypes; ++t)
        echoes[t] = mFactory->texture(kFirstEchoTexture + 2 * t);
    mLockEcho           = mPlayfield->addChild(std::make_unique<KorPloFXPieceLockEcho>(0.25f, echoes, kCell));
    mLockEcho->mHAnchor = kCentre;
    mLockEcho->mVAnchor = kMiddle;
    mLockEcho->addTween(&mLockEcho->mTransform.mScale[0], 0.25f, 0.35f, 0.4f);
    mLockEcho->addTween(&mLockEcho->mTransform.mScale[1], 0.25f, 0.35f, 0.4f);
    for (int32_t n = 0; n < kLineClears; ++n) {
        KorPloFXLineClear::Desc desc;
        desc.index            = kLineClears - 1 - n;
        desc.lockedMinos      = mFactory->texture(kLockedMinoTexture);
        desc.flash            = mFactory->texture(kFlashTexture);
        desc.translucentMinos = mFactory->texture(kTranslucentTexture);
        mLineClears[n]        = mPlayfield->addChild(std::make_unique<KorPloFXLineClear>(desc));
    }
    mGain = mPlayfield->addChild(
        mFactory->makeLabel(mGainText, kMessageFont, kZorIZPlain, {110, 0, kCentre, kMiddle}, -1));
    mGain->addTween(&mGain->font()->mA, 2.0f, 0.75f, 0.0f);
    mGainRise = static_cast<IxoTween*>(mGain->addTween(&mGain->mTransform.mTranslation[1], 2.0f, 0.0f, 0.0f));
}

void ZorIZGameHud::bindPlayer()
{
    ZorIZProfile* profile      = mSession->profile();
    mRecordedOnLabel->mVisible = false;
    mRecordDate->mVisible      = false;
    if (mSession->playback() != nullptr) {
        mPlayerName->setText(profile != nullptr ? profile->displayName().getText() : "");
        mRecordedOnLabel->mVisible = true;
        mRecordDate->setText(profile != nullptr ? profile->dateTextBuffer() : "");
        mRecordDate->mVisible = true;
        return;
    }
    mPlayerName->setText(profile != nullptr && profile->isLoggedIn() ? profile->userName().getText() : "");
}

void ZorIZGameHud::bindSession(ZorIZGameSession* session, int32_t mode)
{
    mSession = session;
    mMode    = mode;
    bindViews(session);
    if (session == nullptr) {
        detachValues();
        return;
    }
    mScore->mValue          = &session->stats().score;
    mLevel->mValue          = &session->stats().levelShown;
    mGoal->mValue           = &session->stats().goalShown;
    const int32_t* stats[5] = {&session->stats().fourLineClears, &session->stats().tSpins,
                               &session->stats().combos, &session->stats().piecesPerMinute,
                               &session->stats().linesPerMinute};
    for (int32_t i = 0; i < 5; ++i)
        mStats[i]->mValue = stats[i];
    *session->timeValue() = 0.0f;
    mLevelBar->mValue     = &session->stats().levelSeconds;
    bindPlayer();
    mClock->mValue = &session->stats().timeSeconds;

    applyModeTable(mode);
    session->setHud(this);
}

void ZorIZGameHud::bindViews(ZorIZGameSession* session)
{
    mPlayfield->bind(session);
    for (KorPloPieceEntity* view :
         {static_cast<KorPloPieceEntity*>(mGhost), static_cast<KorPloPieceEntity*>(mFalling),
          static_cast<KorPloPieceEntity*>(mLocking), static_cast<KorPloPieceEntity*>(mHoldOutline),
          static_cast<KorPloPieceEntity*>(mHoldSolid)})
        view->bind(session);
    for (KorPloNextEntity* view : mNextViews)
        view->bind(session);
    mDropTrail->setGame(session);
    mHoldTrail->setGame(session);
    mHoldEcho->setGame(session);
    mNextEcho->setGame(session);
    mLockEcho->setGame(session);
    for (KorPloFXLineClear* clear : mLineClears)
        clear->setGame(session);
}

// Without a session the numbers, clock and bar read values of the display's own.
void ZorIZGameHud::detachValues()
{
    for (IxoNumberEntity* number :
         {mScore, mLevel, mGoal, mStats[0], mStats[1], mStats[2], mStats[3], mStats[4]})
        number->mValue = &mNoValue;
    mClock->mValue    = &mNoSeconds;
    mLevelBar->mValue = &mNoValue;
}

void ZorIZGameHud::applyModeTable(int32_t mode)
{
    mModeTitle->setText(mode >= 0 && mode <= 3 ? kModeTitles[mode] : "GAME MODE");
    const bool clock = mode != kZorIZModeMarathon;
    const bool bar   = mode == kZorIZModeChallenge;
    const bool level = mode != kZorIZModeSprint;
    mClock->mVisible = mGameTimerLabel->mVisible = clock;
    mClock->mWarningLimit                        = -1.0f;
    if (mode == kZorIZModeChallenge) {
        mClock->mValue        = mSession->timeValue();
        mClock->mWarningLimit = 60.0f;
    }
    mLevelBar->mVisible = mLevelTimerLabel->mVisible = bar;
    mLevel->mVisible = mLevelLabel->mVisible = level;
    mGoal->mVisible = mGoalLabel->mVisible = true;
    mScore->mVisible                       = true;
}

void ZorIZGameHud::setHidden(bool hidden)
{
    mInfoPanel->mVisible = !hidden;
}

void ZorIZGameHud::onPieceEnterPlay()
{
    startTweens(mGhost);
}

void ZorIZGameHud::onNextPiece()
{
    mNextSpinner->restart();
    const int32_t queued =
        mSession != nullptr && mSession->match() != nullptr ? mSession->match()->queue().count() : 0;
    const int32_t n = std::min(kNextViews, queued);
    for (int32_t i = 0; i < 2 * n; ++i)
        mNextViews[i]->startAnimations();
    mNextEcho->play();
}

// The rectangle is measured again here: after a hard drop the one the session kept is still the
// piece's place before the drop, and the echo belongs where the piece locked.
void ZorIZGameHud::onLock()
{
    if (mSession == nullptr)
        return;
    const KorPloRect* fresh = mSession->pieceRect();
    const KorPloRect& r     = fresh != nullptr ? *fresh : mSession->pieceRectangle();
    mLockEcho->place(r.x, r.y, r.w, r.h);
    mLockEcho->play();
}

void ZorIZGameHud::onHardDrop()
{
    mDropTrail->buildTrail();
    if (mSession == nullptr)
        return;
    const KorPloRect& r = mSession->pieceRectangle();
    mLockEcho->place(r.x, r.y, r.w, r.h);
}

void ZorIZGameHud::onHardDropStep()
{
    mDropTrail->step();
}

void ZorIZGameHud::onHold()
{
    mHoldTrail->buildTrail();
    mHoldSpinner->restart();
    mHoldEcho->play();
}

void ZorIZGameHud::onLevelUp()
{
    startTweens(mLevelUpBurst);
    startTweens(mLevelUpText);
}

const char* ZorIZGameHud::lineClearName(int lines, bool tSpin)
{
    static const char* const kPlain[] = {"SINGLE", "DOUBLE", "TRIPLE", "PLOMIR"};
    static const char* const kTSpin[] = {"T-SPIN", "T-SPIN SINGLE", "T-SPIN DOUBLE", "T-SPIN TRIPLE"};
    if (tSpin)
        return lines >= 0 && lines <= 3 ? kTSpin[lines] : nullptr;
    return lines >= 1 && lines <= 4 ? kPlain[lines - 1] : nullptr;
}

void ZorIZGameHud::showLineClear(int lines, bool tSpin, bool backToBack, bool combo, int comboCount)
{
    char        text[kTextCapacity];
    const char* name = lineClearName(lines, tSpin);
    if (combo) {
        std::snprintf(text, sizeof text, "COMBO %i", comboCount);
        name = text;
    }
    if (backToBack)
        name = "BACK-TO-BACK";
    if (name != nullptr)
        mBanner->setText(name);
    startTweens(mBanner);
    startTweens(mRewardBurst);
    startTweens(mClearBurst);
    startTweens(mMatrix);
}

void ZorIZGameHud::showScoreGain(int delta)
{
    char text[32];
    std::snprintf(text, sizeof text, "+%i", delta);
    mGain->setText(text);
    const int32_t r = (mSession != nullptr ? mSession->topClearedRow() : 0) + 1;
    mGainRise->setStartValue((float(r) + 0.5f) * float(kCell) - 2.0f);
    mGainRise->setEndValue((float(r) + 6.5f) * float(kCell) - 2.0f);
    startTweens(mGain);
}
