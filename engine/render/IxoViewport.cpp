// IxoViewport: the window rectangle a view draws into.
#include "engine/render/IxoViewport.h"

#include "engine/render/IxoGL.h"

IxoViewport::IxoViewport(int32_t x, int32_t y, int32_t width, int32_t height)
    : IxoObject(0), mX(x), mY(y), mWidth(width), mHeight(height)
{
}

void IxoViewport::apply()
{
    glViewport(mX, mY, mWidth, mHeight);
}
