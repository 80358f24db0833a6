// PloGLContext: a small SDL2 window with an OpenGL compatibility context, for tests that draw.
#include "PloGLContext.h"

#include "engine/render/IxoGLExtensions.h"
#include "tests/support/PloPNGWriter.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// Mesa's driver keeps a few allocations for the life of the process and is unloaded before the
// leak check runs, which would leave those reports without a module name to suppress. Keeping
// the driver loaded lets the suppression list name it.
void ploPinGLDriver()
{
    static bool pinned = false;
    if (pinned)
        return;
    pinned                  = true;
    const char* libraries[] = {"libGLX_mesa.so.0", "libEGL.so.1", "libEGL_mesa.so.0",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* library : libraries)
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
}

namespace {

constexpr int    kConnectAttempts = 5;
constexpr Uint32 kConnectRetryMs  = 200;

PloGLMatrix readMatrix(GLenum which)
{
    PloGLMatrix m{};
    glGetFloatv(which, m.data());
    return m;
}

} // namespace

PloGLContext::PloGLContext(int width, int height) : mWidth(width), mHeight(height)
{
    ploPinGLDriver();
    // Only the X server's GLX context is the real thing: without the hint a connection that
    // fails under load would fall back silently to an offscreen EGL context, on which GLEW
    // (built for GLX) cannot load. A busy server gets a few more tries.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    for (int attempt = 0; SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++attempt) {
        if (attempt == kConnectAttempts) {
            mError = SDL_GetError();
            return;
        }
        SDL_Delay(kConnectRetryMs);
    }
    // Fixed-function drawing needs a compatibility profile; no acceleration is demanded so that
    // Mesa's software renderer serves under Xvfb.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    mWindow = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (mWindow == nullptr) {
        mError = SDL_GetError();
        return;
    }
    mContext = SDL_GL_CreateContext(mWindow);
    if (mContext == nullptr) {
        mError = SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(mWindow, mContext);
    // As the platform does once its context exists.
    ixoSetCurrentGLContext(mContext);
    ixoInitGLExtensions();
    glViewport(0, 0, width, height);
}

void PloGLContext::makeCurrent(bool current) const
{
    SDL_GL_MakeCurrent(mWindow, current ? mContext : nullptr);
    ixoSetCurrentGLContext(current ? mContext : nullptr);
}

PloGLContext::~PloGLContext()
{
    if (mContext != nullptr) {
        ixoSetCurrentGLContext(nullptr);
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
    }
    if (mWindow != nullptr)
        SDL_DestroyWindow(mWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

unsigned PloGLContext::readPixel(int x, int y) const
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return (unsigned(rgba[0]) << 24) | (unsigned(rgba[1]) << 16) | (unsigned(rgba[2]) << 8) | rgba[3];
}

std::vector<unsigned char> PloGLContext::readFrame() const
{
    std::vector<unsigned char> pixels(static_cast<size_t>(mWidth) * mHeight * 4);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool PloGLContext::writePNG(const std::string& path) const
{
    const std::vector<unsigned char> frame = readFrame();
    // GL's bottom row goes last.
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<size_t>(mHeight) * mWidth * 3);
    for (int row = mHeight - 1; row >= 0; --row) {
        for (int x = 0; x < mWidth; ++x) {
            const unsigned char* p = &frame[(static_cast<size_t>(row) * mWidth + x) * 4];
            rgb.insert(rgb.end(), p, p + 3);
        }
    }
    return ploWritePNG(path, mWidth, mHeight, rgb);
}

void PloGLContext::beginPixelFrame(float r, float g, float b) const
{
    glViewport(0, 0, mWidth, mHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, mWidth, 0, mHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

PloGLMatrix PloGLContext::modelView()
{
    return readMatrix(GL_MODELVIEW_MATRIX);
}

PloGLMatrix PloGLContext::projection()
{
    return readMatrix(GL_PROJECTION_MATRIX);
}

int PloGLContext::modelViewDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

int PloGLContext::projectionDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    return depth;
}

PloGLMatrix PloGLContext::expectTranslateRotateZ(float tx, float ty, float tz, float degrees)
{
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const float  c       = static_cast<float>(std::cos(radians));
    const float  s       = static_cast<float>(std::sin(radians));
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1};
}

bool ploMatrixNear(const PloGLMatrix& a, const PloGLMatrix& b, float tolerance)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

std::string ploMatrixText(const PloGLMatrix& m)
{
    std::string text;
    char        cell[32];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            std::snprintf(cell, sizeof cell, "%9.4f", m[column * 4 + row]);
            text += cell;
        }
        text += '\n';
    }
    return text;
}
