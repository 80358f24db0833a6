// The in-game display on real OpenGL: built from the run folder's art through the factory, bound
// to sessions of the four modes and driven by the placement bot's games; pictures of the game at
// its start, mid-game, during a line clear and at the end.
#include "tests/game/ModeBotGames.h"
#include "tests/game/ZorIZFactoryFixtures.h"
#include "tests/support/gl/PloGLTest.h"

#include "engine/render/IxoGL.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoNumberEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "engine/scene/IxoTimeBarEntity.h"
#include "engine/scene/IxoTween.h"
#include "game/KorPloFXLineClear.h"
#include "game/KorPloFXPlomirinoEcho.h"
#include "game/KorPloPieceEntity.h"
#include "game/KorPloPlayfieldEntity.h"
#include "game/ZorIZGameHud.h"
#include "game/ZorIZProfile.h"
#include "game/ZorIZSpinnerEntity.h"
#include "rules/qePieceQueue.h"


#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kScreenWidth = 484;
constexpr int kScreenHeight = 508;
constexpr float kHudX = 4.0f, kHudY = 4.0f;

// A display over the whole art set and a session of a mode bound to it, as the game screen
// makes them at a start: bound, then every animation started and stopped.
class HudRig {
public:
    explicit HudRig(int mode)
    {
        session = setup.factory.createGame(mode, &screen, &profile);
        screen.session = session.get();
        hud = std::make_unique<ZorIZGameHud>(&setup.factory);
        session->startGame(0x1234, 0x5EED, 0, false);
        hud->bindSession(session.get(), mode);
        hud->startAnimationsRecursive();
        hud->stopAnimationsRecursive();
    }
    ~HudRig()
    {
        hud.reset();
        session.reset();
    }

    void frame(float dt)
    {
        session->step(dt);
        hud->updateRecursive(dt);
    }
    void draw(const PloGLContext& gl)
    {
        gl.beginPixelFrame(0.02f, 0.03f, 0.08f);
        glPushMatrix();
        glTranslatef(kHudX, kHudY, 0.0f);
        hud->drawRecursive();
        glPopMatrix();
    }

    FactorySetup setup{FactorySetup::kAllFiles};
    ZorIZProfile profile{1};
    RecordingScreen screen;
    std::unique_ptr<ZorIZGameSession> session;
    std::unique_ptr<ZorIZGameHud> hud;
};

class ZorIZGameHudGLTest : public PloGLTest {
protected:
    ZorIZGameHudGLTest() : PloGLTest(kScreenWidth, kScreenHeight) {}

    // The pixel of a playfield cell's centre (column, visible row from the bottom) on screen.
    unsigned cellPixel(int column, int row) const
    {
        return mGL.readRGB(int(kHudX) + 128 + column * 22 + 11, int(kHudY) + 20 + row * 22 + 11);
    }
    static int brightness(unsigned rgb) { return int((rgb >> 16) & 255) + int((rgb >> 8) & 255) + int(rgb & 255); }
};

} // namespace

// The bot's game of each mode, frame by frame through the display, with a picture at its start,
// once the next queue and the hold box are full mid-game, in the middle of a line clear, and at
// the end.
class ZorIZGameHudModes : public ZorIZGameHudGLTest, public ::testing::WithParamInterface<int> {};

TEST_P(ZorIZGameHudModes, TheBotsGameLooksLikeAGame)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    const int mode = GetParam();
    const ModeSetup& setup = cModes[mode];
    const qePlacementBot::Result bot = botGame(setup, 0x1234);
    ASSERT_GT(bot.pieces, 20);
    HudRig rig(mode);
    const std::string name = ZorIZProfile::modeName(mode);

    size_t next = 0;
    uint8_t held = 0;
    bool midGame = false, clearing = false;
    int clearFrames = 0, fallFrames = 0;
    for (int frame = 0; frame < 20000 && !rig.session->over(); ++frame) {
        uint8_t want = held;
        const auto& entries = bot.keys.entries();
        while (next < entries.size() && entries[next].timeMs <= uint32_t(rig.session->match()->gameTimeMs()))
            want = entries[next++].input;
        if ((held & ~want) != 0)
            rig.session->keyUp(uint8_t(held & ~want));
        if ((want & ~held) != 0)
            rig.session->keyDown(uint8_t(want & ~held));
        held = want;
        rig.frame(cFrame);

        if (frame == 40) {
            rig.draw(mGL);
            dumpFrame("-" + name + "-start");
            // The playfield backdrop is dark, the next preview shows pieces.
            EXPECT_LT(brightness(cellPixel(0, 19)), 120);
        }
        const qePlayfield* match = rig.session->match();
        // Far enough into a piece's fall for the ghost to have faded in.
        // (master's pieces land at once and lock soon).
        const bool inPlay = match->phaseId() == qePlayfield::cPhaseFalling || match->phaseId() == qePlayfield::cPhaseLock;
        fallFrames = inPlay ? fallFrames + 1 : 0;
        if (!midGame && rig.session->mPieces >= 30 && match->mHeldPiece != nullptr &&
            fallFrames == (mode == 3 ? 8 : 30)) {
            midGame = true;
            rig.draw(mGL);
            dumpFrame("-" + name + "-mid");
            // Some cell of the bottom row holds a locked mino, drawn brighter than the backdrop.
            int lit = 0;
            for (int c = 0; c < 10; ++c)
                lit += brightness(cellPixel(c, 0)) > 150 ? 1 : 0;
            EXPECT_GT(lit, 0);
        }
        clearFrames = match->phaseId() == qePlayfield::cPhaseAnimate ? clearFrames + 1 : 0;
        if (!clearing && clearFrames == 6) {
            clearing = true;
            rig.draw(mGL);
            dumpFrame("-" + name + "-clear");
            // The lowest cleared row is taken by line clear 0 (the last one built).
            EXPECT_EQ(rig.hud->mLineClears[3]->state(), KorPloFXLineClear::kShowing);
            EXPECT_TRUE(rig.hud->mLineClears[3]->mVisible);
        }
    }
    EXPECT_TRUE(midGame);
    EXPECT_TRUE(clearing);
    rig.session->setPaused(true);
    for (int i = 0; i < 60; ++i)
        rig.frame(cFrame);
    rig.draw(mGL);
    dumpFrame("-" + name + "-over");
}

INSTANTIATE_TEST_SUITE_P(Modes, ZorIZGameHudModes, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(ZorIZProfile::modeName(info.param));
                         });

TEST_F(ZorIZGameHudGLTest, EachModeShowsItsOwnElements)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    const struct {
        int mode;
        const char* title;
        bool clock, bar, level;
        float warning;
    } modes[] = {
        {0, "MARATHON", false, false, true, -1.0f},
        {1, "CHALLENGE", true, true, true, 60.0f},
        {2, "SPRINT", true, false, false, -1.0f},
        {3, "MASTER", true, false, true, -1.0f},
    };
    for (const auto& m : modes) {
        HudRig rig(m.mode);
        ZorIZGameHud& hud = *rig.hud;
        SCOPED_TRACE(m.title);
        EXPECT_STREQ(hud.mModeTitle->text()->getText(), m.title);
        EXPECT_EQ(hud.mClock->mVisible, m.clock);
        EXPECT_EQ(hud.mGameTimerLabel->mVisible, m.clock);
        EXPECT_EQ(hud.mLevelBar->mVisible, m.bar);
        EXPECT_EQ(hud.mLevelTimerLabel->mVisible, m.bar);
        EXPECT_EQ(hud.mLevel->mVisible, m.level);
        EXPECT_EQ(hud.mLevelLabel->mVisible, m.level);
        EXPECT_TRUE(hud.mGoal->mVisible && hud.mGoalLabel->mVisible && hud.mScore->mVisible);
        EXPECT_FLOAT_EQ(hud.mClock->mWarningLimit, m.warning);
        EXPECT_EQ(hud.mClock->mValue, m.mode == 1 ? rig.session->timeValue() : &rig.session->mTimeSeconds);
        EXPECT_EQ(hud.mScore->mValue, &rig.session->mScore);
        EXPECT_EQ(hud.mLevelBar->mValue, &rig.session->mLevelSeconds);
        EXPECT_EQ(rig.session->hud(), &hud);
        // A game played (not watched): no date texts, and a guest has no name.
        EXPECT_FALSE(hud.mRecordedOnLabel->mVisible);
        EXPECT_FALSE(hud.mRecordDate->mVisible);
        EXPECT_STREQ(hud.mPlayerName->text()->getText(), "");
        // At rest every effect sits at its end value.
        EXPECT_FLOAT_EQ(hud.mBanner->font()->mA, 0.0f);
        EXPECT_FLOAT_EQ(static_cast<IxoTextureState*>(hud.mMatrix->renderState())->mA, 0.4f);
    }
}

TEST_F(ZorIZGameHudGLTest, BannersScoreGainAndHiding)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    HudRig rig(0);
    ZorIZGameHud& hud = *rig.hud;
    const struct {
        int lines;
        bool tSpin, backToBack, combo;
        int comboCount;
        const char* text;
    } clears[] = {
        {2, true, true, true, 4, "BACK-TO-BACK"}, {1, false, false, true, 3, "COMBO 3"},
        {4, false, false, false, 0, "PLOMIR"},    {5, false, false, false, 0, "PLOMIR"},
        {0, true, false, false, 0, "T-SPIN"},     {3, true, false, false, 0, "T-SPIN TRIPLE"},
    };
    for (const auto& c : clears) {
        hud.stopAnimationsRecursive();
        hud.showLineClear(c.lines, c.tSpin, c.backToBack, c.combo, c.comboCount);
        EXPECT_STREQ(hud.bannerText(), c.text) << c.lines;
        // The banner, both bursts and the matrix flash replay even when the text is kept.
        EXPECT_FLOAT_EQ(hud.mBanner->font()->mA, 0.8f);
        EXPECT_FLOAT_EQ(static_cast<IxoTextureState*>(hud.mMatrix->renderState())->mA, 0.7f);
        EXPECT_FLOAT_EQ(hud.mClearBurst->mTransform.mScale[0], 0.1f);
    }
    hud.update(0.5f);
    hud.updateRecursive(0.5f);
    rig.draw(mGL);
    dumpFrame("-tspin-banner");

    hud.showScoreGain(1200);
    EXPECT_STREQ(hud.gainText(), "+1200");
    EXPECT_FLOAT_EQ(hud.mGainRise->mFrom, 31.0f);
    EXPECT_FLOAT_EQ(hud.mGainRise->mTo, 163.0f);
    EXPECT_FLOAT_EQ(hud.mGain->mTransform.mTranslation[1], 31.0f);

    hud.setHidden(true);
    EXPECT_FALSE(hud.mInfoPanel->mVisible);
    EXPECT_TRUE(hud.mPlayfield->mVisible);
    EXPECT_TRUE(hud.mNextPreview->mVisible && hud.mHoldOutline->mVisible && hud.mScore->mVisible);
    EXPECT_FALSE(hud.mPlayfield->isVisibleInTree(true));
    hud.setHidden(false);
    EXPECT_TRUE(hud.mPlayfield->isVisibleInTree(true));
}

// A queue shorter than the preview animates only the views it has; an empty hold echo shows
// nothing; a display without a session draws nothing and refuses nothing.
TEST_F(ZorIZGameHudGLTest, HostileStatesDrawSomethingSensibleOrNothing)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    FactorySetup setup;
    ZorIZGameHud lone(&setup.factory);
    lone.onNextPiece();
    lone.onHold();
    lone.onLock();
    lone.onHardDrop();
    lone.onHardDropStep();
    lone.showScoreGain(5);
    lone.updateRecursive(0.016f);
    mGL.beginPixelFrame();
    lone.drawRecursive();
    EXPECT_EQ(mGL.readRGB(4 + 128 + 11, 4 + 20 + 11), 0x000000u);

    HudRig rig(0);
    rig.hud->mHoldEcho->play();
    for (int t = 1; t <= KorPloFXPlomirinoEcho::kTypes; ++t)
        EXPECT_FALSE(rig.hud->mHoldEcho->child(t)->mVisible) << t;

    // The lock echo turned as the piece lay: rotation 3 shows -270 degrees.
    rig.hud->mLockEcho->place(2, 3, 4, 1);
    EXPECT_FLOAT_EQ(rig.hud->mLockEcho->mTransform.mTranslation[0], 4.0f * 22.0f);
    EXPECT_FLOAT_EQ(rig.hud->mLockEcho->mTransform.mTranslation[1], 3.5f * 22.0f);
}
