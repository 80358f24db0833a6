// The in-game display on real OpenGL: built from the run folder's art through the factory, bound
// to sessions of the four modes and driven by the placement bot's games; pictures of the game at
// its start, mid-game, during a line clear and at the end.
#include "tests/game/ModeBotGames.h"
#include "tests/game/ZorIZFactoryFixtures.h"
#include "tests/support/gl/PloGLTest.h"

#include "engine/core/IxoRandom.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoGeneratedMesh.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoNumberEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "engine/scene/IxoTimeBarEntity.h"
#include "engine/scene/IxoTween.h"
#include "game/profile/ZorIZProfile.h"
#include "game/session/ZorIZGameMode.h"
#include "game/views/KorPloFXLineClear.h"
#include "game/views/KorPloFXPlomirinoEcho.h"
#include "game/views/KorPloFXTrail.h"
#include "game/views/KorPloPieceEntity.h"
#include "game/views/KorPloPlayfieldEntity.h"
#include "game/views/ZorIZGameHud.h"
#include "game/views/ZorIZSpinnerEntity.h"
#include "game/views/ZorIZWaveEntity.h"
#include "rules/match/qeCell.h"
#include "rules/match/qePieceQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int   kScreenWidth  = 484;
constexpr int   kScreenHeight = 508;
constexpr float kHudX = 4.0f, kHudY = 4.0f;

// A display over the whole art set and a session of a mode bound to it, as the game screen
// makes them at a start: bound, then every animation started and stopped.
class HudRig {
public:
    explicit HudRig(int mode, FactorySetup::Files files = FactorySetup::kAllFiles) : setup(files)
    {
        // The bursts draw from the application's generator; the pictures must not depend on the
        // tests that ran before.
        ixoSrand(1);
        session        = setup.factory.createGame(mode, &screen, &profile);
        screen.session = session.get();
        hud            = std::make_unique<ZorIZGameHud>(&setup.factory);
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

    FactorySetup                      setup;
    ZorIZProfile                      profile{1};
    RecordingScreen                   screen;
    std::unique_ptr<ZorIZGameSession> session;
    std::unique_ptr<ZorIZGameHud>     hud;
};

class ZorIZGameHudGLTest : public PloGLTest {
protected:
    ZorIZGameHudGLTest() : PloGLTest(kScreenWidth, kScreenHeight) {}

    // The pixel of a playfield cell's centre (column, visible row from the bottom) on screen.
    unsigned cellPixel(int column, int row) const
    {
        return mGL.readRGB(int(kHudX) + 128 + column * 22 + 11, int(kHudY) + 20 + row * 22 + 11);
    }
    static int brightness(unsigned rgb)
    {
        return int((rgb >> 16) & 255) + int((rgb >> 8) & 255) + int(rgb & 255);
    }

    // The picture of a point of a game against the one kept with the tests: Mesa draws the same
    // game the same way, so only a few pixels may differ.
    void expectPicture(const std::string& name) const
    {
        expectMatchesReference(std::string(PLO_SOURCE_DIR) + "/tests/game/gl/reference/" + name + ".png",
                               "-" + name, kMaxDifferingPixels);
    }
    static constexpr long kMaxDifferingPixels = 600;
};

// The bot's held keys reach the session between frames: the keys let go are released, the new
// ones pressed.
class BotKeys {
public:
    explicit BotKeys(const qeInputTimeline& keys) : mKeys(keys) {}
    void feed(KorPloGame& game)
    {
        uint8_t     want    = mHeld;
        const auto& entries = mKeys.entries();
        while (mNext < entries.size() && entries[mNext].timeMs <= uint32_t(game.match()->gameTimeMs()))
            want = entries[mNext++].input;
        if ((mHeld & ~want) != 0)
            game.keyUp(uint8_t(mHeld & ~want));
        if ((want & ~mHeld) != 0)
            game.keyDown(uint8_t(want & ~mHeld));
        mHeld = want;
    }

private:
    const qeInputTimeline& mKeys;
    size_t                 mNext = 0;
    uint8_t                mHeld = 0;
};

// The rows the rules mark for clearing: the last cell of the row carries the clear's animation.
int clearedRows(const qePlayfield& match)
{
    int rows = 0;
    for (int f = 0; f < match.height(); ++f) {
        const qeCell* last = match.cellAt(match.width() - 1, f);
        rows += last != nullptr && last->mAnimation != nullptr ? 1 : 0;
    }
    return rows;
}

} // namespace

// The bot's game of each mode, frame by frame through the display, with a picture at its start,
// once the next queue and the hold box are full mid-game, in the middle of a line clear, and at
// the end.
class ZorIZGameHudModes : public ZorIZGameHudGLTest, public ::testing::WithParamInterface<int> {};

TEST_P(ZorIZGameHudModes, TheBotsGameLooksLikeAGame)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    const int                    mode  = GetParam();
    const ModeSetup&             setup = cModes[mode];
    const qePlacementBot::Result bot   = botGame(setup, 0x1234);
    ASSERT_GT(bot.pieces, 20);
    HudRig            rig(mode);
    const std::string name = zorizModeName(mode);

    BotKeys keys(bot.keys);
    bool    midGame = false, clearing = false;
    int     clearFrames = 0, fallFrames = 0;
    int     clears[5] = {};
    for (int frame = 0; frame < 20000 && !rig.session->over(); ++frame) {
        keys.feed(*rig.session);
        rig.frame(cFrame);

        if (frame == 3) {
            rig.draw(mGL);
            expectPicture(name + "-start");
            // The playfield backdrop is dark, the next preview shows pieces.
            EXPECT_LT(brightness(cellPixel(0, 19)), 120);
        }
        const qePlayfield* match = rig.session->match();
        // The locking view shows only while the lock delay runs.
        EXPECT_EQ(rig.hud->parts().locking->mVisible, match->phaseId() == qePlayfield::kPhaseLock) << frame;
        // Far enough into a piece's fall for its ghost to show, half faded in (the bot places a
        // piece in a dozen frames or so; master's pieces land at once and lock soon).
        const bool inPlay =
            match->phaseId() == qePlayfield::kPhaseFalling || match->phaseId() == qePlayfield::kPhaseLock;
        fallFrames = inPlay ? fallFrames + 1 : 0;
        if (!midGame && rig.session->stats().pieces >= 30 && match->heldPiece() != nullptr &&
            fallFrames == (mode == 3 ? 8 : 12)) {
            midGame = true;
            rig.draw(mGL);
            expectPicture(name + "-mid");
            // Some cell of the bottom row holds a locked mino, drawn brighter than the backdrop.
            int lit = 0;
            for (int c = 0; c < 10; ++c)
                lit += brightness(cellPixel(c, 0)) > 150 ? 1 : 0;
            EXPECT_GT(lit, 0);
            if (mode == 0) {
                // Paused, as the game screen pauses: the panel hidden, and no piece anywhere, so
                // the next preview shows its frame alone.
                rig.session->setPaused(true);
                rig.hud->setHidden(true);
                rig.draw(mGL);
                expectPicture(name + "-paused");
                rig.hud->setHidden(false);
                rig.session->setPaused(false);
            }
        }
        clearFrames = match->phaseId() == qePlayfield::kPhaseAnimate ? clearFrames + 1 : 0;
        if (clearFrames == 1) {
            // Line clear k shows the (k + 1)-th cleared row from the bottom; the others stay idle.
            const int rows = clearedRows(*match);
            ++clears[std::min(rows, 4)];
            for (int slot = 0; slot < ZorIZGameHud::kLineClears; ++slot) {
                const KorPloFXLineClear& clear = *rig.hud->parts().lineClears[slot];
                EXPECT_EQ(clear.state() == KorPloFXLineClear::kShowing, clear.index() < rows)
                    << "slot " << slot << " of a clear of " << rows << " rows";
            }
        }
        if (!clearing && clearFrames == 6) {
            clearing = true;
            rig.draw(mGL);
            expectPicture(name + "-clear");
        }
    }
    EXPECT_TRUE(midGame);
    EXPECT_TRUE(clearing);
    EXPECT_GT(clears[1] + clears[2] + clears[3] + clears[4], 0);
    EXPECT_EQ(clears[0], 0) << "a clear animation without a marked row";
    rig.session->setPaused(true);
    for (int i = 0; i < 60; ++i)
        rig.frame(cFrame);
    // Bursting blocks fade within 3 s or leave the bottom; then every line clear rests (unless
    // the game ended in the middle of a clear, which then stays as it was).
    for (int i = 0; i < 200; ++i)
        rig.hud->updateRecursive(cFrame);
    const int lastPhase = rig.session->match()->phaseId();
    if (lastPhase != qePlayfield::kPhaseAnimate && lastPhase != qePlayfield::kPhaseEliminate) {
        for (KorPloFXLineClear* clear : rig.hud->parts().lineClears)
            EXPECT_EQ(clear->state(), KorPloFXLineClear::kIdle);
    }
    // The last clear may go past the goal (the master game here ends 2 lines beyond it): the goal
    // shows no lines left, never a negative count.
    const std::string goal = rig.hud->parts().goal->text()->getText();
    EXPECT_EQ(goal.find('-'), std::string::npos) << goal;
    rig.draw(mGL);
    expectPicture(name + "-over");
}

INSTANTIATE_TEST_SUITE_P(Modes, ZorIZGameHudModes, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(zorizModeName(info.param));
                         });

TEST_F(ZorIZGameHudGLTest, EachModeShowsItsOwnElements)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    const struct {
        int         mode;
        const char* title;
        bool        clock, bar, level;
        float       warning;
    } modes[] = {
        {0, "MARATHON", false, false, true, -1.0f},
        {1, "CHALLENGE", true, true, true, 60.0f},
        {2, "SPRINT", true, false, false, -1.0f},
        {3, "MASTER", true, false, true, -1.0f},
    };
    for (const auto& m : modes) {
        HudRig        rig(m.mode);
        ZorIZGameHud& hud = *rig.hud;
        SCOPED_TRACE(m.title);
        EXPECT_STREQ(hud.parts().modeTitle->text()->getText(), m.title);
        EXPECT_EQ(hud.parts().clock->mVisible, m.clock);
        EXPECT_EQ(hud.parts().gameTimerLabel->mVisible, m.clock);
        EXPECT_EQ(hud.parts().levelBar->mVisible, m.bar);
        EXPECT_EQ(hud.parts().levelTimerLabel->mVisible, m.bar);
        EXPECT_EQ(hud.parts().level->mVisible, m.level);
        EXPECT_EQ(hud.parts().levelLabel->mVisible, m.level);
        EXPECT_TRUE(hud.parts().goal->mVisible && hud.parts().goalLabel->mVisible &&
                    hud.parts().score->mVisible);
        EXPECT_FLOAT_EQ(hud.parts().clock->mWarningLimit, m.warning);
        EXPECT_EQ(hud.parts().clock->mValue,
                  m.mode == 1 ? rig.session->timeValue() : &rig.session->stats().timeSeconds);
        EXPECT_EQ(hud.parts().score->mValue, &rig.session->stats().score);
        EXPECT_EQ(hud.parts().levelBar->mValue, &rig.session->stats().levelSeconds);
        EXPECT_EQ(rig.session->hud(), &hud);
        // A game played (not watched): no date texts, and a guest has no name.
        EXPECT_FALSE(hud.parts().recordedOnLabel->mVisible);
        EXPECT_FALSE(hud.parts().recordDate->mVisible);
        EXPECT_STREQ(hud.parts().playerName->text()->getText(), "");
        // At rest every effect sits at its end value.
        EXPECT_FLOAT_EQ(hud.parts().banner->font()->mA, 0.0f);
        EXPECT_FLOAT_EQ(static_cast<IxoTextureState*>(hud.parts().matrix->renderState())->mA, 0.4f);
    }
}

TEST_F(ZorIZGameHudGLTest, BannersScoreGainAndHiding)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    HudRig        rig(0);
    ZorIZGameHud& hud = *rig.hud;
    const struct {
        int         lines;
        bool        tSpin, backToBack, combo;
        int         comboCount;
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
        EXPECT_FLOAT_EQ(hud.parts().banner->font()->mA, 0.8f);
        EXPECT_FLOAT_EQ(static_cast<IxoTextureState*>(hud.parts().matrix->renderState())->mA, 0.7f);
        EXPECT_FLOAT_EQ(hud.parts().clearBurst->mTransform.mScale[0], 0.1f);
        // Every name grows from 0.7 to its full size and, full size at x 8, ends before the
        // playfield's frame at 128.
        EXPECT_FLOAT_EQ(hud.parts().banner->mTransform.mScale[0], 0.7f);
        EXPECT_FLOAT_EQ(hud.parts().banner->mTransform.mScale[1], 0.7f);
        EXPECT_LE(8.0f + hud.parts().banner->measureWidth(), 128.0f) << c.text;
    }
    hud.updateRecursive(1.5f);
    EXPECT_FLOAT_EQ(hud.parts().banner->mTransform.mScale[0], 1.0f);
    EXPECT_FLOAT_EQ(hud.parts().banner->mTransform.mScale[1], 1.0f);
    for (const char* name : {"SINGLE", "DOUBLE", "TRIPLE", "T-SPIN SINGLE", "T-SPIN DOUBLE", "COMBO 10"}) {
        hud.parts().banner->setText(name);
        EXPECT_LE(8.0f + hud.parts().banner->measureWidth(), 128.0f) << name;
    }
    // The longest name with a level up, early, while the bursts behind them are bright.
    hud.stopAnimationsRecursive();
    hud.showLineClear(1, false, true, false, 0);
    hud.onLevelUp();
    hud.updateRecursive(0.2f);
    rig.draw(mGL);
    expectPicture("tspin-banner");

    hud.showScoreGain(1200);
    EXPECT_STREQ(hud.gainText(), "+1200");
    EXPECT_FLOAT_EQ(hud.parts().gainRise->mFrom, 31.0f);
    EXPECT_FLOAT_EQ(hud.parts().gainRise->mTo, 163.0f);
    EXPECT_FLOAT_EQ(hud.parts().gain->mTransform.mTranslation[1], 31.0f);

    hud.setHidden(true);
    EXPECT_FALSE(hud.parts().infoPanel->mVisible);
    EXPECT_TRUE(hud.parts().playfield->mVisible);
    EXPECT_TRUE(hud.parts().nextPreview->mVisible && hud.parts().holdOutline->mVisible &&
                hud.parts().score->mVisible);
    EXPECT_FALSE(hud.parts().playfield->isVisibleInTree(true));
    hud.setHidden(false);
    EXPECT_TRUE(hud.parts().playfield->isVisibleInTree(true));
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
    rig.hud->parts().holdEcho->play();
    for (int t = 1; t <= KorPloFXPlomirinoEcho::kTypes; ++t)
        EXPECT_FALSE(rig.hud->parts().holdEcho->child(t)->mVisible) << t;

    // Detached before its session goes: nothing of the game is read or drawn any more.
    for (int i = 0; i < 120; ++i)
        rig.frame(cFrame);
    rig.hud->bindSession(nullptr, 0);
    rig.hud->updateRecursive(cFrame);
    rig.draw(mGL);
    for (int c = 0; c < 10; ++c)
        EXPECT_LT(brightness(cellPixel(c, 0)), 120) << c;
    EXPECT_EQ(rig.hud->parts().playfield->session(), nullptr);
    rig.session->setHud(nullptr);

    // The lock echo turned as the piece lay: rotation 3 shows -270 degrees.
    rig.hud->parts().lockEcho->place(2, 3, 4, 1);
    EXPECT_FLOAT_EQ(rig.hud->parts().lockEcho->mTransform.mTranslation[0], 4.0f * 22.0f);
    EXPECT_FLOAT_EQ(rig.hud->parts().lockEcho->mTransform.mTranslation[1], 3.5f * 22.0f);
}

// Without any art file every texture is empty: the display still builds, plays a whole bot game
// through every hook and draws nothing it cannot (no frame strips, no fonts, no flash frames).
TEST_F(ZorIZGameHudGLTest, WithoutArtAWholeGameStillPlaysAndDraws)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    const qePlacementBot::Result bot = botGame(cModes[0], 0x1234);
    HudRig                       rig(0, FactorySetup::kRuleFiles);
    BotKeys                      keys(bot.keys);
    for (int frame = 0; frame < 20000 && !rig.session->over(); ++frame) {
        keys.feed(*rig.session);
        rig.frame(cFrame);
        if (frame % 7 == 0)
            rig.draw(mGL);
    }
    EXPECT_TRUE(rig.session->over());
    EXPECT_EQ(rig.session->stats().pieces, bot.pieces);
}

// The spinner's layers are thirds of its strip, centred, and turn a quarter once per restart; the
// wave's layers scroll in alternating directions over the middle of their textures.
TEST_F(ZorIZGameHudGLTest, SpinnerAndWaveMove)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    FactorySetup setup;
    IxoTexture*  strip = setup.factory.texture(1052);
    ASSERT_NE(strip, nullptr);
    ZorIZSpinnerEntity spinner(strip);
    ASSERT_EQ(spinner.childCount(), 3);
    IxoTextureState probe(1, 1, 1, 1, strip, IxoRenderState::kBlendAlpha);
    const float     w = float(int(probe.imageWidth()) / 3), h = probe.imageHeight();
    const float     fx = probe.usedFractionX() / 3.0f;
    for (int i = 0; i < 3; ++i) {
        IxoGeneratedMesh* quad = spinner.layer(i)->quadMesh();
        EXPECT_FLOAT_EQ(quad->vertexFloat(0, 0), std::floor(-w / 2)) << i;
        EXPECT_FLOAT_EQ(quad->vertexFloat(0, 1), std::floor(-h / 2)) << i;
        EXPECT_FLOAT_EQ(quad->quadWidth(0), w) << i;
        EXPECT_FLOAT_EQ(quad->vertexFloat(0, 3), float(i) * fx) << i;
    }
    spinner.restart();
    spinner.updateRecursive(0.2f);
    EXPECT_FLOAT_EQ(spinner.layer(0)->mTransform.mRotation[2], 45.0f);
    EXPECT_FLOAT_EQ(spinner.layer(1)->mTransform.mRotation[2], -45.0f);
    spinner.updateRecursive(1.0f);
    spinner.updateRecursive(1.0f);
    EXPECT_FLOAT_EQ(spinner.layer(2)->mTransform.mRotation[2], 90.0f);

    IxoTexture*     waves[3] = {setup.factory.texture(1034), setup.factory.texture(1036),
                                setup.factory.texture(1038)};
    ZorIZWaveEntity wave(476, 500, waves);
    IxoTextureState first(1, 1, 1, 1, waves[0], IxoRenderState::kBlendAdd);
    const float     wfx = first.usedFractionX(), wfy = first.usedFractionY();
    EXPECT_TRUE(wave.animating());
    wave.updateRecursive(4.0f);
    wave.updateRecursive(0.0f);
    const float expected[3] = {2.0f * 4.0f / 24.0f, 2.0f * 4.0f / 20.0f, 2.0f * 4.0f / 16.0f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(wave.value(k), expected[k], 1e-4f) << k;
        IxoGeneratedMesh* quad = wave.layer(k)->quadMesh();
        const float       s    = k == 1 ? -1.0f : 1.0f;
        EXPECT_NEAR(quad->vertexFloat(0, 3), s * expected[k] * wfx, 1e-4f) << k;
        EXPECT_NEAR(quad->vertexFloat(0, 4), 0.1f * wfy, 1e-6f) << k;
    }
    wave.setColour(1.0f, 0.5f, 0.0f);
    auto* state = static_cast<IxoTextureState*>(wave.layer(2)->renderState());
    EXPECT_FLOAT_EQ(state->mG, 0.5f);
    EXPECT_FLOAT_EQ(state->mA, 0.6f);
    // Looping: 20 s into the 16-s layer is a quarter pass.
    wave.setAnimating(true);
    wave.updateRecursive(20.0f);
    EXPECT_NEAR(wave.value(2), 0.5f, 1e-3f);
}

// A hard-drop trail fades out in 0.55 s and stops drawing; the next drop builds it afresh, and a
// drop step lowers only its bottom edge.
TEST_F(ZorIZGameHudGLTest, TheHardDropTrailFadesAndIsBuiltAgain)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    HudRig rig(0);
    for (int i = 0; i < 10 && rig.session->pieceRect() == nullptr; ++i)
        rig.frame(cFrame);
    ASSERT_NE(rig.session->pieceRect(), nullptr);
    KorPloFXHardDropTrail& trail = *rig.hud->parts().dropTrail;
    for (int round = 0; round < 2; ++round) {
        rig.hud->onHardDrop();
        EXPECT_FLOAT_EQ(trail.currentAlpha(), KorPloFXHardDropTrail::kStartAlpha);
        const float top    = trail.mesh()->vertexFloat(2, 1);
        const float bottom = trail.mesh()->vertexFloat(0, 1);
        rig.hud->onHardDropStep();
        EXPECT_FLOAT_EQ(trail.mesh()->vertexFloat(0, 1), bottom - 22.0f);
        EXPECT_FLOAT_EQ(trail.mesh()->vertexFloat(2, 1), top);
        // The update copies what the fade wrote in the frame before.
        trail.updateRecursive(0.25f);
        trail.updateRecursive(0.0f);
        EXPECT_GT(trail.colorState()->mA, 0.05f);
        EXPECT_FLOAT_EQ(trail.mesh()->vertexFloat(0, 6), trail.currentAlpha());
        trail.updateRecursive(0.35f);
        trail.updateRecursive(0.0f);
        EXPECT_FLOAT_EQ(trail.currentAlpha(), 0.0f);
        EXPECT_FALSE(trail.colorState()->isVisible());
    }
}

// Watching a recording names the holder and shows the record's date; a game of one's own shows
// the user name only when logged in, and no date.
TEST_F(ZorIZGameHudGLTest, WatchingNamesTheHolderAndShowsTheDate)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    HudRig rig(2);
    for (int i = 0; i < 120; ++i)
        rig.frame(cFrame);
    rig.profile.displayName().setText("Ada Kestrel");
    rig.profile.userName().setText("ada");
    ASSERT_GT(rig.profile.dateText(1185840000), 0); // 31 July 2007, midday UTC
    ASSERT_TRUE(rig.session->replayLast(0x5EED));
    ASSERT_NE(rig.session->playback(), nullptr);
    rig.hud->bindSession(rig.session.get(), 2);
    EXPECT_STREQ(rig.hud->parts().playerName->text()->getText(), "Ada Kestrel");
    EXPECT_TRUE(rig.hud->parts().recordedOnLabel->mVisible);
    EXPECT_TRUE(rig.hud->parts().recordDate->mVisible);
    EXPECT_STREQ(rig.hud->parts().recordDate->text()->getText(), rig.profile.dateTextBuffer());

    ASSERT_TRUE(rig.session->startGame(0x99, 0x5EED, 0, false));
    rig.hud->bindSession(rig.session.get(), 2);
    EXPECT_STREQ(rig.hud->parts().playerName->text()->getText(), ""); // a guest
    EXPECT_FALSE(rig.hud->parts().recordedOnLabel->mVisible);
    EXPECT_FALSE(rig.hud->parts().recordDate->mVisible);
}
