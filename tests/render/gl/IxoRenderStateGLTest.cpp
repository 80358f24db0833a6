// Render states and cameras on real Mesa: blend state, projections and viewports.
#include "engine/render/IxoCamera.h"
#include "engine/render/IxoGL.h"
#include "engine/render/IxoRenderState.h"
#include "engine/render/IxoViewport.h"
#include "tests/support/gl/PloGLTest.h"
#include "tests/support/gl/recorder/PloGLRecorder.h"

#include <gtest/gtest.h>

namespace {

class IxoRenderStateGL : public PloGLTest {};

struct Blend {
    bool  enabled;
    GLint src, dst, equation;
};

// Reads the RGB factors and the equation back from OpenGL, so the tests compare what the driver
// holds and not what the state object remembers.
Blend blendState()
{
    Blend b{};
    b.enabled = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &b.src);
    glGetIntegerv(GL_BLEND_DST_RGB, &b.dst);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &b.equation);
    return b;
}

// glOrtho (l, r, b, t, -1, 1) written out.
PloGLMatrix ortho(double l, double r, double b, double t)
{
    // The matrix is column-major, so elements 12 and 13 hold the translation. For the rectangle 0,
    // 484, 0, 508 the scales are 2 / 484 and 2 / 508 and both translations are -1. With depth from
    // -1 to 1, element 14 stays 0.
    PloGLMatrix m{};
    m[0]  = float(2 / (r - l));
    m[5]  = float(2 / (t - b));
    m[10] = -1;
    m[12] = float(-(r + l) / (r - l));
    m[13] = float(-(t + b) / (t - b));
    m[15] = 1;
    return m;
}

} // namespace

TEST_F(IxoRenderStateGL, BlendModesAndTheirLingeringAfterUnapply)
{
    IxoColorState alpha(1, 1, 1, 1, IxoRenderState::kBlendAlpha);
    IxoColorState add(1, 1, 1, 1, IxoRenderState::kBlendAdd);
    IxoColorState none(1, 1, 1, 1, IxoRenderState::kBlendNone);
    IxoColorState other(1, 1, 1, 1, 7);
    // Starting from another equation shows that apply() itself sets GL_FUNC_ADD, which is also the
    // OpenGL default.
    glBlendEquation(GL_FUNC_SUBTRACT);

    alpha.apply();
    Blend b = blendState();
    EXPECT_TRUE(b.enabled);
    EXPECT_EQ(b.src, GL_SRC_ALPHA);
    EXPECT_EQ(b.dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(b.equation, GL_FUNC_ADD);
    alpha.unapply();

    add.apply();
    add.unapply();
    b = blendState();
    EXPECT_TRUE(b.enabled); // additive until another state is applied
    EXPECT_EQ(b.dst, GL_ONE);
    // The additive factors from the state before are still in force, so a change made by mode 7
    // would show.
    other.apply(); // an unknown mode changes nothing
    EXPECT_EQ(blendState().dst, GL_ONE);
    none.apply();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(IxoRenderStateGL, ADriverWithoutBlendEquationStillBlends)
{
    IxoColorState add(1, 1, 1, 1, IxoRenderState::kBlendAdd);
    {
        PloGLRecording recording;
        add.apply();
        EXPECT_EQ(recording.count("glBlendEquation"), 1);
    }
    // glBlendEquation is a GLEW macro for this function pointer. Clearing it imitates a driver
    // that lacks the call, and apply() must then leave it out, since calling through null would
    // crash.
    const PFNGLBLENDEQUATIONPROC saved = __glewBlendEquation;
    __glewBlendEquation                = nullptr;
    // Blending is still on from the first apply(), so it is switched off for the last checks to
    // prove that the second one enabled it.
    glDisable(GL_BLEND);
    {
        PloGLRecording recording;
        add.apply();
        EXPECT_EQ(recording.count("glBlendEquation"), 0);
        EXPECT_EQ(recording.count("glBlendFunc"), 1);
    }
    // The pointer is global to the process, so it must be restored before other code blends.
    __glewBlendEquation = saved;
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(blendState().dst, GL_ONE);
}

TEST_F(IxoRenderStateGL, ColourAndTextureStatesSetAndRestoreTheColour)
{
    IxoColorState   colour(0.25f, 0.5f, 0.75f, 0.5f, IxoRenderState::kBlendAlpha);
    IxoTextureState untextured(1, 0, 0, 1, IxoRenderState::kBlendAlpha);
    float           rgba[4];
    colour.apply();
    glGetFloatv(GL_CURRENT_COLOR, rgba);
    EXPECT_FLOAT_EQ(rgba[1], 0.5f);
    EXPECT_FLOAT_EQ(rgba[3], 0.5f);
    colour.unapply();
    // unapply() does not bring back an earlier colour but sets opaque white: red goes from 0.25 to
    // 1 and alpha from 0.5 to 1.
    glGetFloatv(GL_CURRENT_COLOR, rgba);
    EXPECT_FLOAT_EQ(rgba[0], 1.0f);
    EXPECT_FLOAT_EQ(rgba[3], 1.0f);
    // Without a texture there is nothing to bind.
    PloGLRecording recording;
    untextured.apply();
    untextured.unapply();
    EXPECT_EQ(recording.count("glBindTexture"), 0);
    // One call sets the colour in apply() and one resets it in unapply().
    EXPECT_EQ(recording.count("glColor4f"), 2);
}

TEST_F(IxoRenderStateGL, CamerasLoadTheOrthographicProjectionAndViewportsTheirRectangle)
{
    struct Case {
        int x, y, w, h;
    };
    for (const Case c : {Case{-1, -1, 2, 2}, Case{0, 0, 484, 508}, Case{10, -20, 30, 40}}) {
        IxoOrthoCamera camera;
        // The first case skips setRect() and so checks the rectangle a new camera starts with, -1
        // to 1 on both axes.
        if (c.w != 2)
            camera.setRect(c.x, c.y, c.w, c.h);
        glMatrixMode(GL_PROJECTION);
        glTranslatef(5, 5, 0); // loaded over, not multiplied
        // Depth testing is turned on and the projection is left as the current matrix, so the
        // checks below see what apply() changes and not a state that was already right.
        glEnable(GL_DEPTH_TEST);
        camera.apply();
        // For the last case x runs from 10 to 40 and y from -20 to 20, so the x translation is -50
        // / 30 and the y translation 0.
        EXPECT_TRUE(ploMatrixNear(PloGLContext::projection(), ortho(c.x, c.x + c.w, c.y, c.y + c.h)))
            << c.w << "\n"
            << ploMatrixText(PloGLContext::projection());
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
    IxoViewport viewport(3, 4, 50, 60);
    viewport.apply();
    GLint box[4];
    glGetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[0], 3);
    EXPECT_EQ(box[1], 4);
    EXPECT_EQ(box[2], 50);
    EXPECT_EQ(box[3], 60);
}
