// IxoCamera: the projection of a view, and the orthographic camera every screen uses.
#include "engine/render/IxoCamera.h"

#include "engine/render/IxoGL.h"

IxoCamera::IxoCamera(bool depthTest) : IxoObject(0), mDepthTest(depthTest ? kDepthTestOn : 0) {}

void IxoCamera::update(float /*dt*/) {}

void IxoCamera::apply()
{
    if (mDepthTest != 0)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    applyProjection();
    // An entity without a transform may still translate by its anchor offset; that must go to
    // the model-view matrix.
    glMatrixMode(GL_MODELVIEW);
}

IxoOrthoCamera::IxoOrthoCamera() : IxoCamera(false) {}

void IxoOrthoCamera::setRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    mX      = x;
    mY      = y;
    mWidth  = width;
    mHeight = height;
}

void IxoOrthoCamera::applyProjection()
{
    // The sums in whole numbers, wide enough not to overflow.
    const int64_t right = int64_t(mX) + mWidth;
    const int64_t top   = int64_t(mY) + mHeight;
    glOrtho(double(mX), double(right), double(mY), double(top), -1.0, 1.0);
}
