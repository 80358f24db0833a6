// Mesh layouts, generators, quads, frame selection, frames entities and the time bar's logic.
#include "engine/render/IxoBMPTexture.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoGeneratedMesh.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoTexturedMesh.h"
#include "engine/scene/IxoTimeBarEntity.h"
#include "engine/scene/IxoTween.h"
#include "engine/scene/IxoVertexGenerator.h"
#include "tests/support/PloBMPWriter.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The buffer is gone when this returns, and so are the bytes of callers that pass a temporary. The
// texture can therefore rely only on what it took in while it was being built.
std::unique_ptr<IxoBMPTexture> textureOf(const std::vector<uint8_t>& bytes, bool strip)
{
    const IxoBuffer file(static_cast<int32_t>(bytes.size()), bytes.data());
    return std::make_unique<IxoBMPTexture>(&file, strip, false);
}

// A strip of frames of the given widths (marker colours alternate), frameHeight rows tall.
std::unique_ptr<IxoBMPTexture> stripOf(const std::vector<int>& widths, int frameHeight)
{
    // Maps each pixel column to its frame: widths {3, 5, 8} give three 0s, five 1s and eight 2s,
    // so the size is the image width.
    std::vector<int> frameOf;
    for (size_t i = 0; i < widths.size(); ++i)
        frameOf.insert(frameOf.end(), widths[i], int(i));
    // The image is one row taller than the frames because row 0 holds only the markers.
    return textureOf(ploWriteBMP(int(frameOf.size()), frameHeight + 1,
                                 [&](int x, int row) {
                                     // Neighbouring frames need different marker colours, because
                                     // the change of colour is what shows where one frame ends and
                                     // the next begins.
                                     if (row == 0)
                                         return frameOf[x] % 2 ? 0xFFFFFFFFu : 0xFF000000u;
                                     // Gives each frame its own shade in bits 16 to 23. This works
                                     // up to index 4, which gives 240; index 5 would give 300 and
                                     // spill into the bits above.
                                     return 0xFF000000u | uint32_t(frameOf[x] * 60) << 16;
                                 }),
                     true);
}

// Collects float n of every vertex, in vertex order. What n means depends on the mesh format: with
// format 8, floats 3 and 4 are the texture coordinates, with format 3 they belong to the colour.
std::vector<float> column(const IxoMesh& mesh, int n)
{
    std::vector<float> values;
    for (int32_t i = 0; i < mesh.mVertexCount; ++i)
        values.push_back(mesh.vertexFloat(i, n));
    return values;
}

} // namespace

TEST(IxoMesh, LayoutOfEveryFormat)
{
    struct Case {
        int32_t format;
        int32_t stride, colour, alpha, tex, texCount, normal, strideBytes;
    };
    // The floats of a vertex come in the order position, colour, alpha, texture coordinates,
    // normal. Format 1 | 2 | 8 has 3 + 3 + 1 + 2 = 9 floats, or 36 bytes. A missing part takes no
    // room and its offset is where the next part begins, so format 2 has colour and alpha both at
    // 3. Bit 16 gives three texture coordinates and wins over bit 8. Positions alone report 0
    // bytes instead of 12.
    const Case cases[] = {
        {0, 3, 3, 3, 3, 0, 3, 0},           {3, 7, 3, 6, 7, 0, 7, 28},  {8, 5, 3, 3, 3, 2, 5, 20},
        {1 | 2 | 8, 9, 3, 6, 7, 2, 9, 36},  {16, 6, 3, 3, 3, 3, 6, 24}, {32 | 8, 8, 3, 3, 3, 2, 5, 32},
        {4 | 8 | 16, 6, 3, 3, 3, 3, 6, 24}, {2, 4, 3, 3, 4, 0, 4, 16},
    };
    for (const Case& c : cases) {
        IxoMesh mesh(4, 4, 5, c.format);
        EXPECT_EQ(mesh.mStride, c.stride) << c.format;
        EXPECT_EQ(mesh.mColorOffset, c.colour) << c.format;
        EXPECT_EQ(mesh.mAlphaOffset, c.alpha) << c.format;
        EXPECT_EQ(mesh.mTexCoordOffset, c.tex) << c.format;
        EXPECT_EQ(mesh.mTexCoordCount, c.texCount) << c.format;
        EXPECT_EQ(mesh.mNormalOffset, c.normal) << c.format;
        EXPECT_EQ(mesh.mStrideBytes, c.strideBytes) << c.format;
        EXPECT_EQ(mesh.mVertices.size(), 4 * c.stride);
        EXPECT_EQ(mesh.mDrawCount, 4);
    }
}

TEST(IxoMesh, FillUsesTheDefaultsAndColourSettersKeepToTheFormat)
{
    IxoQuadMesh coloured(3);
    EXPECT_EQ(column(coloured, 3), std::vector<float>(4, 1.0f)); // white
    EXPECT_EQ(column(coloured, 6), std::vector<float>(4, 1.0f)); // opaque
    coloured.setColor(1, 0.1f, 0.2f, 0.3f, 0.4f);
    // Colour starts at float 3, so blue is float 5 and alpha float 6.
    EXPECT_EQ(coloured.vertexFloat(1, 5), 0.3f);
    EXPECT_EQ(coloured.vertexFloat(1, 6), 0.4f);
    coloured.setAllColors(0, 0, 0, 0.5f);
    EXPECT_EQ(column(coloured, 6), std::vector<float>(4, 0.5f));

    // Without colour floats the setters write nothing, not even past the last vertex.
    IxoQuadMesh plain(0);
    // A format 0 vertex has three floats and no colour. Written anyway, the colour of vertex 3
    // would begin at 3 * 3 + 3 = 12, just past the 12 floats of the mesh, and that of an earlier
    // vertex would land on its neighbour's position.
    plain.setColor(3, 9, 9, 9, 9);
    plain.setAlpha(3, 9);
    plain.setAllColors(9, 9, 9, 9);
    // Vertex 4 does not exist in a mesh of four, and this call too must leave everything as it
    // was.
    plain.setColor(4, 9, 9, 9, 9);
    EXPECT_EQ(column(plain, 0), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(column(plain, 1), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(column(plain, 2), (std::vector<float>{0, 0, 0, 0}));

    IxoQuadMesh textured(8);
    EXPECT_EQ(column(textured, 3), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(column(textured, 4), (std::vector<float>{0, 1, 0, 1}));
    // Positions and texture coordinates scale independently: the quad becomes 20 x 10 while v
    // still ends at 1, until the next call brings it to 0.25.
    textured.scale(20, 10, 1);
    textured.scaleTexCoords(0.5f, 0.25f, 1);
    EXPECT_EQ(column(textured, 0), (std::vector<float>{0, 0, 20, 20}));
    EXPECT_EQ(column(textured, 4), (std::vector<float>{0, 0.25f, 0, 0.25f}));
    EXPECT_EQ(textured.quadWidth(0), 20.0f);
    EXPECT_EQ(textured.quadHeight(7), 10.0f); // out of range measures quad 0
}

TEST(IxoMesh, GeneratorVertices)
{
    // Connected quads share the edge between them, so two quads need 2 * (2 + 1) = 6 vertices, in
    // pairs of y = 0 and y = 1.
    IxoQuadStripGenerator connected(2, false);
    ASSERT_EQ(connected.mVertexCount, 6);
    std::vector<float> xs, ys;
    for (int i = 0; i < 6; ++i) {
        float x, y, z;
        connected.getVertex(i, &x, &y, &z);
        xs.push_back(x);
        ys.push_back(y);
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 0, 0.5f, 0.5f, 1, 1}));
    EXPECT_EQ(ys, (std::vector<float>{0, 1, 0, 1, 0, 1}));

    // Separate quads: 4n + 2 vertices for even n, 4n for odd n, quad q at 4q .. 4q + 3.
    for (int n : {1, 2, 3, 4}) {
        IxoTexturedMesh mesh(n, 8);
        EXPECT_EQ(mesh.mVertexCount, n % 2 ? 4 * n : 4 * n + 2) << n;
        EXPECT_EQ(mesh.mQuadCount, n);
        for (int q = 0; q < n; ++q) {
            // Each separate quad covers the whole unit square, so the quads lie on top of each
            // other and differ only in their slice of the texture. For n = 4, quad 1 runs from u =
            // 0.25 to 0.5.
            const float expectedX[4] = {0, 0, 1, 1}, expectedY[4] = {0, 1, 0, 1};
            for (int corner = 0; corner < 4; ++corner) {
                EXPECT_EQ(mesh.vertexFloat(4 * q + corner, 0), expectedX[corner]) << n << " " << q;
                EXPECT_EQ(mesh.vertexFloat(4 * q + corner, 1), expectedY[corner]) << n << " " << q;
            }
            EXPECT_FLOAT_EQ(mesh.vertexFloat(4 * q, 3), float(q) / n);
            EXPECT_FLOAT_EQ(mesh.vertexFloat(4 * q + 3, 3), float(q + 1) / n);
        }
    }
    // The strip puts the quads side by side on shared vertices, so u takes only the values 0, 0.5
    // and 1. The mesh comes back as a bare pointer that the caller has to delete.
    std::unique_ptr<IxoTexturedMesh> strip(IxoTexturedMesh::strip(2, 8));
    EXPECT_EQ(column(*strip, 3), (std::vector<float>{0, 0, 0.5f, 0.5f, 1, 1}));
    EXPECT_EQ(column(*strip, 4), (std::vector<float>{0, 1, 0, 1, 0, 1}));
}

TEST(IxoMesh, SelectFrameFallsBackToQuadZeroAndAMeshWithoutQuadsSelectsNothing)
{
    IxoTexturedMesh mesh(3, 8);
    for (int q : {0, 1, 2}) {
        mesh.selectFrame(q);
        EXPECT_EQ(mesh.mDrawFirst, 4 * q);
        EXPECT_EQ(mesh.mDrawCount, 4);
    }
    // The loop before leaves quad 2 selected, at vertex 8. Finding 0 after -1 therefore shows that
    // a bad index really selects quad 0 and is not just ignored.
    for (int q : {-1, 3, 100}) {
        mesh.selectFrame(q);
        EXPECT_EQ(mesh.mDrawFirst, 0) << q;
    }
    IxoTexturedMesh none(0, 8);
    EXPECT_EQ(none.mDrawCount, 0);
    // There is no quad 0 to fall back to here, so the draw count has to stay 0.
    none.selectFrame(0);
    EXPECT_EQ(none.mDrawCount, 0);
    EXPECT_EQ(none.quadWidth(0), 0.0f);
}

TEST(IxoTexturedMesh, OneQuadPerFrameSizedInPixels)
{
    auto            strip = stripOf({3, 5, 8}, 6); // 16 x 6 image in a 16 x 128 texture
    IxoTexturedMesh mesh(strip.get());
    ASSERT_EQ(mesh.mQuadCount, 3);
    EXPECT_FLOAT_EQ(mesh.quadWidth(1), 5.0f);
    EXPECT_FLOAT_EQ(mesh.quadHeight(1), 6.0f);
    // Texture coordinates are fractions of the texture, not of the image. Quad 1 covers the pixels
    // from 3 to 8 of 16, and its six rows end at 6 / 128 because the texture is taller than the
    // image.
    EXPECT_FLOAT_EQ(mesh.vertexFloat(4, 3), 3.0f / 16.0f);  // u of quad 1
    EXPECT_FLOAT_EQ(mesh.vertexFloat(7, 3), 8.0f / 16.0f);  // u + du
    EXPECT_FLOAT_EQ(mesh.vertexFloat(7, 4), 6.0f / 128.0f); // v + dv

    // A plain image's single frame is in pixels: building from it is a mistake that reports.
    PloDebugCapture capture;
    auto            plain = textureOf(ploWriteBMP(4, 4, [](int, int) { return 0u; }), false);
    IxoTexturedMesh wrong(plain.get());
    EXPECT_TRUE(capture.asserted("IxoTexturedMesh( ): frames in texture coordinates"));
}

TEST(IxoFramesEntity, FrameSelectionTruncatesTowardZeroAndAnimationsCycle)
{
    auto             strip = stripOf({4, 4, 4, 4}, 4);
    IxoTextureState* state = new IxoTextureState(1, 1, 1, 1, strip.get(), 1);
    // The test gives up its own reference, so the count of 1 after the entity is built is the
    // entity's alone.
    state->dropInitialRef();
    IxoFramesEntity entity(state);
    EXPECT_EQ(state->mRefCount, 1);
    EXPECT_EQ(entity.mFrameCount, 4);
    EXPECT_FALSE(entity.mMultiTexture);
    EXPECT_EQ(entity.getWidth(), 4.0f);
    EXPECT_EQ(entity.getHeight(), 4.0f);
    struct Case {
        float frame;
        int   index;
    };
    // The frame is cut to a whole number and then taken modulo the frame count: 5.7 becomes 5 and
    // then 1. The remainder keeps the sign, so -1.5 gives -1, an index for which selectFrame picks
    // quad 0. 1e20 does not fit an int and gives 0.
    for (const Case c :
         {Case{0, 0}, Case{5.7f, 1}, Case{3.99f, 3}, Case{-1.5f, -1}, Case{8, 0}, Case{1e20f, 0}}) {
        entity.mFrame = c.frame;
        EXPECT_EQ(entity.frameIndex(), c.index) << c.frame;
    }
    // Two cycles over 2 s: frame 0 at the start, 2 halfway, and frame 0 again at the end.
    entity.addFrameFadeAnimation(2.0f, 2, false);
    // One animation drives mFrame from 0 to 2 * 4 = 8, the other fades the alpha to 0. After 0.75
    // s of 2 s the frame is 3 and the alpha 1 - 0.375 = 0.625.
    ASSERT_EQ(entity.animations().count(), 2);
    EXPECT_EQ(entity.animations().first()->mEntry.id, 0);
    EXPECT_EQ(entity.animations().first()->mNext->mEntry.id, 1);
    // Set after the animations were made, so a fade that read the alpha only at its start would
    // give 0.5 and not 0.625.
    state->mA = 0.8f;
    entity.startAnimations();
    EXPECT_EQ(entity.frameIndex(), 0);
    entity.updateRecursive(0.75f);
    EXPECT_EQ(entity.frameIndex(), 3);
    EXPECT_FLOAT_EQ(state->mA, 0.625f); // from the alpha it had when the tween was made (1)
    entity.updateRecursive(1.25f);
    EXPECT_EQ(entity.mFrame, 8.0f);
    EXPECT_EQ(entity.frameIndex(), 0);
    EXPECT_EQ(state->mA, 0.0f);
}

TEST(IxoFramesEntity, ATextureWithoutFramesGivesAnEntityThatDrawsNothingAndMeasuresZero)
{
    // Four bytes are too short for a bitmap header, so the texture ends up without frames.
    auto             broken = textureOf({'B', 'M', 0, 0}, true);
    IxoTextureState* state  = new IxoTextureState(1, 1, 1, 1, broken.get(), 1);
    state->dropInitialRef();
    IxoFramesEntity entity(state);
    EXPECT_EQ(entity.mFrameCount, 0);
    EXPECT_EQ(entity.getWidth(), 0.0f);
    entity.mFrame = 3;
    // With no frames there is nothing to take a remainder by; the index has to be 0 without a
    // division by zero.
    EXPECT_EQ(entity.frameIndex(), 0);
    EXPECT_EQ(entity.mesh()->mQuadCount, 0);
    IxoFramesEntity noState(nullptr);
    EXPECT_EQ(noState.mFrameCount, 0);
}

TEST(IxoTextureState, SelectTextureClampsBelowAndIgnoresPastTheEnd)
{
    // Declared before the state, so both textures outlive the state that is given their bare
    // pointers.
    auto            a = stripOf({2}, 2), b = stripOf({2}, 2);
    IxoTextureState state(1, 1, 1, 1, a.get(), 1);
    state.addTexture(b.get());
    // A null texture is not added, so the count stays at 2.
    state.addTexture(nullptr);
    EXPECT_EQ(state.textureCount(), 2);
    state.selectTexture(1);
    EXPECT_EQ(state.currentTexture(), b.get());
    for (int n : {0, -2}) {
        // Goes to the second texture first, so that finding the first one afterwards proves the
        // change. The stored index keeps the number as given, -2 included, although the texture
        // chosen is number 0.
        state.selectTexture(1);
        state.selectTexture(n);
        EXPECT_EQ(state.currentTexture(), a.get()) << n;
        EXPECT_EQ(state.mFrameIndex, float(n));
    }
    // Past the end nothing changes, neither the texture nor the index, which is still -2 from the
    // last round of the loop.
    state.selectTexture(2);
    EXPECT_EQ(state.currentTexture(), a.get());
    EXPECT_EQ(state.mFrameIndex, -2.0f);
    IxoTextureState empty(1, 1, 1, 1, 1);
    empty.selectTexture(0);
    EXPECT_EQ(empty.currentTexture(), nullptr);
    EXPECT_EQ(empty.imageWidth(), 0.0f);
    // Alpha 0.01 is hidden, 0.0101 shown.
    empty.mA = 0.01f;
    EXPECT_FALSE(empty.isVisible());
    empty.mA = 0.0101f;
    EXPECT_TRUE(empty.isVisible());
}

TEST(IxoTimeBarEntity, ColourAndLengthFollowTheRemainingTime)
{
    auto             frame = textureOf(ploWriteBMP(64, 16, [](int, int) { return 0xFF808080u; }), false);
    auto             bar   = textureOf(ploWriteBMP(60, 12, [](int, int) { return 0xFFFFFFFFu; }), false);
    int32_t          value = 0;
    // The bar reads the elapsed time through the pointer at each update, so the variable has to
    // outlive it and writing to it is enough. The total is 100, and the bar image sits at (2, 2)
    // inside the frame.
    IxoTimeBarEntity timeBar(&value, {100, frame.get(), bar.get(), 2, 2, 30, 10});
    EXPECT_EQ(timeBar.getWidth(), 64.0f);
    EXPECT_EQ(timeBar.bar()->mTransform.mTranslation[0], 2.0f);
    struct Case {
        int32_t value;
        float   r, g, fraction;
    };
    // At 65 there is 35 percent left and the bar is green. Both limits belong to the lower band:
    // exactly 30 left turns it orange, exactly 10 left red. Times outside 0 to 100 are clamped, so
    // 120 gives an empty bar and -50 a full one.
    const Case cases[] = {
        {0, 0, 1, 1.0f},      {65, 0, 1, 0.35f}, {70, 1, 0.5f, 0.3f}, {75, 1, 0.5f, 0.25f},
        {89, 1, 0.5f, 0.11f}, {90, 1, 0, 0.1f},  {120, 1, 0, 0.0f},   {-50, 0, 1, 1.0f},
    };
    // Fetched once before the loop, so the updates have to change this mesh in place and not
    // replace it.
    IxoGeneratedMesh* mesh = timeBar.bar()->quadMesh();
    for (const Case& c : cases) {
        value = c.value;
        timeBar.updateRecursive(0.016f);
        EXPECT_EQ(timeBar.barState()->mR, c.r) << c.value;
        EXPECT_EQ(timeBar.barState()->mG, c.g) << c.value;
        EXPECT_EQ(timeBar.barState()->mA, 1.0f);
        EXPECT_NEAR(timeBar.fraction(), c.fraction, 1e-6f) << c.value;
        // At 65 the bar is 60 * 0.35 = 21 pixels wide, and the u of its right edge is 60 / 128 *
        // 0.35, about 0.164. The height never changes.
        EXPECT_NEAR(mesh->quadWidth(0), 60 * c.fraction, 1e-4f) << c.value;
        EXPECT_EQ(mesh->quadHeight(0), 12.0f);
        // Cropped, not squeezed: the texture's used width shrinks with the bar.
        EXPECT_NEAR(mesh->vertexFloat(2, 3), 60.0f / 128.0f * c.fraction, 1e-6f) << c.value;
    }
    // A total of 0 must not be divided by; the fraction is simply 0, even though the value is
    // still -50 from the last case.
    IxoTimeBarEntity noTotal(&value, {0, frame.get(), bar.get(), 0, 0, 30, 10});
    noTotal.updateRecursive(0.016f);
    EXPECT_EQ(noTotal.fraction(), 0.0f);
    // Without images the bar measures nothing.
    IxoTimeBarEntity bare(&value, {100, nullptr, nullptr, 0, 0, 30, 10});
    bare.updateRecursive(0.016f);
    EXPECT_EQ(bare.getWidth(), 0.0f);
}
