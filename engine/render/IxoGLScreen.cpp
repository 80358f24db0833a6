// IxoGLScreen: the OpenGL side of the application glue: error log and the screens' clear.
#include "engine/render/IxoGLScreen.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoHandler.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// glGetError keeps answering an error without a current context; stop after a bounded number.
constexpr int kMaxErrors = 32;

} // namespace

int checkGLErrors()
{
    int errors = 0;
    for (GLenum error = glGetError(); error != GL_NO_ERROR && errors < kMaxErrors; error = glGetError()) {
        const GLubyte* text = gluErrorString(error);
        IxoDebug_output("glError: %s\n", text != nullptr ? reinterpret_cast<const char*>(text) : "unknown");
        ++errors;
    }
    return errors;
}

void ixoGLClearScreen()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void ixoInstallGLScreenClear() { IxoHandler::setClearFunction(&ixoGLClearScreen); }
