// PloGLContext: a small SDL2 window with an OpenGL compatibility context, for tests that draw.
#pragma once

#include <string>

struct SDL_Window;

// Keeps Mesa's driver loaded to the end of the process, so that the leak check can name the
// allocations it keeps for its whole life; call before the first GL context is made.
void ploPinGLDriver();

class PloGLContext {
public:
    PloGLContext(int width = 64, int height = 64);
    ~PloGLContext();
    PloGLContext(const PloGLContext&) = delete;
    PloGLContext& operator=(const PloGLContext&) = delete;

    bool ok() const { return mContext != nullptr; }
    const std::string& error() const { return mError; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

    // RGBA of the pixel at (x, y), counted from the lower left, read from the back buffer.
    unsigned readPixel(int x, int y) const;

private:
    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    int mWidth;
    int mHeight;
    std::string mError;
};
