// IxoGLMatrix: thin wrappers that apply a float triple to the current OpenGL matrix.
#pragma once

// Translates the current matrix by (v[0], v[1], v[2]).
void glTranslateVec3(const float v[3]);
// Scales the current matrix by (v[0], v[1], v[2]).
void glScaleVec3(const float v[3]);
// Rotates about x by v[0] degrees, then about y by v[1], then about z by v[2]; a zero angle
// sends nothing.
void glRotateVec3(const float v[3]);
