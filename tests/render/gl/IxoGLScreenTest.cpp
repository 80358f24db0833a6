// The screens' colour clear and the OpenGL error log on a real context.
#include "engine/core/IxoHandler.h"
#include "engine/render/IxoGLScreen.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/gl/PloGLContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

// The overrides are empty, so whatever draw() changes on the window comes from the base class and
// its clear function.
class PlainScreen : public IxoHandler {
public:
    PlainScreen(bool clear, bool skip) : IxoHandler(clear, skip, 1) {}
    void onAppEvent(int32_t) override {}
    void update(float) override {}
    void buildScene() override {}
    void hook15() override {}
    void onActivate() override {}
    void onExit() override {}
    void onCovered() override {}
    void onRevealed() override {}
};

// The window is painted red first, so 0xFF0000 means draw() left it alone and 0x000000 means it
// was cleared to black. The shift drops the alpha byte.
unsigned rgbAfterDraw(PloGLContext& gl, PlainScreen& screen)
{
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    screen.draw();
    glFinish();
    return gl.readPixel(5, 5) >> 8;
}

} // namespace

TEST(IxoGLScreen, ClearingScreenDrawsBlackAndSkippedScreenDrawsNothing)
{
    PloGLContext gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    // The clear function is shared by all screens, so the old one is kept and put back at the end
    // for the tests that follow.
    IxoHandler::ClearFn previous = IxoHandler::setClearFunction(nullptr);
    ixoInstallGLScreenClear();

    PlainScreen clearing(true, false);
    EXPECT_EQ(rgbAfterDraw(gl, clearing), 0x000000u);

    PlainScreen keeping(false, false);
    EXPECT_EQ(rgbAfterDraw(gl, keeping), 0xFF0000u);

    // Covered (inactive) with skip-when-inactive: not even the clear happens.
    PlainScreen skipped(true, true);
    EXPECT_EQ(rgbAfterDraw(gl, skipped), 0xFF0000u);
    // Activation lifts the skip, and the same screen now clears.
    skipped.activate();
    EXPECT_EQ(rgbAfterDraw(gl, skipped), 0x000000u);

    IxoHandler::setClearFunction(previous);
    EXPECT_EQ(checkGLErrors(), 0);
}

TEST(IxoGLScreen, ErrorsAreWrittenWithTheirText)
{
    PloGLContext gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    PloDebugCapture capture;
    glEnable(0xFFFF);  // not a capability: an invalid enum
    EXPECT_EQ(checkGLErrors(), 1);
    EXPECT_TRUE(capture.contains("glError: invalid enumerant\n"));
    // The first check consumed the error, so a second one finds nothing.
    EXPECT_EQ(checkGLErrors(), 0);
}
