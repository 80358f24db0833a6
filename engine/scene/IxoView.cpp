// IxoView: a viewport, a camera and the root of a scene tree, updated and drawn together.
#include "engine/scene/IxoView.h"

#include "engine/render/IxoCamera.h"
#include "engine/render/IxoViewport.h"
#include "engine/scene/IxoEntity.h"

IxoView::IxoView(IxoViewport* viewport, IxoCamera* camera, IxoEntity* root)
{
    IxoRef::assign(viewport, &mViewport);
    IxoRef::assign(camera, &mCamera);
    IxoRef::assign(root, &mRoot);
}

IxoView::~IxoView()
{
    delete mRoot;
    delete mCamera;
    delete mViewport;
}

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
