// PloGLContext: a small SDL2 window with an OpenGL compatibility context, for tests that draw.
#include "PloGLContext.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

// Mesa's driver keeps a few allocations for the life of the process and is unloaded before the
// leak check runs, which would leave those reports without a module name to suppress. Keeping
// the driver loaded lets the suppression list name it.
void ploPinGLDriver()
{
    static bool pinned = false;
    if (pinned)
        return;
    pinned = true;
    const char* libraries[] = {"libGLX_mesa.so.0", "libEGL.so.1", "libEGL_mesa.so.0",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* library : libraries)
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
}

PloGLContext::PloGLContext(int width, int height) : mWidth(width), mHeight(height)
{
    ploPinGLDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        mError = SDL_GetError();
        return;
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
    glViewport(0, 0, width, height);
}

PloGLContext::~PloGLContext()
{
    if (mContext != nullptr)
        SDL_GL_DeleteContext(mContext);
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
