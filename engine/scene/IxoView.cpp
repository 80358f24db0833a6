// IxoView: a viewport, a camera and the root of a scene tree, updated and drawn together.
#include "engine/scene/IxoView.h"

#include "engine/render/IxoCamera.h"
#include "engine/render/IxoViewport.h"
#include "engine/scene/IxoEntity.h"

IxoView::IxoView(std::unique_ptr<IxoViewport> viewport, std::unique_ptr<IxoCamera> camera,
                 std::unique_ptr<IxoEntity> root)
    : mViewport(std::move(viewport)), mCamera(std::move(camera)), mRoot(std::move(root))
{
    // Each slot keeps its one bookkeeping reference, as a reference slot does.
    for (IxoObject* object : {static_cast<IxoObject*>(mViewport.get()),
                              static_cast<IxoObject*>(mCamera.get()), static_cast<IxoObject*>(mRoot.get())})
        if (object != nullptr)
            object->retain();
}

IxoView::~IxoView() = default;

void IxoView::update(float dt)
{
    if (mCamera != nullptr)
        mCamera->update(dt);
    if (mRoot != nullptr)
        mRoot->updateRecursive(dt);
}

void IxoView::draw()
{
    if (mViewport != nullptr)
        mViewport->apply();
    if (mCamera != nullptr)
        mCamera->apply();
    if (mRoot != nullptr)
        mRoot->drawRecursive();
}
