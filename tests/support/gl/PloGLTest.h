// PloGLTest: the fixture of drawing tests: a fresh context per test, and a PNG of the last frame
// when the test fails (or always, with PLO_GL_DUMP set) in gl-frames/ beside the test binary.
#pragma once

#include "tests/support/gl/PloGLContext.h"

#include <gtest/gtest.h>

class PloGLTest : public ::testing::Test {
protected:
    explicit PloGLTest(int width = 64, int height = 64) : mGL(width, height) {}

    void SetUp() override;
    void TearDown() override;

    // Writes the current back buffer as gl-frames/<suite>.<test><suffix>.png; answers the path.
    std::string dumpFrame(const std::string& suffix = "") const;
    // Writes the frame as dumpFrame does and compares it with the reference PNG by ImageMagick's
    // compare: at most maxPixels pixels may differ by more than fuzz percent in a channel. A
    // difference image is written beside the frame when they differ. With
    // PLO_GL_UPDATE_REFERENCES set the frame becomes the reference instead.
    void expectMatchesReference(const std::string& reference, const std::string& suffix, long maxPixels,
                                double fuzzPercent = 4.0) const;

    PloGLContext mGL;
};
