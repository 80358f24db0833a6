// IxoMeshEntity: a mesh drawn with a render state in the scene tree; quads and quad strips.
#pragma once

#include "engine/scene/IxoEntity.h"

#include <cstdint>

class IxoGeneratedMesh;
class IxoMesh;
class IxoRenderState;

// Holds a reference to its state and its mesh (both shared, see their classes) and lets go of
// them when destroyed. A state that is not visible, or a mesh with nothing to draw, makes not one
// GL call.
class IxoMeshEntity : public IxoEntity {
public:
    IxoMeshEntity();
    ~IxoMeshEntity() override;

    void draw() override;

    // Each holds the object with a reference and lets go of the one held before.
    void            setRenderState(IxoRenderState* state);
    void            setMesh(IxoMesh* mesh);
    IxoRenderState* renderState() const { return mRenderState; }
    IxoMesh*        mesh() const { return mMesh; }

protected:
    IxoRenderState* mRenderState = nullptr;
    IxoMesh*        mMesh        = nullptr;
};

// A unit quad (IxoQuadMesh); the creator gives it a state, scales it to the box and sets the
// width and height.
class IxoQuadEntity : public IxoMeshEntity {
public:
    explicit IxoQuadEntity(int32_t format);

    IxoGeneratedMesh* quadMesh() const;
};

// A connected strip of n quads (trails).
class IxoQuadStripEntity : public IxoMeshEntity {
public:
    IxoQuadStripEntity(int32_t n, int32_t format);
};
