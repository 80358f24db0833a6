// The factory's builders drawn on real Mesa: a coloured box where its anchors put it, the
// game's images and texts at their sizes, and nothing at all from entities whose files are
// missing.
#include "tests/game/ZorIZFactoryFixtures.h"

#include "engine/render/IxoTexture.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "game/screens/ZorIZGameArea.h"
#include "game/session/ZorIZGameSession.h"
#include "game/views/ZorIZGameHud.h"
#include "game/views/ZorIZWaveEntity.h"
#include "tests/support/gl/PloGLTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWidth  = kZorIZAreaWidth;
constexpr int kHeight = kZorIZAreaHeight;

class ZorIZFactoryGL : public PloGLTest {
protected:
    ZorIZFactoryGL() : PloGLTest(kWidth, kHeight) {}

    // Pixels of the frame that are not black.
    int litPixels() const
    {
        const std::vector<unsigned char> frame = mGL.readFrame();
        int                              lit   = 0;
        for (size_t i = 0; i + 3 < frame.size(); i += 4)
            lit += (frame[i] | frame[i + 1] | frame[i + 2]) != 0;
        return lit;
    }
};

} // namespace

TEST_F(ZorIZFactoryGL, AFrameIsABoxOfItsColourPlacedByItsAnchors)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    FactorySetup                   setup(FactorySetup::kNoFiles);
    std::unique_ptr<IxoQuadEntity> box = setup.factory.makeFrame({1, 0, 0, 1, 0}, {100, 50, 2, 16}, 40, 20);
    mGL.beginPixelFrame();
    box->drawRecursive();
    EXPECT_EQ(mGL.readRGB(80, 40), 0xFF0000u) << "the lower left corner";
    EXPECT_EQ(mGL.readRGB(119, 59), 0xFF0000u) << "the upper right corner";
    EXPECT_EQ(mGL.readRGB(79, 50), 0u);
    EXPECT_EQ(mGL.readRGB(120, 50), 0u);
    EXPECT_EQ(mGL.readRGB(100, 60), 0u);
    EXPECT_EQ(litPixels(), 40 * 20);
}

// The splash screen's pieces from the run folder's art: the loading logo at its size, the
// label and a button; the frame is left for review with PLO_GL_DUMP.
TEST_F(ZorIZFactoryGL, TheGamesImagesAndTextsDrawAtTheirSizes)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    FactorySetup                   setup;
    std::unique_ptr<IxoQuadEntity> logo    = setup.factory.makeImage(1032, kZorIZPlain, {4, 4, 1, 32});
    const IxoTexture*              texture = setup.factory.texture(1032);
    ASSERT_TRUE(texture->usable());
    EXPECT_EQ(logo->getWidth(), float(texture->mImageWidth));
    EXPECT_EQ(logo->getHeight(), float(texture->mImageHeight));
    std::unique_ptr<IxoStringEntity> loading =
        setup.factory.makeLabel("LOADING ...", 1042, kZorIZPlain, {242, 44, 2, 16}, -2);
    std::unique_ptr<IxoButtonEntity> play =
        setup.factory.makeButton({1122, 1005, 1000, nullptr, 0, 0, 0}, nullptr, {242, 120, 2, 16});

    mGL.beginPixelFrame();
    logo->drawRecursive();
    const int logoPixels = litPixels();
    EXPECT_GT(logoPixels, 0);
    EXPECT_EQ(mGL.readRGB(2, 2), 0u) << "nothing below and left of the image";
    loading->drawRecursive();
    const int withLabel = litPixels();
    play->drawRecursive();
    dumpFrame("-splash");

    // The label lights pixels inside its own box only.
    float box[4];
    loading->anchorOffset(box, true);
    EXPECT_GT(box[2], 40.0f);
    EXPECT_GE(withLabel, logoPixels);
    mGL.beginPixelFrame();
    loading->drawRecursive();
    const int labelPixels = litPixels();
    EXPECT_GT(labelPixels, 0);
    const std::vector<unsigned char> frame   = mGL.readFrame();
    int                              outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char* p = &frame[size_t(y * kWidth + x) * 4];
            const bool inBox       = x >= box[0] && x < box[0] + box[2] && y >= box[1] && y < box[1] + box[3];
            outside += !inBox && (p[0] | p[1] | p[2]) != 0;
        }
    EXPECT_EQ(outside, 0);
}

TEST_F(ZorIZFactoryGL, EntitiesOfMissingFilesDrawNothing)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    FactorySetup setup(FactorySetup::kNoFiles);
    while (!setup.factory.loadStep()) {
    }
    std::unique_ptr<IxoQuadEntity> background = setup.factory.makeImage(1026, kZorIZAdditive, {4, 4, 1, 32});
    std::unique_ptr<IxoFramesEntity> burst =
        setup.factory.makeFadingAnimation({1184, 0.7f, 3}, kZorIZAdditive, {62, 140});
    std::unique_ptr<IxoFramesEntity> minos =
        setup.factory.makeFrameAnimation({1016, 1, 1}, kZorIZPlain, {10, 10});
    std::unique_ptr<IxoStringEntity> text =
        setup.factory.makeLabel("PRESS ANY KEY", 1042, kZorIZPlain, {238, 40, 2, 16}, -2);
    mGL.beginPixelFrame();
    for (IxoEntity* entity : {static_cast<IxoEntity*>(background.get()), static_cast<IxoEntity*>(burst.get()),
                              static_cast<IxoEntity*>(minos.get()), static_cast<IxoEntity*>(text.get())}) {
        entity->startAnimations();
        entity->updateRecursive(0.3f);
        entity->drawRecursive();
    }
    EXPECT_EQ(litPixels(), 0);
}

// The background's waves take the background image's size and the three wave layers; the
// display is built in the mode it is given, bound to the session when there is one.
TEST_F(ZorIZFactoryGL, WavesAndTheDisplayAreBuiltFromTheGamesArt)
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    FactorySetup                     setup;
    std::unique_ptr<ZorIZWaveEntity> wave       = ZorIZWaveEntity::fromArt(setup.factory);
    const IxoTexture*                background = setup.factory.texture(1026);
    ASSERT_TRUE(background->usable());
    EXPECT_EQ(wave->getWidth(), float(background->mImageWidth));
    EXPECT_EQ(wave->getHeight(), float(background->mImageHeight));
    for (int32_t k = 0; k < ZorIZWaveEntity::kLayers; ++k)
        EXPECT_NE(wave->layer(k), nullptr) << "layer " << k;

    auto idle = std::make_unique<ZorIZGameHud>(&setup.factory);
    EXPECT_EQ(idle->session(), nullptr);
    std::unique_ptr<ZorIZGameSession> game = setup.factory.createGame(2, nullptr, nullptr);
    ASSERT_NE(game, nullptr);
    auto bound = std::make_unique<ZorIZGameHud>(&setup.factory, game.get());
    EXPECT_EQ(bound->session(), game.get());
    EXPECT_EQ(bound->mode(), 2);
    bound->bindSession(nullptr, 2);
}
