// The headless drawing path: a window and compatibility context on Mesa under Xvfb.
#include "tests/support/gl/PloGLContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>

TEST(GLContext, ClearsToAColourAndReadsItBack)
{
    PloGLContext gl;
    ASSERT_TRUE(gl.ok()) << gl.error();

    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    // readPixel() packs the colour as RGBA with red in the top byte.
    unsigned pixel = gl.readPixel(10, 20);
    EXPECT_EQ(pixel >> 24, 255u);
    // 0.5 * 255 is 127.5, which may be rounded either way, hence the tolerance of one.
    EXPECT_NEAR(int((pixel >> 16) & 255), 128, 1);
    EXPECT_EQ((pixel >> 8) & 255, 0u);
}

TEST(GLContext, OffersFixedFunctionOpenGL13)
{
    PloGLContext gl;
    ASSERT_TRUE(gl.ok()) << gl.error();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    int major = 0, minor = 0;
    // The version string starts with major.minor, and text may follow; sscanf stops after the two
    // numbers.
    ASSERT_EQ(std::sscanf(version, "%d.%d", &major, &minor), 2) << version;
    // Major and minor are joined into one number, so 2.1 counts as 21 and passes.
    EXPECT_GE(major * 10 + minor, 13) << version;

    // A fixed-function quad must draw in the compatibility context.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one window pixel, so the quad covers pixel (5, 5) but not (50, 50).
    glOrtho(0, gl.width(), 0, gl.height(), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(0, 0, 1, 1);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(32, 0);
    glVertex2f(32, 32);
    glVertex2f(0, 32);
    glEnd();
    glFinish();
    EXPECT_EQ(gl.readPixel(5, 5), 0x0000FFFFu);
    EXPECT_EQ(gl.readPixel(50, 50), 0x000000FFu);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
