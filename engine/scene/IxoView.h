// IxoView: a viewport, a camera and the root of a scene tree, updated and drawn together.
#pragma once

#include "engine/core/IxoViewBase.h"

#include <memory>

class IxoCamera;
class IxoEntity;
class IxoViewport;

// The view owns its viewport, camera and root entity (and so the whole tree), and deletes them
// with itself; the screen owns the view.
class IxoView : public IxoViewBase {
public:
    IxoView(std::unique_ptr<IxoViewport> viewport, std::unique_ptr<IxoCamera> camera,
            std::unique_ptr<IxoEntity> root);
    ~IxoView() override;

    // The camera, then the tree.
    void update(float dt) override;
    // Viewport, camera, then the tree.
    void draw() override;

    IxoViewport* viewport() const { return mViewport.get(); }
    IxoCamera*   camera() const { return mCamera.get(); }
    IxoEntity*   root() const { return mRoot.get(); }

private:
    // Deleted in reverse: the tree, the camera, the viewport.
    std::unique_ptr<IxoViewport> mViewport;
    std::unique_ptr<IxoCamera>   mCamera;
    std::unique_ptr<IxoEntity>   mRoot;
};
