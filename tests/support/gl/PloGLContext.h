// PloGLContext: a small SDL2 window with an OpenGL compatibility context, for tests that draw.
#pragma once

#include <array>
#include <string>
#include <vector>

struct SDL_Window;

// Keeps Mesa's driver loaded to the end of the process, so that the leak check can name the
// allocations it keeps for its whole life; call before the first GL context is made.
void ploPinGLDriver();

// A column-major 4 x 4 matrix as OpenGL answers it.
using PloGLMatrix = std::array<float, 16>;

class PloGLContext {
public:
    PloGLContext(int width = 64, int height = 64);
    ~PloGLContext();
    PloGLContext(const PloGLContext&)            = delete;
    PloGLContext& operator=(const PloGLContext&) = delete;

    bool               ok() const { return mContext != nullptr; }
    const std::string& error() const { return mError; }
    int                width() const { return mWidth; }
    int                height() const { return mHeight; }
    // Makes the context current, or no context at all.
    void makeCurrent(bool current) const;

    // RGBA of the pixel at (x, y), counted from the lower left, read from the back buffer.
    unsigned readPixel(int x, int y) const;
    // RGB of the pixel, 0xRRGGBB.
    unsigned readRGB(int x, int y) const { return readPixel(x, y) >> 8; }
    // The whole back buffer as RGBA rows, bottom row first.
    std::vector<unsigned char> readFrame() const;
    // Writes the back buffer as an RGB PNG, top row first as a viewer shows it.
    bool writePNG(const std::string& path) const;

    // Starts a frame in window pixels: viewport over the window, an orthographic projection of
    // (0, 0)-(width, height), identity model-view, blending off, cleared to the colour.
    void beginPixelFrame(float r = 0.0f, float g = 0.0f, float b = 0.0f) const;

    static PloGLMatrix modelView();
    static PloGLMatrix projection();
    static int         modelViewDepth();
    static int         projectionDepth();
    // The matrix of translate(tx, ty, tz) * rotate(angle, about z).
    static PloGLMatrix expectTranslateRotateZ(float tx, float ty, float tz, float degrees);

private:
    SDL_Window* mWindow  = nullptr;
    void*       mContext = nullptr;
    int         mWidth;
    int         mHeight;
    std::string mError;
};

// Element-wise comparison of two matrices within tolerance.
bool        ploMatrixNear(const PloGLMatrix& a, const PloGLMatrix& b, float tolerance = 1e-5f);
std::string ploMatrixText(const PloGLMatrix& m);
