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
// First of a run: echo type t uses id 1054 + 2 * t, so type 3 reads 1060.
constexpr int32_t kFirstEchoTexture    = 1054;
constexpr int32_t kRewardTexture       = 1184;
constexpr int32_t kFirstGhostTexture   = 1186;
constexpr int32_t kFirstOutlineTexture = 1200;

using namespace ZorIZAnchor;
constexpr int32_t kAlpha = IxoRenderState::kBlendAlpha;
constexpr int32_t kAdd   = IxoRenderState::kBlendAdd;

// Indexed by the mode number; applyModeTable checks the range 0 to 3 before it reads here.
const char* const kModeTitles[] = {"MARATHON", "CHALLENGE", "SPRINT", "MASTER"};

// A state of one texture (or seven, every second id from the first), handed over to its holder.
IxoTextureState* textureState(ZorIZFactory* factory, int32_t firstId, int32_t count, const ZorIZLook& look)
{
    auto* state = new IxoTextureState(look.r, look.g, look.b, look.a, look.blend);
    // Ids go up in steps of two: the seven ghost textures run from 1186 to 1198, just below the
    // first outline texture at 1200, so a larger count there would run into the outlines.
    for (int32_t k = 0; k < count; ++k)
        state->addTexture(factory->texture(firstId + 2 * k));
    // Gives up the creator's own reference, so that the holder's is the one that counts. The
    // result has to go straight to something that holds it and must not be kept as a bare pointer
    // here.
    state->dropInitialRef();
    return state;
}

// A text object with room to change, handed over to the label that holds it (a label made from
// an empty text would have none).
constexpr int32_t kNameCapacity = 64;
IxoString*        newText(const char* text, int32_t capacity)
{
    // The capacity is fixed here, so it has to cover the longest text the label will be given
    // later, not just the first one.
    auto* string = new IxoString(text, capacity);
    string->dropInitialRef();
    return string;
}

void startTweens(IxoEntity* entity)
{
    // Accepts null, so a hook can start an element without testing it first.
    if (entity != nullptr)
        entity->startAnimations();
}

} // namespace

ZorIZGameHud::ZorIZGameHud(ZorIZFactory* factory, ZorIZGameSession* session) : mFactory(factory)
{
    // Both texts must exist before build, which hands them to the banner and gain labels. The
    // display keeps its own references, so bannerText and gainText read the same objects that the
    // labels change.
    IxoShared::adopt(new IxoString("SPECIAL", kTextCapacity), &mBannerText);
    IxoShared::adopt(new IxoString("GAIN", kTextCapacity), &mGainText);
    build();
    // Binding comes last because it writes through the element pointers that build fills in.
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
    // Each step fills in its part of mParts. All of them have to be done before bindSession, which
    // uses the elements without null tests.
    buildTopLevel();
    buildNextPreview();
    buildTexts();
    buildInfoPanel();
    mParts.recordedOnLabel = addChild(
        mFactory->makeLabel("RECORDED ON:", kLabelFont, kZorIZPlain, {414, 155, kCentre, kBottom}, -1));
    // The text here is a placeholder: bindPlayer hides the label for a live game and replaces the
    // text for a playback. It gets its own text object to have room for that.
    mParts.recordDate = addChild(mFactory->makeLabel(newText("07/31/2007", kNameCapacity), kLabelFont,
                                                     kZorIZPlain, {414, 140, kCentre, kBottom}, -1));
}

void ZorIZGameHud::buildTopLevel()
{
    mParts.backdrop   = addChild(mFactory->makeFrame({0, 0, 0, 0.8f, kAlpha}, {128, 20}, 220, 440));
    mParts.matrix     = addChild(mFactory->makeImage(kMatrixTexture, {1, 1, 1, 0.4f, kAdd}, {0, 0}));
    // The tween below writes the alpha inside the image's render state, so the image must be made
    // with an IxoTextureState for this cast to hold.
    auto* matrixState = static_cast<IxoTextureState*>(mParts.matrix->renderState());
    // A flash of half a second from alpha 0.7 down to 0.4, the same alpha the image is made with,
    // so the matrix looks alike before and after it. showLineClear starts it.
    mParts.matrix->addTween(&matrixState->mA, 0.5f, 0.7f, 0.4f);
    mParts.nextSpinner = addChild(std::make_unique<ZorIZSpinnerEntity>(mFactory->texture(kSpinTexture)));
    zorizPlace(*mParts.nextSpinner, {415, 416});
}

// Positions 2, 1, 0, each an outline view then a solid view; every view has its own state so
// the growing last view fades only itself.
void ZorIZGameHud::buildNextPreview()
{
    mParts.nextPreview = addChild(std::make_unique<IxoEntity>());
    zorizPlace(*mParts.nextPreview, {415, 416});
    int32_t n = 0;
    for (int32_t position = kNextViews - 1; position >= 0; --position) {
        // Offsets run down from the preview's place: position 0 is at 0, position 1 at -77 and
        // position 2 at -154.
        const float      step    = kNextStep * float(position);
        IxoTextureState* outline = textureState(mFactory, kFirstOutlineTexture, 7, {1, 1, 1, 0.5f, kAlpha});
        // Filled in the order of the loop, not by position: position 2 takes slots 0 and 1,
        // position 1 takes 2 and 3, position 0 takes 4 and 5.
        mParts.nextViews[n++]    = mParts.nextPreview->addChild(std::make_unique<KorPloNextEntity>(
            position, kNextViews, step, kNextStep, KorPloPieceLook{kCell, outline, false, -3}));
        IxoTextureState* solid   = textureState(mFactory, kMinoTexture, 1, kZorIZPlain);
        mParts.nextViews[n++]    = mParts.nextPreview->addChild(std::make_unique<KorPloNextEntity>(
            position, kNextViews, step, kNextStep, KorPloPieceLook{kCell, solid, true, 0}));
    }
    mParts.holdSpinner = addChild(std::make_unique<ZorIZSpinnerEntity>(mFactory->texture(kSpinTexture)));
    zorizPlace(*mParts.holdSpinner, {61, 416});
    // A child of the display itself, while the solid hold view at the same place belongs to the
    // info panel. setHidden therefore hides the solid piece and leaves this outline.
    mParts.holdOutline = addChild(std::make_unique<KorPloHoldEntity>(KorPloPieceLook{
        kCell, textureState(mFactory, kFirstOutlineTexture, 7, {1, 1, 1, 0.5f, kAlpha}), false, -3}));
    zorizPlace(*mParts.holdOutline, {61, 416});
}

void ZorIZGameHud::buildTexts()
{
    mParts.modeTitle =
        addChild(mFactory->makeLabel("GAME MODE", kLabelFont, kZorIZPlain, {416, 480, kCentre, kBottom}, -1));
    // The numbers start on the display's own zero value, so they have something valid to read
    // until bindSession points them at the statistics.
    mParts.score =
        addChild(mFactory->makeNumber(&mNoValue, kDigitsFont, kZorIZPlain, {352, 466, kRight, kBottom}));
    mParts.gameTimerLabel =
        addChild(mFactory->makeLabel("GAME TIMER", kLabelFont, kZorIZPlain, {62, 320, kCentre, kBottom}, -1));
    IxoTextureState* digits = textureState(mFactory, kDigitsFont, 1, kZorIZPlain);
    // The clock reads a float and the numbers and the bar read integers, hence the separate
    // resting values mNoSeconds and mNoValue.
    mParts.clock =
        addChild(std::make_unique<IxoClockEntity>(IxoClockDesc{&mNoSeconds, digits, 0.0f, -1.0f, false}));
    zorizPlace(*mParts.clock, {98, 290, kRight, kBottom});
    mParts.levelTimerLabel = addChild(
        mFactory->makeLabel("LEVEL TIMER", kLabelFont, kZorIZPlain, {62, 270, kCentre, kBottom}, -1));
    const IxoTimeBarDesc bar{
        120, mFactory->texture(kTimeFrameTexture), mFactory->texture(kTimeBarTexture), 1, 1, 60, 20};
    mParts.levelBar = addChild(std::make_unique<IxoTimeBarEntity>(&mNoValue, bar));
    zorizPlace(*mParts.levelBar, {11, 255});
    mParts.levelLabel =
        addChild(mFactory->makeLabel("LEVEL", kLabelFont, kZorIZPlain, {34, 230, kCentre, kBottom}, -1));
    mParts.level =
        addChild(mFactory->makeNumber(&mNoValue, kDigitsFont, kZorIZPlain, {34, 200, kCentre, kBottom}));
    mParts.goalLabel =
        addChild(mFactory->makeLabel("GOAL", kLabelFont, kZorIZPlain, {94, 230, kCentre, kBottom}, -1));
    mParts.goal =
        addChild(mFactory->makeNumber(&mNoValue, kDigitsFont, kZorIZPlain, {94, 200, kCentre, kBottom}));
    // The order must match the stats array in bindSession, since the two are paired by index
    // alone.
    static const char* const kStatNames[5] = {"PLOMIRES :", "T-SPINS :", "COMBOS :", "QPM :", "LPM :"};
    for (int32_t i = 0; i < 5; ++i) {
        // Rows go down by 17 units: 86, 69, 52, 35 and 18.
        const float y = float(86 - 17 * i);
        // The caption never changes after this, so no pointer to it is kept; only the number
        // beside it goes into mParts.
        addChild(mFactory->makeLabel(kStatNames[i], kLabelFont, kZorIZPlain, {434, y, kRight, kBottom}, -1));
        mParts.stats[i] =
            addChild(mFactory->makeNumber(&mNoValue, kLabelFont, kZorIZPlain, {468, y, kRight, kBottom}));
    }
}

void ZorIZGameHud::buildInfoPanel()
{
    // Created before its contents, because everything below, the playfield included, is added to
    // it and is hidden along with it.
    mParts.infoPanel  = addChild(std::make_unique<IxoEntity>());
    mParts.playerName = mParts.infoPanel->addChild(mFactory->makeLabel(
        newText("", kNameCapacity), kLabelFont, kZorIZPlain, {62, 480, kCentre, kBottom}, -1));
    buildPlayfield();

    // The two offsets equal the hold place less the playfield's origin: 61 - 128 = -67 and 416 -
    // 20 = 396. If either place moves, these have to move too.
    mParts.holdTrail = mParts.infoPanel->addChild(std::make_unique<KorPloFXHoldTrail>(kCell, -67.0f, 396.0f));
    zorizPlace(*mParts.holdTrail, {61, 416});
    mParts.holdSolid = mParts.infoPanel->addChild(std::make_unique<KorPloHoldEntity>(
        KorPloPieceLook{kCell, textureState(mFactory, kMinoTexture, 1, kZorIZPlain), true, 0}));
    zorizPlace(*mParts.holdSolid, {61, 416});

    IxoTexture* echoes[KorPloFXPlomirinoEcho::kTypes];
    for (int32_t t = 0; t < KorPloFXPlomirinoEcho::kTypes; ++t)
        echoes[t] = mFactory->texture(kFirstEchoTexture + 2 * t);
    // The tweens below last 0.4 seconds, the same as the time given to the effect; change them
    // together. This echo grows from a tenth to full size, while the next echo shrinks slightly
    // from 0.5 to 0.4.
    mParts.holdEcho = mParts.infoPanel->addChild(std::make_unique<KorPloFXHoldEcho>(0.4f, echoes));
    zorizPlace(*mParts.holdEcho, {61, 416, kCentre, kMiddle});
    // A tween keeps the address of the value it drives. The value lies in the entity that holds
    // the tween, so the two go away together.
    mParts.holdEcho->addTween(&mParts.holdEcho->mTransform.mScale[0], 0.4f, 0.1f, 1.0f);
    mParts.holdEcho->addTween(&mParts.holdEcho->mTransform.mScale[1], 0.4f, 0.1f, 1.0f);
    mParts.nextEcho = mParts.infoPanel->addChild(std::make_unique<KorPloFXNextEcho>(0.4f, echoes));
    zorizPlace(*mParts.nextEcho, {415, 416, kCentre, kMiddle});
    mParts.nextEcho->addTween(&mParts.nextEcho->mTransform.mScale[0], 0.4f, 0.5f, 0.4f);
    mParts.nextEcho->addTween(&mParts.nextEcho->mTransform.mScale[1], 0.4f, 0.5f, 0.4f);

    mParts.rewardBurst = mParts.infoPanel->addChild(
        mFactory->makeFadingAnimation({kRewardTexture, 0.7f, 3}, kZorIZAdditive, {62, 140}));
    zorizPlace(*mParts.rewardBurst, {62, 140, kCentre, kMiddle});
    mParts.rewardBurst->addTween(&mParts.rewardBurst->mTransform.mScale[0], 0.7f, 0.3f, 1.5f);
    mParts.rewardBurst->addTween(&mParts.rewardBurst->mTransform.mScale[1], 0.7f, 0.3f, 1.5f);
    mParts.clearBurst = mParts.infoPanel->addChild(
        mFactory->makeFadingAnimation({kBurstTexture, 0.6f, 3}, {1, 1, 1, 0.7f, kAdd}, {62, 140}));
    zorizPlace(*mParts.clearBurst, {62, 140, kCentre, kMiddle});
    mParts.clearBurst->addTween(&mParts.clearBurst->mTransform.mScale[0], 0.6f, 0.1f, 1.0f);
    mParts.clearBurst->addTween(&mParts.clearBurst->mTransform.mScale[1], 0.6f, 0.1f, 1.0f);
    // One full turn during the 0.6 seconds of the burst. The level-up burst turns the opposite
    // way, from 0 to 360.
    mParts.clearBurst->addTween(&mParts.clearBurst->mTransform.mRotation[2], 0.6f, 0.0f, -360.0f);

    // Uses the shared text object, so a setText on this label is also what bannerText returns.
    mParts.banner = mParts.infoPanel->addChild(
        mFactory->makeLabel(mBannerText, kDigitsFont, kZorIZPlain, {8, 140, kLeft, kMiddle}, -1));
    // The banner fades to alpha 0 while it rises 20 units and grows to full size. It is never
    // hidden by a flag: the end of the fade is what makes it disappear, so the end value has to
    // stay 0.
    mParts.banner->addTween(&mParts.banner->font()->mA, 1.5f, 0.8f, 0.0f);
    mParts.banner->addTween(&mParts.banner->mTransform.mTranslation[1], 1.5f, 140.0f, 160.0f);
    mParts.banner->addTween(&mParts.banner->mTransform.mScale[0], 1.5f, 0.7f, 1.0f);
    mParts.banner->addTween(&mParts.banner->mTransform.mScale[1], 1.5f, 0.7f, 1.0f);

    mParts.levelUpBurst = mParts.infoPanel->addChild(
        mFactory->makeFadingAnimation({kBurstTexture, 0.7f, 3}, {1, 1, 1, 0.7f, kAdd}, {34, 214}));
    zorizPlace(*mParts.levelUpBurst, {34, 214, kCentre, kMiddle});
    mParts.levelUpBurst->addTween(&mParts.levelUpBurst->mTransform.mScale[0], 0.7f, 0.1f, 1.0f);
    mParts.levelUpBurst->addTween(&mParts.levelUpBurst->mTransform.mScale[1], 0.7f, 0.1f, 1.0f);
    mParts.levelUpBurst->addTween(&mParts.levelUpBurst->mTransform.mRotation[2], 0.7f, 0.0f, 360.0f);
    mParts.levelUpText = mParts.infoPanel->addChild(mFactory->makeLabel(
        "LEVEL UP!", kMessageFont, {1, 1, 1, 0.7f, kAlpha}, {8, 115, kLeft, kMiddle}, -1));
    // Fades and rises for 2.5 seconds, well beyond the 0.7 seconds of the burst that onLevelUp
    // starts with it.
    mParts.levelUpText->addTween(&mParts.levelUpText->font()->mA, 2.5f, 0.6f, 0.0f);
    mParts.levelUpText->addTween(&mParts.levelUpText->mTransform.mTranslation[1], 2.5f, 115.0f, 135.0f);
}

void ZorIZGameHud::buildPlayfield()
{
    mParts.playfield = mParts.infoPanel->addChild(std::make_unique<KorPloPlayfieldEntity>(
        kCell, textureState(mFactory, kLockedMinoTexture, 1, kZorIZPlain)));
    // The children added below are placed relative to this point, so their coordinates count from
    // the playfield's corner and not from the screen's.
    zorizPlace(*mParts.playfield, {128, 20});
    mParts.dropTrail = mParts.playfield->addChild(std::make_unique<KorPloFXHardDropTrail>(kCell));
    mParts.ghost     = mParts.playfield->addChild(std::make_unique<KorPloGhostEntity>(
        kCell, textureState(mFactory, kFirstGhostTexture, 7, {1, 1, 1, 0.5f, kAlpha})));
    mParts.falling   = mParts.playfield->addChild(std::make_unique<KorPloFallingPieceEntity>(
        kCell, textureState(mFactory, kMinoTexture, 1, kZorIZPlain)));
    // Starts with a black, fully transparent look, so any visible colour has to be set later.
    mParts.locking   = mParts.playfield->addChild(std::make_unique<KorPloLockingPieceEntity>(
        kCell, textureState(mFactory, kLockingTexture, 1, {0, 0, 0, 0, kAlpha})));
    IxoTexture* echoes[KorPloFXPlomirinoEcho::kTypes];
    for (int32_t t = 0; t < KorPloFXPlomirinoEcho::kTypes; ++t)
        echoes[t] = mFactory->texture(kFirstEchoTexture + 2 * t);
    mParts.lockEcho =
        mParts.playfield->addChild(std::make_unique<KorPloFXPieceLockEcho>(0.25f, echoes, kCell));
    // Only the anchors are set here. The position changes with each piece and comes from place,
    // called in onLock and onHardDrop.
    mParts.lockEcho->mHAnchor = kCentre;
    mParts.lockEcho->mVAnchor = kMiddle;
    mParts.lockEcho->addTween(&mParts.lockEcho->mTransform.mScale[0], 0.25f, 0.35f, 0.4f);
    mParts.lockEcho->addTween(&mParts.lockEcho->mTransform.mScale[1], 0.25f, 0.35f, 0.4f);
    for (int32_t n = 0; n < kLineClears; ++n) {
        KorPloFXLineClear::Desc desc;
        // Slots are made in reverse: n = 0 gets index 3 and n = 3 gets index 0, so lineClears[n]
        // is not the effect with index n.
        desc.index            = kLineClears - 1 - n;
        desc.lockedMinos      = mFactory->texture(kLockedMinoTexture);
        desc.flash            = mFactory->texture(kFlashTexture);
        desc.translucentMinos = mFactory->texture(kTranslucentTexture);
        mParts.lineClears[n]  = mParts.playfield->addChild(std::make_unique<KorPloFXLineClear>(desc));
    }
    // The x of 110 is five cells of 22 from the playfield's left edge. The height is left at 0
    // because the rise tween sets it.
    mParts.gain = mParts.playfield->addChild(
        mFactory->makeLabel(mGainText, kMessageFont, kZorIZPlain, {110, 0, kCentre, kMiddle}, -1));
    mParts.gain->addTween(&mParts.gain->font()->mA, 2.0f, 0.75f, 0.0f);
    // Start and end are both 0 for now; showScoreGain sets them for the cleared row before each
    // run. The pointer is kept for that and belongs to the gain label.
    mParts.gainRise = static_cast<IxoTween*>(
        mParts.gain->addTween(&mParts.gain->mTransform.mTranslation[1], 2.0f, 0.0f, 0.0f));
}

void ZorIZGameHud::bindPlayer()
{
    ZorIZProfile* profile            = mSession->profile();
    // Both recording labels are hidden first, so those of an earlier playback do not stay on when
    // a live game is bound next.
    mParts.recordedOnLabel->mVisible = false;
    mParts.recordDate->mVisible      = false;
    // A playback shows the profile's display name and date whether or not anyone is logged in. A
    // live game shows the user name only for a logged-in profile, and otherwise clears the name.
    if (mSession->playback() != nullptr) {
        mParts.playerName->setText(profile != nullptr ? profile->displayName().getText() : "");
        mParts.recordedOnLabel->mVisible = true;
        mParts.recordDate->setText(profile != nullptr ? profile->dateTextBuffer() : "");
        mParts.recordDate->mVisible = true;
        return;
    }
    mParts.playerName->setText(profile != nullptr && profile->isLoggedIn() ? profile->userName().getText()
                                                                           : "");
}

void ZorIZGameHud::bindSession(ZorIZGameSession* session, int32_t mode)
{
    // Set before anything else, because bindPlayer and applyModeTable read mSession and do not
    // test it for null.
    mSession = session;
    mMode    = mode;
    // Runs for a null session too: this is how the views and effects let go of the old one.
    bindViews(session);
    if (session == nullptr) {
        detachValues();
        return;
    }
    // These are addresses inside the session, not copies, so the numbers follow the statistics
    // without further calls. The session must stay alive until another one, or null, is bound.
    mParts.score->mValue    = &session->stats().score;
    mParts.level->mValue    = &session->stats().levelShown;
    mParts.goal->mValue     = &session->stats().goalShown;
    // Same order as the captions in buildTexts: four-line clears, T-spins, combos, pieces per
    // minute, lines per minute.
    const int32_t* stats[5] = {&session->stats().fourLineClears, &session->stats().tSpins,
                               &session->stats().combos, &session->stats().piecesPerMinute,
                               &session->stats().linesPerMinute};
    for (int32_t i = 0; i < 5; ++i)
        mParts.stats[i]->mValue = stats[i];
    *session->timeValue()   = 0.0f;
    mParts.levelBar->mValue = &session->stats().levelSeconds;
    bindPlayer();
    // The usual source of the clock. applyModeTable has to come after this line, because challenge
    // mode replaces the source with the session's time value.
    mParts.clock->mValue = &session->stats().timeSeconds;

    applyModeTable(mode);
    // Comes last, so the session gets its pointer to the display only when every element is bound.
    session->setHud(this);
}

void ZorIZGameHud::bindViews(ZorIZGameSession* session)
{
    mParts.playfield->bind(session);
    // The views have different classes, so they are cast to their common base to share one loop.
    for (KorPloPieceEntity* view :
         {static_cast<KorPloPieceEntity*>(mParts.ghost), static_cast<KorPloPieceEntity*>(mParts.falling),
          static_cast<KorPloPieceEntity*>(mParts.locking),
          static_cast<KorPloPieceEntity*>(mParts.holdOutline),
          static_cast<KorPloPieceEntity*>(mParts.holdSolid)})
        view->bind(session);
    for (KorPloNextEntity* view : mParts.nextViews)
        view->bind(session);
    mParts.dropTrail->setGame(session);
    mParts.holdTrail->setGame(session);
    mParts.holdEcho->setGame(session);
    mParts.nextEcho->setGame(session);
    mParts.lockEcho->setGame(session);
    for (KorPloFXLineClear* clear : mParts.lineClears)
        clear->setGame(session);
}

// Without a session the numbers, clock and bar read values of the display's own.
void ZorIZGameHud::detachValues()
{
    // Covers every number that bindSession points into a session; a number added there has to be
    // added here too, or it would go on reading a destroyed session.
    for (IxoNumberEntity* number : {mParts.score, mParts.level, mParts.goal, mParts.stats[0], mParts.stats[1],
                                    mParts.stats[2], mParts.stats[3], mParts.stats[4]})
        number->mValue = &mNoValue;
    // Also undoes the challenge mode source, since both sources go into the same pointer.
    mParts.clock->mValue    = &mNoSeconds;
    mParts.levelBar->mValue = &mNoValue;
}

void ZorIZGameHud::applyModeTable(int32_t mode)
{
    // A mode outside 0 to 3 gets the general title instead of reading past the table.
    mParts.modeTitle->setText(mode >= 0 && mode <= 3 ? kModeTitles[mode] : "GAME MODE");
    // Marathon goes without the clock, only challenge has the level bar, and sprint goes without
    // the level. Goal and score are shown in every mode.
    const bool clock       = mode != kZorIZModeMarathon;
    const bool bar         = mode == kZorIZModeChallenge;
    const bool level       = mode != kZorIZModeSprint;
    mParts.clock->mVisible = mParts.gameTimerLabel->mVisible = clock;
    // Reset for every mode first, so the limit of 60 from a challenge game does not carry over to
    // the next game in another mode.
    mParts.clock->mWarningLimit                              = -1.0f;
    if (mode == kZorIZModeChallenge) {
        mParts.clock->mValue        = mSession->timeValue();
        mParts.clock->mWarningLimit = 60.0f;
    }
    mParts.levelBar->mVisible = mParts.levelTimerLabel->mVisible = bar;
    mParts.level->mVisible = mParts.levelLabel->mVisible = level;
    mParts.goal->mVisible = mParts.goalLabel->mVisible = true;
    mParts.score->mVisible                             = true;
}

void ZorIZGameHud::setHidden(bool hidden)
{
    // One flag is enough because visibility is taken from the parent. Score, clock, level,
    // statistics and the next preview are outside the panel and stay.
    mParts.infoPanel->mVisible = !hidden;
}

void ZorIZGameHud::onPieceEnterPlay()
{
    startTweens(mParts.ghost);
}

void ZorIZGameHud::onNextPiece()
{
    mParts.nextSpinner->restart();
    // Without a session or match the count is 0 and no view starts, though the spinner and the
    // echo still run.
    const int32_t queued =
        mSession != nullptr && mSession->match() != nullptr ? mSession->match()->queue().count() : 0;
    // Limited to the three positions on display: with five pieces queued n is 3, and all six views
    // start, an outline and a solid one for each position.
    const int32_t n = std::min(kNextViews, queued);
    for (int32_t i = 0; i < 2 * n; ++i)
        mParts.nextViews[i]->startAnimations();
    mParts.nextEcho->play();
}

// The rectangle is measured again here: after a hard drop the one the session kept is still the
// piece's place before the drop, and the echo belongs where the piece locked.
void ZorIZGameHud::onLock()
{
    if (mSession == nullptr)
        return;
    const KorPloRect* fresh = mSession->pieceRect();
    // Falls back on the rectangle the session kept when no fresh one can be measured. The
    // coordinates are the playfield's, since the echo is its child.
    const KorPloRect& r     = fresh != nullptr ? *fresh : mSession->pieceRectangle();
    mParts.lockEcho->place(r.x, r.y, r.w, r.h);
    mParts.lockEcho->play();
}

void ZorIZGameHud::onHardDrop()
{
    // The trail is built even without a session; only the placing of the echo needs one.
    mParts.dropTrail->buildTrail();
    if (mSession == nullptr)
        return;
    const KorPloRect& r = mSession->pieceRectangle();
    // Places the echo without playing it. onLock places it again and starts it.
    mParts.lockEcho->place(r.x, r.y, r.w, r.h);
}

void ZorIZGameHud::onHardDropStep()
{
    // Moves on the trail that onHardDrop built, so that hook has to come first.
    mParts.dropTrail->step();
}

void ZorIZGameHud::onHold()
{
    mParts.holdTrail->buildTrail();
    mParts.holdSpinner->restart();
    mParts.holdEcho->play();
}

void ZorIZGameHud::onLevelUp()
{
    startTweens(mParts.levelUpBurst);
    startTweens(mParts.levelUpText);
}

const char* ZorIZGameHud::lineClearName(int lines, bool tSpin)
{
    static const char* const kPlain[] = {"SINGLE", "DOUBLE", "TRIPLE", "PLOMIR"};
    static const char* const kTSpin[] = {"T-SPIN", "T-SPIN SINGLE", "T-SPIN DOUBLE", "T-SPIN TRIPLE"};
    // A T-spin may clear nothing, so its table starts at 0 lines, while the plain one starts at 1.
    // A T-spin with 2 lines gives T-SPIN DOUBLE, 4 plain lines give PLOMIR, and 0 plain lines or a
    // T-spin with 4 give null.
    if (tSpin)
        return lines >= 0 && lines <= 3 ? kTSpin[lines] : nullptr;
    return lines >= 1 && lines <= 4 ? kPlain[lines - 1] : nullptr;
}

void ZorIZGameHud::showLineClear(int lines, bool tSpin, bool backToBack, bool combo, int comboCount)
{
    // Declared outside the combo branch because name may point into it until setText is called.
    char        text[kTextCapacity];
    const char* name = lineClearName(lines, tSpin);
    // Later cases win: a combo replaces the name of the clear, and back-to-back replaces both. A
    // back-to-back double in a combo shows only BACK-TO-BACK.
    if (combo) {
        std::snprintf(text, sizeof text, "COMBO %i", comboCount);
        name = text;
    }
    if (backToBack)
        name = "BACK-TO-BACK";
    if (name != nullptr)
        mParts.banner->setText(name);
    // Runs even when name is null, so the banner then plays again with its previous words.
    startTweens(mParts.banner);
    startTweens(mParts.rewardBurst);
    startTweens(mParts.clearBurst);
    startTweens(mParts.matrix);
}

void ZorIZGameHud::showScoreGain(int delta)
{
    char text[32];
    std::snprintf(text, sizeof text, "+%i", delta);
    mParts.gain->setText(text);
    // The extra 1 puts the text above the cleared row. Without a session the row counts as 0.
    const int32_t r = (mSession != nullptr ? mSession->topClearedRow() : 0) + 1;
    // With a top row of 3, r is 4: the text starts at 4.5 * 22 - 2 = 97 and ends at 10.5 * 22 - 2
    // = 229, a rise of six cells.
    mParts.gainRise->setStartValue((float(r) + 0.5f) * float(kCell) - 2.0f);
    mParts.gainRise->setEndValue((float(r) + 6.5f) * float(kCell) - 2.0f);
    // Started only after both values are set, so this run already uses the new heights.
    startTweens(mParts.gain);
}
