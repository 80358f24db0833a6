// Mesh entities on real Mesa: alpha threshold, blending, textured quads, frames and the time bar.
#include "engine/render/IxoBMPTexture.h"
#include "engine/render/IxoCamera.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoViewport.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoGeneratedMesh.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoTimeBarEntity.h"
#include "engine/scene/IxoView.h"
#include "tests/support/PloBMPWriter.h"
#include "tests/support/gl/PloGLTest.h"
#include "tests/support/gl/recorder/PloGLRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class IxoMeshGL : public PloGLTest {};

// Decodes a BMP held in memory and uploads it, so it needs a current GL context. With strip set,
// the first row is the marker row that divides the image into frames. The buffer lasts only until
// the return, and the upload is finished by then.
std::unique_ptr<IxoBMPTexture> textureOf(const std::vector<uint8_t>& bytes, bool strip)
{
    const IxoBuffer file(static_cast<int32_t>(bytes.size()), bytes.data());
    auto            texture = std::make_unique<IxoBMPTexture>(&file, strip, false);
    texture->upload();
    return texture;
}

// A w x h box of one colour state, at (x, y).
IxoQuadEntity* colourBox(float x, float y, float w, float h, IxoRenderState* state, int32_t format = 0)
{
    IxoQuadEntity* box = new IxoQuadEntity(format);
    // The state's initial reference is dropped here, so a caller passes a freshly made state and
    // leaves the box as its holder. Passing the same state to two calls would drop that reference
    // twice.
    state->dropInitialRef();
    box->setRenderState(state);
    // The mesh and the entity each keep a size of their own, so both are set to w and h here.
    box->mesh()->scale(w, h, 1);
    box->mWidth                     = w;
    box->mHeight                    = h;
    box->mTransform.mTranslation[0] = x;
    box->mTransform.mTranslation[1] = y;
    return box;
}

// An image quad at (x, y) showing the texture at its pixel size.
IxoQuadEntity* imageBox(float x, float y, IxoTexture* texture, float r = 1, float g = 1, float b = 1)
{
    // This function does not drop the state's initial reference, because colourBox does that for
    // it.
    IxoTextureState* state = new IxoTextureState(r, g, b, 1, texture, IxoRenderState::kBlendAlpha);
    IxoQuadEntity* box = colourBox(x, y, float(texture->mImageWidth), float(texture->mImageHeight), state, 8);
    // The texture coordinates are scaled by the used share, so that the quad shows the image alone
    // even where it fills only part of the texture.
    box->mesh()->scaleTexCoords(texture->mUsedX, texture->mUsedY, 1);
    return box;
}

// A shift of 16 takes red, 8 green and 0 blue: channel(0xFF8000, 8) is 0x80, or 128.
int channel(unsigned rgb, int shift)
{
    return int(rgb >> shift & 255);
}

} // namespace

TEST_F(IxoMeshGL, AnAlphaOfOneHundredthDrawsNothingAndJustAboveItDraws)
{
    // Even an alpha of 0.01 would leave about 0.01 * 255 = 2.55 on black, so a pixel of exactly 0,
    // together with the empty recording, shows that the draw was skipped and not merely faint.
    std::unique_ptr<IxoQuadEntity> hidden(colourBox(0, 0, 64, 64, new IxoColorState(1, 1, 1, 0.01f, 1)));
    {
        PloGLRecording recording;
        hidden->drawRecursive();
        EXPECT_TRUE(recording.calls().empty()) << recording.calls().front();
    }
    glFinish();
    EXPECT_EQ(mGL.readRGB(32, 32), 0x000000u);
    std::unique_ptr<IxoQuadEntity> shown(colourBox(0, 0, 64, 64, new IxoColorState(1, 1, 1, 0.0101f, 1)));
    shown->drawRecursive();
    glFinish();
    // 0.0101 * 255 is about 2.6, so the test asks only for something above zero and not for an
    // exact value.
    EXPECT_GT(channel(mGL.readRGB(32, 32), 0), 0);
}

TEST_F(IxoMeshGL, AlphaBlendingHalvesAndAdditiveBlendingSaturates)
{
    // The grey background is what makes the results distinct. On the left, black covers it and
    // half white then gives 128; without the black box the result would be about 191. On the
    // right, 0.5 + 0.8 = 1.3 is clamped to full white, where plain alpha blending would reach only
    // 0.9.
    mGL.beginPixelFrame(0.5f, 0.5f, 0.5f);
    std::unique_ptr<IxoQuadEntity> black(colourBox(0, 0, 32, 64, new IxoColorState(0, 0, 0, 1, 0)));
    std::unique_ptr<IxoQuadEntity> half(colourBox(0, 0, 32, 64, new IxoColorState(1, 1, 1, 0.5f, 1)));
    std::unique_ptr<IxoQuadEntity> add(colourBox(32, 0, 32, 64, new IxoColorState(1, 1, 1, 0.8f, 2)));
    black->drawRecursive();
    half->drawRecursive();
    add->drawRecursive();
    glFinish();
    EXPECT_NEAR(channel(mGL.readRGB(10, 10), 0), 128, 2);
    EXPECT_EQ(mGL.readRGB(40, 10), 0xFFFFFFu);
}

TEST_F(IxoMeshGL, PerVertexAlphaOfAColouredQuad)
{
    // Format 3: white on the left edge fully transparent, on the right opaque.
    std::unique_ptr<IxoQuadEntity> ramp(colourBox(0, 0, 64, 64, new IxoColorState(1, 1, 1, 1, 1), 3));
    IxoMesh*                       mesh = ramp->mesh();
    // Vertices 0 and 1 are the left edge, 2 and 3 the right. Colour and alpha are both
    // interpolated between them, so each pixel over black shows the product of the two.
    mesh->setColor(0, 1, 1, 1, 0);
    mesh->setColor(1, 1, 1, 1, 0);
    mesh->setColor(2, 1, 0.5f, 0, 1);
    mesh->setColor(3, 1, 0.5f, 0, 1);
    ramp->drawRecursive();
    glFinish();
    // Pixel 32 has its centre at 32.5 / 64, an alpha of about 0.51, hence red near 128. At pixel
    // 62 the alpha is about 0.98 and the green about 0.51, and their product of 0.5 gives a green
    // near 126.
    const unsigned left = mGL.readRGB(1, 32), middle = mGL.readRGB(32, 32), right = mGL.readRGB(62, 32);
    EXPECT_LT(channel(left, 16), 10);
    EXPECT_NEAR(channel(middle, 16), 128, 6);
    EXPECT_GT(channel(right, 16), 245);
    EXPECT_NEAR(channel(right, 8), 126, 4);
    EXPECT_LT(channel(right, 0), 10);
}

TEST_F(IxoMeshGL, ATexturedQuadShowsItsPictureTintedByTheStateColour)
{
    // Four 8 x 8 quadrants in a 16 x 16 image; the bottom rows come first in the file.
    auto texture = textureOf(
        ploWriteBMP(16, 16,
                    [](int x, int row) {
                        const uint32_t quadrant[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
                        // Rows 0 to 7 land at the bottom of the screen, so red and green are the
                        // lower pair, blue and white the upper.
                        return quadrant[row / 8][x / 8];
                    }),
        false);
    std::unique_ptr<IxoQuadEntity> plain(imageBox(4, 4, texture.get()));
    std::unique_ptr<IxoQuadEntity> tinted(imageBox(36, 36, texture.get(), 1, 0.5f, 0));
    plain->drawRecursive();
    tinted->drawRecursive();
    glFinish();
    // The plain image covers 4 to 20 on both axes, and the four probes take one point from each
    // quadrant.
    EXPECT_EQ(mGL.readRGB(6, 6), 0xFF0000u);
    EXPECT_EQ(mGL.readRGB(17, 6), 0x00FF00u);
    EXPECT_EQ(mGL.readRGB(6, 17), 0x0000FFu);
    EXPECT_EQ(mGL.readRGB(17, 17), 0xFFFFFFu);
    EXPECT_EQ(mGL.readRGB(21, 21), 0x000000u);            // just outside
    EXPECT_NEAR(channel(mGL.readRGB(49, 49), 8), 128, 1); // white tinted (1, 0.5, 0)
    EXPECT_EQ(channel(mGL.readRGB(49, 49), 0), 0);
    // Red stays pure red under the tint, since its factor is 1 and the quadrant has no green or
    // blue to scale.
    EXPECT_EQ(mGL.readRGB(38, 38), 0xFF0000u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(IxoMeshGL, AFramesEntityShowsTheFrameItsValueSelects)
{
    // Four 8 x 8 frames of solid red, green, blue and yellow.
    const uint32_t   colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    auto             strip      = textureOf(ploWriteBMP(32, 9,
                                                        [&](int x, int row) {
                                           // The marker row changes colour every 8 pixels, and
                                           // those changes mark where frames begin. It is not part
                                           // of the picture, so 9 rows give frames 8 high.
                                           if (row == 0)
                                               return (x / 8) % 2 ? 0xFF000000u : 0xFFFFFFFFu;
                                           return colours[x / 8];
                                       }),
                                            true);
    IxoTextureState* state      = new IxoTextureState(1, 1, 1, 1, strip.get(), IxoRenderState::kBlendAlpha);
    state->dropInitialRef();
    IxoFramesEntity entity(state);
    entity.mTransform.mTranslation[0] = 20;
    entity.mTransform.mTranslation[1] = 20;
    ASSERT_EQ(entity.mFrameCount, 4);
    EXPECT_EQ(entity.getWidth(), 8.0f);
    struct Case {
        float frame;
        int   shown;
    };
    // Fractions are cut off, values past the end wrap and negative ones show frame 0: 2.5 gives 2,
    // 5.7 gives 5 % 4 = 1, 8 gives 0 and -1.5 gives 0.
    for (const Case c :
         {Case{0, 0}, Case{1, 1}, Case{2.5f, 2}, Case{3, 3}, Case{5.7f, 1}, Case{-1.5f, 0}, Case{8, 0}}) {
        // Each case starts a new frame, so that a colour left by the previous case cannot pass for
        // this one.
        mGL.beginPixelFrame();
        entity.mFrame = c.frame;
        PloGLRecording recording;
        entity.drawRecursive();
        EXPECT_EQ(recording.count("glDrawArrays"), 1);
        glFinish();
        EXPECT_EQ(mGL.readRGB(24, 24), colours[c.shown] & 0xFFFFFF) << c.frame;
        // The entity starts at 20 and is 8 wide, so column 29 would be lit only if a neighbouring
        // frame were drawn too.
        EXPECT_EQ(mGL.readRGB(29, 24), 0u) << c.frame; // one frame wide only
    }
}

TEST_F(IxoMeshGL, AMultiTextureFramesEntityCountsAndSelectsTextures)
{
    // Three one-frame strips of 6 x 6, each of one colour.
    const uint32_t                              colours[3] = {0xFFFF00FF, 0xFF00FFFF, 0xFF808000};
    // The state receives plain pointers while this vector owns the textures. It is declared before
    // the entity and so is destroyed after it.
    std::vector<std::unique_ptr<IxoBMPTexture>> textures;
    for (uint32_t colour : colours)
        textures.push_back(textureOf(
            ploWriteBMP(6, 7, [colour](int, int row) { return row == 0 ? 0xFF000000u : colour; }), true));
    IxoTextureState* state = new IxoTextureState(1, 1, 1, 1, textures[0].get(), IxoRenderState::kBlendAlpha);
    state->addTexture(textures[1].get());
    state->addTexture(textures[2].get());
    state->dropInitialRef();
    IxoFramesEntity entity(state);
    ASSERT_TRUE(entity.mMultiTexture);
    ASSERT_EQ(entity.mFrameCount, 3);
    EXPECT_EQ(entity.getWidth(), 6.0f);
    // The index wraps over the number of textures: 4 gives 4 % 3 = 1. A negative one shows the
    // first.
    for (int frame : {0, 1, 2, 4, -1}) {
        mGL.beginPixelFrame();
        entity.mFrame = float(frame);
        entity.drawRecursive();
        glFinish();
        const int shown = frame < 0 ? 0 : frame % 3;
        EXPECT_EQ(mGL.readRGB(3, 3), colours[shown] & 0xFFFFFF) << frame;
        EXPECT_EQ(mGL.readRGB(7, 3), 0u) << frame;
    }
}

TEST_F(IxoMeshGL, EmptyTexturesDrawNothingAtAll)
{
    // Five bytes are too few for a BMP header, so the texture ends up with no image and no frames.
    auto             broken = textureOf({'B', 'M', 1, 2, 3}, true);
    IxoTextureState* state  = new IxoTextureState(1, 1, 1, 1, broken.get(), IxoRenderState::kBlendAlpha);
    state->dropInitialRef();
    IxoFramesEntity                frames(state);
    std::unique_ptr<IxoQuadEntity> image(imageBox(0, 0, broken.get()));
    IxoQuadStripEntity             noQuads(0, 3);
    noQuads.setRenderState(new IxoColorState(1, 1, 1, 1, 1));
    noQuads.renderState()->dropInitialRef();
    PloGLRecording recording;
    // A frame number other than zero matters here: with no frames to choose from, wrapping it by
    // the frame count would divide by zero.
    frames.mFrame = 2;
    frames.drawRecursive();
    noQuads.drawRecursive();
    EXPECT_EQ(recording.count("glDrawArrays"), 0);
    EXPECT_TRUE(recording.calls().empty()) << recording.calls().front();
    // This quad is drawn after the recorder checks because it is not required to make no calls,
    // only to light no pixel and raise no GL error.
    image->drawRecursive(); // a 0 x 0 quad
    glFinish();
    for (int x : {0, 1, 32})
        EXPECT_EQ(mGL.readRGB(x, x), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(IxoMeshGL, TheTimeBarTurnsOrangeThenRedAndShrinksFromTheRight)
{
    auto             frame = textureOf(ploWriteBMP(64, 16, [](int, int) { return 0xFF404040u; }), false);
    auto             bar   = textureOf(ploWriteBMP(60, 12, [](int, int) { return 0xFFFFFFFFu; }), false);
    int32_t          value = 0;
    // The bar keeps the address of value, so the loop below feeds it by changing the local
    // variable, which must outlive the bar.
    IxoTimeBarEntity timeBar(&value, {100, frame.get(), bar.get(), 2, 2, 30, 10});
    timeBar.mTransform.mTranslation[1] = 20;
    struct Case {
        int32_t  value;
        unsigned colour;
        int      length; // pixels of bar
    };
    // The length is 60 * (100 - value) / 100: 65 leaves 21 pixels and 90 leaves 6. At 130 the
    // result would be negative, and the bar is simply empty.
    const Case cases[] = {{0, 0x00FF00, 60},  {65, 0x00FF00, 21}, {70, 0xFF8000, 18},
                          {75, 0xFF8000, 15}, {90, 0xFF0000, 6},  {130, 0xFF0000, 0}};
    for (const Case& c : cases) {
        mGL.beginPixelFrame();
        value = c.value;
        timeBar.updateRecursive(0.016f);
        timeBar.drawRecursive();
        glFinish();
        // The entity's y, the bar's offset inside the frame and half the bar's height of 12 lead
        // to its middle row.
        const int y = 20 + 2 + 6;
        if (c.length > 0) {
            // The bar starts at x = 2, so for 21 pixels the last lit one is 22. The frame is
            // probed at 24, which leaves one pixel for rounding at the edge. A full bar puts that
            // probe at 63, the frame's last column.
            const unsigned inside = mGL.readRGB(2 + c.length - 1, y);
            EXPECT_EQ(channel(inside, 16), channel(c.colour, 16)) << c.value;
            EXPECT_NEAR(channel(inside, 8), channel(c.colour, 8), 1) << c.value;
        }
        EXPECT_EQ(mGL.readRGB(2 + c.length + 1, y), 0x404040u) << c.value; // the frame shows past it
        EXPECT_EQ(mGL.readRGB(1, y), 0x404040u) << c.value;
        // The picture is written only when the environment variable is set, and only for the one
        // case in mid-range.
        if (c.value == 75 && std::getenv("PLO_GL_DUMP") != nullptr)
            dumpFrame(".value75");
    }
}

TEST_F(IxoMeshGL, AViewDrawsItsTreeThroughItsViewportAndCamera)
{
    auto camera = std::make_unique<IxoOrthoCamera>();
    // The box at 8 to 12 units therefore covers pixels 16 to 24. The probes at 17 and 23 lie just
    // inside it, those at 15 and 25 just outside.
    camera->setRect(0, 0, 32, 32); // half resolution: one unit is two pixels
    auto root = std::make_unique<IxoEntity>();
    root->addChild(std::unique_ptr<IxoQuadEntity>(colourBox(8, 8, 4, 4, new IxoColorState(0, 0, 1, 1, 0))));
    // The view takes over the viewport, camera and root. The local camera and root are empty after
    // the moves, so anything to be set on them has to be set before this.
    IxoView view(std::make_unique<IxoViewport>(0, 0, 64, 64), std::move(camera), std::move(root));
    view.update(0.016f);
    view.draw();
    glFinish();
    EXPECT_EQ(mGL.readRGB(17, 17), 0x0000FFu);
    EXPECT_EQ(mGL.readRGB(23, 23), 0x0000FFu);
    EXPECT_EQ(mGL.readRGB(25, 25), 0u);
    EXPECT_EQ(mGL.readRGB(15, 15), 0u);
}
