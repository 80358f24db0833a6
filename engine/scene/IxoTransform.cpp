// IxoTransform: an entity's position, scale and rotation relative to its parent.
#include "engine/scene/IxoTransform.h"

#include "engine/render/IxoGL.h"
#include "engine/render/IxoGLMatrix.h"

// Brackets an entity's drawing with a model-view push and pop. apply works out the has-flags
// afresh from the floats, while undo looks at mPushed alone, so floats changed in between cannot
// unbalance the matrix stack. One flag remembers one push, so each apply needs its undo before the
// next apply.
IxoTransform::IxoTransform() : IxoObject(0) {}

void IxoTransform::apply()
{
    mHasTranslation = mTranslation[0] != 0.0f || mTranslation[1] != 0.0f || mTranslation[2] != 0.0f;
    mHasScale       = mScale[0] != 1.0f || mScale[1] != 1.0f || mScale[2] != 1.0f;
    mHasRotation =
        mRotation[0] != 0.0f || mRotation[1] != 0.0f || mRotation[2] != 0.0f || mExtraZAngle != 0.0f;
    if (!mHasTranslation && !mHasScale && !mHasRotation) {
        mPushed = false;
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    mPushed = true;
    if (mHasTranslation)
        glTranslateVec3(mTranslation);
    if (mHasRotation) {
        // The stored angle stays as the owner wrote it.
        const float angles[3] = {mRotation[0], mRotation[1], mRotation[2] + mExtraZAngle};
        glRotateVec3(angles);
    }
    if (mHasScale)
        glScaleVec3(mScale);
}

void IxoTransform::undo()
{
    if (!mPushed)
        return;
    // The drawing in between may have left another matrix mode current.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    mPushed = false;
}
