// IxoGLMatrix: thin wrappers that apply a float triple to the current OpenGL matrix.
#include "engine/render/IxoGLMatrix.h"

#include "engine/render/IxoGL.h"

void glTranslateVec3(const float v[3])
{
    glTranslatef(v[0], v[1], v[2]);
}

void glScaleVec3(const float v[3])
{
    glScalef(v[0], v[1], v[2]);
}

void glRotateVec3(const float v[3])
{
    if (v[0] != 0.0f)
        glRotatef(v[0], 1.0f, 0.0f, 0.0f);
    if (v[1] != 0.0f)
        glRotatef(v[1], 0.0f, 1.0f, 0.0f);
    if (v[2] != 0.0f)
        glRotatef(v[2], 0.0f, 0.0f, 1.0f);
}
