// IxoMeshEntity: a mesh drawn with a render state in the scene tree; quads and quad strips.
#include "engine/scene/IxoMeshEntity.h"

#include "engine/core/IxoShared.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoGeneratedMesh.h"
#include "engine/scene/IxoTexturedMesh.h"

// Draws a shared mesh under a shared render state. The setters swap the held references, the
// destructor lets them go, and the quad classes fill the mesh slot in their constructors. Until a
// state is set, draw does nothing.
IxoMeshEntity::IxoMeshEntity() = default;

IxoMeshEntity::~IxoMeshEntity()
{
    IxoShared::letGo(&mMesh);
    IxoShared::letGo(&mRenderState);
}

void IxoMeshEntity::setRenderState(IxoRenderState* state)
{
    IxoShared::hold(state, &mRenderState);
}

void IxoMeshEntity::setMesh(IxoMesh* mesh)
{
    IxoShared::hold(mesh, &mMesh);
}

void IxoMeshEntity::draw()
{
    // All tests come before apply, so an early return cannot leave a state applied without its
    // unapply.
    if (mRenderState == nullptr || mMesh == nullptr || mMesh->drawsNothing() || !mRenderState->isVisible())
        return;
    mRenderState->apply();
    mMesh->draw();
    mRenderState->unapply();
}

IxoQuadEntity::IxoQuadEntity(int32_t format)
{
    IxoShared::adopt<IxoMesh>(new IxoQuadMesh(format), &mMesh);
}

IxoGeneratedMesh* IxoQuadEntity::quadMesh() const
{
    // Null when the slot holds no mesh or, after setMesh, one of another type.
    return dynamic_cast<IxoGeneratedMesh*>(mMesh);
}

IxoQuadStripEntity::IxoQuadStripEntity(int32_t n, int32_t format)
{
    IxoShared::adopt<IxoMesh>(IxoTexturedMesh::strip(n, format), &mMesh);
}
