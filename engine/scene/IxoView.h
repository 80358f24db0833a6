// IxoView: a viewport, a camera and the root of a scene tree, updated and drawn together.
#pragma once

#include "engine/core/IxoViewBase.h"

class IxoCamera;
class IxoEntity;
class IxoViewport;

// The view owns its viewport, camera and root entity (and so the whole tree), and deletes them
// with itself; the screen owns the view.
class IxoView : public IxoViewBase {
public:
    IxoView(IxoViewport* viewport, IxoCamera* camera, IxoEntity* root);
    ~IxoView() override;

    // The camera, then the tree.
    void update(float dt) override;
    // Viewport, camera, then the tree.
    void draw() override;

    IxoViewport* viewport() const { return mViewport; }
    IxoCamera*   camera() const { return mCamera; }
    IxoEntity*   root() const { return mRoot; }

private:
    IxoViewport* mViewport = nullptr;
    IxoCamera*   mCamera   = nullptr;
    IxoEntity*   mRoot     = nullptr;
};
