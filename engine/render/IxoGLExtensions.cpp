// IxoGLExtensions: the extension loader (GLEW) and which GL context the engine draws into.
#include "engine/render/IxoGLExtensions.h"

#include "engine/render/IxoGL.h"

namespace {

// Main thread only, like every GL call.
void* gCurrentContext = nullptr;

} // namespace

bool ixoInitGLExtensions()
{
    if (gCurrentContext == nullptr)
        return false;
    return glewInit() == GLEW_OK;
}

void ixoSetCurrentGLContext(void* context)
{
    gCurrentContext = context;
}

void* ixoCurrentGLContext()
{
    return gCurrentContext;
}
