// PloGLRecorder: records the names of the OpenGL calls the engine makes while a recording lives.
#include "PloGLRecorder.h"

#include <GL/glew.h>
#include <dlfcn.h>

#include <algorithm>

namespace {

// Calls to the entry points defined here pass through note, which appends the name to the list of
// the innermost living recording, and then go on to the real function found with dlsym.
// Constructing a PloGLRecording makes its list the target and puts a wrapper into GLEW's blend
// equation pointer; destroying it restores what was there before. Recordings thus nest like a
// stack and must end in the reverse order of their creation. The shared pointers have no lock, so
// recording and drawing belong on one thread.
PloGLRecording*           gActive = nullptr;
std::vector<std::string>* gCalls  = nullptr;

void note(const char* name)
{
    // Without a living recording there is no list, and the wrappers merely forward.
    if (gCalls != nullptr)
        gCalls->push_back(name);
}

template <class Fn> Fn realFunction(const char* name)
{
    // RTLD_NEXT searches the objects loaded after this one. An ordinary lookup could find the
    // wrapper itself, which would then call itself without end.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Keeps its value after a recording ends, so a call that still arrives through the wrapper reaches
// the real function.
PFNGLBLENDEQUATIONPROC gRealBlendEquation = nullptr;

void GLAPIENTRY recordedBlendEquation(GLenum mode)
{
    note("glBlendEquation");
    if (gRealBlendEquation != nullptr)
        gRealBlendEquation(mode);
}

} // namespace

// Each definition notes its name and forwards to libGL's entry point of the same name.
#define PLO_GL_FORWARD(name, params, args)                                                                   \
    extern "C" void GLAPIENTRY name params                                                                   \
    {                                                                                                        \
        using Fn       = void(GLAPIENTRY*) params;                                                           \
        static Fn real = realFunction<Fn>(#name);                                                            \
        note(#name);                                                                                         \
        real args;                                                                                           \
    }

// Parameters and arguments are each passed in parentheses so that their commas do not split the
// macro's arguments. The real function is looked up on the first call of each wrapper and kept in
// a static from then on.
PLO_GL_FORWARD(glMatrixMode, (GLenum mode), (mode))
PLO_GL_FORWARD(glPushMatrix, (void), ())
PLO_GL_FORWARD(glPopMatrix, (void), ())
PLO_GL_FORWARD(glLoadIdentity, (void), ())
PLO_GL_FORWARD(glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
PLO_GL_FORWARD(glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
PLO_GL_FORWARD(glRotatef, (GLfloat a, GLfloat x, GLfloat y, GLfloat z), (a, x, y, z))
PLO_GL_FORWARD(glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
PLO_GL_FORWARD(glEnable, (GLenum cap), (cap))
PLO_GL_FORWARD(glDisable, (GLenum cap), (cap))
PLO_GL_FORWARD(glBlendFunc, (GLenum s, GLenum d), (s, d))
PLO_GL_FORWARD(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
PLO_GL_FORWARD(glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),
               (l, r, b, t, n, f))
PLO_GL_FORWARD(glGenTextures, (GLsizei n, GLuint* names), (n, names))
PLO_GL_FORWARD(glDeleteTextures, (GLsizei n, const GLuint* names), (n, names))
PLO_GL_FORWARD(glBindTexture, (GLenum target, GLuint name), (target, name))
PLO_GL_FORWARD(glPixelStorei, (GLenum p, GLint v), (p, v))
PLO_GL_FORWARD(glTexParameteri, (GLenum t, GLenum p, GLint v), (t, p, v))
PLO_GL_FORWARD(glTexImage2D,
               (GLenum t, GLint l, GLint fi, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty,
                const void* p),
               (t, l, fi, w, h, b, f, ty, p))
PLO_GL_FORWARD(glEnableClientState, (GLenum a), (a))
PLO_GL_FORWARD(glDisableClientState, (GLenum a), (a))
PLO_GL_FORWARD(glVertexPointer, (GLint n, GLenum t, GLsizei s, const void* p), (n, t, s, p))
PLO_GL_FORWARD(glColorPointer, (GLint n, GLenum t, GLsizei s, const void* p), (n, t, s, p))
PLO_GL_FORWARD(glTexCoordPointer, (GLint n, GLenum t, GLsizei s, const void* p), (n, t, s, p))
PLO_GL_FORWARD(glNormalPointer, (GLenum t, GLsizei s, const void* p), (t, s, p))
PLO_GL_FORWARD(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))

PloGLRecording::PloGLRecording() : mPrevious(gActive), mSavedBlendEquation(nullptr)
{
    // mPrevious has already taken the old value in the initialiser list; the destructor needs it
    // to return to the outer recording.
    gActive = this;
    gCalls  = &mCalls;
    // The pointer is null until GLEW has loaded it, and then nothing is wrapped, so a recording
    // meant to see blend equations must start after GLEW's initialisation. If an outer recording
    // has already put the wrapper in, it must not be saved as the real function, or it would call
    // itself for ever.
    if (__glewBlendEquation != nullptr && __glewBlendEquation != &recordedBlendEquation) {
        mSavedBlendEquation = reinterpret_cast<void*>(__glewBlendEquation);
        gRealBlendEquation  = __glewBlendEquation;
        __glewBlendEquation = &recordedBlendEquation;
    }
}

PloGLRecording::~PloGLRecording()
{
    // Only the recording that installed the wrapper holds a saved pointer, so the end of an inner
    // one leaves the wrapper in place for the outer.
    if (mSavedBlendEquation != nullptr)
        __glewBlendEquation = reinterpret_cast<PFNGLBLENDEQUATIONPROC>(mSavedBlendEquation);
    gActive = mPrevious;
    // An outer recording misses what the inner one noted: two calls before, three during and one
    // after the inner recording leave three names in the outer list.
    gCalls  = mPrevious != nullptr ? &mPrevious->mCalls : nullptr;
}

int PloGLRecording::count(const std::string& name) const
{
    // Whole names are compared, so counting glEnable leaves out glEnableClientState.
    return static_cast<int>(std::count(mCalls.begin(), mCalls.end(), name));
}
