// ZorIZHandlerGameOver: the end of a game: its statistics, a title and a spoken praise, watch or menu.
#include "game/screens/ZorIZHandlerGameOver.h"

#include "engine/core/IxoApp.h"
#include "engine/core/IxoKeys.h"
#include "engine/core/IxoOS.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoNumberEntity.h"
#include "game/factory/ZorIZFactory.h"
#include "game/screens/ZorIZHandlerGame.h"
#include "game/screens/ZorIZHandlerPaused.h"
#include "game/session/ZorIZGameMode.h"
#include "game/session/ZorIZGameSession.h"
#include "game/views/ZorIZTypeNames.h"

#include <cmath>

namespace {

// Shows the result of a finished game in a panel of labelled rows and picks a title and a spoken
// praise for it. The scene is built once with placeholder values; each activation with a result
// points the rows at that session's statistics, chooses the verdict and lays out the rows that
// suit the mode. The voice chosen there is played later by the update, after a delay. Keys and
// buttons meet in command, which either goes back to the menu or starts the replay on the game
// screen below.
constexpr int32_t kFont    = 1042;
constexpr float   kLabelX  = 200.0f;
constexpr float   kValueX  = 250.0f;
constexpr float   kTopRow  = 170.0f;
constexpr float   kRowStep = 18.0f;

struct RowText {
    const char* labelName;
    const char* label;
    const char* valueName;
    int32_t     spacing;
};
// Indexed by the Row enum, like mLabels, mValues and the pointer array in bind, so a new or moved
// row has to change in all of them together.
constexpr RowText kRowTexts[ZorIZHandlerGameOver::kRows] = {
    {"scoreLabel", "SCORE:", "score", -1},
    {"timeLabel", "TIME:", "time", -1},
    {"levelLabel", "LEVEL:", "level", -2},
    {"linesLabel", "LINES:", "lines", -2},
    {"plomiresLabel", "PLOMIRES:", "plomires", -2},
    {"tspinsLabel", "TSPINS:", "tspins", -2},
    {"combosLabel", "COMBOS:", "combos", -2},
    {"lpmLabel", "LPM:", "lpm", -2},
    {"qpmLabel", "QPM:", "qpm", -2},
};

} // namespace

ZorIZHandlerGameOver::ZorIZHandlerGameOver(const ZorIZScreenContext& context)
    : ZorIZHandlerBase(context, false, true)
{
}

// Challenge is decided first, and there a time of zero or less wins over the won flag. Only mode 2
// grades a win by its time; the rest know just won or lost.
ZorIZHandlerGameOver::Verdict ZorIZHandlerGameOver::verdict(int32_t mode, bool won, int32_t t)
{
    constexpr Verdict kGreatJob{"GREAT JOB", 40};
    constexpr Verdict kGameOver{"GAME OVER", kNoVoice};
    if (mode == kZorIZModeChallenge) {
        if (t <= 0)
            return {"TIME UP", 49};
        return won ? kGreatJob : kGameOver;
    }
    if (mode != 2)
        return won ? kGreatJob : kGameOver;
    if (!won)
        return kGameOver;
    // The first band is a minute wide, the others half a minute.
    static constexpr Verdict kSprint[] = {
        {"RECORD TIME", 41}, {"WOW", 46},       {"AMAZING", 42},      {"BRILLIANT", 43}, {"FANTASTIC", 44},
        {"WONDERFUL", 47},   {"EXCELLENT", 40}, {"THAT'S GREAT", 48}, {"VERY GOOD", 45},
    };
    // A win in 150 s gives 2 + 30 / 30 = 3, BRILLIANT.
    const int32_t k = t < 60 ? 0 : t < 120 ? 1 : 2 + (t - 120) / 30;
    // The cap keeps slow wins inside the nine entries: 400 s gives 2 + 280 / 30 = 11, which
    // becomes 8, VERY GOOD.
    return kSprint[k < 8 ? k : 8];
}

void ZorIZHandlerGameOver::buildScene()
{
    IxoEntity*           frame      = makePanelScene("GAME OVER", &mTitle);
    // The entities keep pointers to the values they print, so these placeholders are static: they
    // must outlive this call until bind replaces them.
    static const int32_t kZero      = 0;
    static const float   kNoSeconds = 0.0f;
    for (int32_t row = 0; row < kRows; ++row) {
        const RowText& text = kRowTexts[row];
        // The label is made before its value because the clock of the time row borrows the label's
        // font.
        mLabels[row] =
            attach(text.labelName, frame,
                   factory()->makeLabel(text.label, kFont, kZorIZPlain,
                                        {kLabelX, kTopRow, IxoEntity::kAnchorRight, IxoEntity::kAnchorMiddle},
                                        text.spacing));
        if (row == kTime) {
            // The clock prints in the labels' font, which the label holds by reference like it.
            auto clock = std::make_unique<IxoClockEntity>(
                IxoClockDesc{&kNoSeconds, mLabels[row]->font(), 0.0f, -1.0f, true});
            // No position is given here; layOut sets it for every row it shows.
            clock->mHAnchor = IxoEntity::kAnchorLeft;
            clock->mVAnchor = IxoEntity::kAnchorMiddle;
            mValues[row]    = attach(text.valueName, frame, std::move(clock));
        } else {
            mValues[row] = attach(
                text.valueName, frame,
                factory()->makeNumber(&kZero, kFont, kZorIZPlain,
                                      {kValueX, kTopRow, IxoEntity::kAnchorLeft, IxoEntity::kAnchorMiddle}));
        }
    }
    attachButton("uiWatch", frame, {1120, kWatch},
                 {433.0f, 47.0f, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom});
    attachButton("uiMainMenuButton", frame, {1118, kMainMenu},
                 {433.0f, 15.0f, IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom});
    addSceneView();
}

void ZorIZHandlerGameOver::onActivate()
{
    const ZorIZGameSession* session = mResult;
    enableInput();
    // Both are reset before the null test, so a screen without a result never speaks and one shown
    // again waits the full delay.
    mVoice      = kNoVoice;
    mVoiceDelay = kVoiceDelay;
    if (session == nullptr)
        return;
    bind(*session);
    // Cut to whole seconds, so 59.9 s still counts as 59 and falls in the first sprint band, and
    // 0.4 s left in challenge counts as time up.
    const int32_t seconds = static_cast<int32_t>(std::trunc(*session->timeValue()));
    const Verdict result  = verdict(session->mode(), session->won(), seconds);
    mTitle->setText(result.title);
    mVoice = result.voice;
    layOut(session->mode());
}

// Points the rows at the session's own fields instead of copying them, so the session has to stay
// alive as long as the rows are drawn.
void ZorIZHandlerGameOver::bind(const ZorIZGameSession& session)
{
    const int32_t* numbers[kRows] = {&session.stats().score,          nullptr,
                                     &session.stats().level,          &session.stats().lines,
                                     &session.stats().fourLineClears, &session.stats().tSpins,
                                     &session.stats().combos,         &session.stats().linesPerMinute,
                                     &session.stats().piecesPerMinute};
    for (int32_t row = 0; row < kRows; ++row) {
        // The casts are unchecked and rely on buildScene having put a clock in the time row and
        // numbers in the others; the null at kTime in the array is never used.
        if (row == kTime)
            static_cast<IxoClockEntity*>(mValues[row])->mValue = &session.stats().timeSeconds;
        else
            static_cast<IxoNumberEntity*>(mValues[row])->mValue = numbers[row];
    }
}

void ZorIZHandlerGameOver::layOut(int32_t mode)
{
    // Sprint shows its time in place of score and level; the other modes show no time.
    const bool sprint = mode == kZorIZModeSprint;
    float      y      = kTopRow;
    for (int32_t row = 0; row < kRows; ++row) {
        // Visibility is set both ways on each pass because the previous result may have been of
        // another mode.
        const bool shown = sprint ? (row != kScore && row != kLevel) : row != kTime;
        mLabels[row]->setVisible(shown, true);
        mValues[row]->setVisible(shown, true);
        if (!shown)
            continue;
        mLabels[row]->mTransform.mTranslation[0] = kLabelX;
        mLabels[row]->mTransform.mTranslation[1] = y;
        mValues[row]->mTransform.mTranslation[0] = kValueX;
        mValues[row]->mTransform.mTranslation[1] = y;
        // Only shown rows move the position down, so no gaps remain: sprint runs from TIME at 170
        // to QPM at 62, the other modes from SCORE at 170 to QPM at 44.
        y -= kRowStep;
    }
}

void ZorIZHandlerGameOver::onRevealed()
{
    enableInput();
}

void ZorIZHandlerGameOver::update(float dt)
{
    // Once the delay has run out this returns early, which makes the voice play a single time per
    // activation. With steps of 0.5 s it plays in the fourth update.
    if (mVoice == kNoVoice || mVoiceDelay <= 0.0f)
        return;
    mVoiceDelay -= dt;
    if (mVoiceDelay <= 0.0f && IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_audioPlaySound(mVoice);
}

void ZorIZHandlerGameOver::keyDown(int32_t key)
{
    if (key == kIxoKeyEnter || key == kIxoKeyEsc)
        command(kMainMenu);
}

bool ZorIZHandlerGameOver::command(int32_t id)
{
    if (id == kMainMenu) {
        disableInput();
        // The order matters: the pop uncovers the game screen and the swap then replaces it with
        // the menu, and drawing stays off between them so that the game screen does not flash up.
        postChange(kIxoMsgDrawingOff);
        postChange(kIxoMsgPopHandler);
        postChange(kIxoMsgSwapHandler, kMenuScreen);
        postChange(kIxoMsgDrawingOn);
    } else if (id == kWatch) {
        // True asks for the replay of the recorded game; the pop then brings the game screen back
        // to the top.
        if (gameScreen() != nullptr)
            gameScreen()->startGame(true);
        postChange(kIxoMsgPopHandler);
    }
    return true;
}
