// IxoEntity: a node of the scene tree with transform, box, anchors, visibility and animations.
#include "engine/scene/IxoEntity.h"

#include "engine/core/IxoDebug.h"
#include "engine/render/IxoGL.h"
#include "engine/scene/IxoAnimation.h"
#include "engine/scene/IxoTween.h"

#include <cmath>

IxoEntity::IxoEntity() : IxoObject(0), mNode(this) {}

IxoEntity::~IxoEntity()
{
    // Deepest first, and among siblings the last child first; each child unlinks itself.
    while (IxoSceneNode* last = mNode.lastChild())
        delete last->mOwner;
    // The loop above ends only because of this line: each deleted child takes its node out of its
    // parent's list, so lastChild moves on. It also lets an entity that is deleted directly leave
    // its parent.
    mNode.unlink();
    for (IxoObjectListNode* node = mAnimations.first(); node != nullptr; node = node->mNext)
        delete node->mEntry.object;
    mAnimations.clear();
}

float IxoEntity::getWidth()
{
    return mWidth;
}

float IxoEntity::getHeight()
{
    return mHeight;
}

void IxoEntity::preUpdate(float /*dt*/) {}

void IxoEntity::update(float /*dt*/) {}

void IxoEntity::draw() {}

bool IxoEntity::isSelfOrAncestor(const IxoEntity* entity) const
{
    // The walk starts at this entity's own node, so adding an entity to itself is refused too. A
    // root passes the no-parent test, and only this walk stops it from being hung below its own
    // descendant.
    for (const IxoSceneNode* node = &mNode; node != nullptr; node = node->mParent)
        if (node->mOwner == entity)
            return true;
    return false;
}

bool IxoEntity::adoptChild(std::unique_ptr<IxoEntity> child)
{
    if (child == nullptr)
        return false;
    // A second parent would corrupt the sibling links, and an ancestor would make drawing
    // recurse for ever. Either is held by a tree already, which goes on holding it.
    if (!IxoDebug_assert(child->mNode.isRoot(), "addChild( ): child has no parent") ||
        !IxoDebug_assert(!isSelfOrAncestor(child.get()), "addChild( ): child is not an ancestor")) {
        // Letting the pointer go out of scope here would delete an entity that is still in use,
        // along with its whole subtree, so ownership is given up without a delete.
        static_cast<void>(child.release());
        return false;
    }
    // The tree's links hold it from here; the destructor deletes its children.
    IxoEntity* entity = child.release();
    mNode.append(&entity->mNode);
    return true;
}

IxoEntity* IxoEntity::getChild(int32_t n) const
{
    // Each call walks the sibling list from its start, so a loop over all children is cheaper
    // along the nodes than through getChild.
    IxoSceneNode* node = mNode.mFirstChild;
    for (int32_t i = 0; i < n && node != nullptr; ++i)
        node = node->mNext;
    return node != nullptr ? node->mOwner : nullptr;
}

IxoEntity* IxoEntity::getParent() const
{
    return mNode.mParent != nullptr ? mNode.mParent->mOwner : nullptr;
}

int32_t IxoEntity::childCount() const
{
    int32_t count = 0;
    for (IxoSceneNode* node = mNode.mFirstChild; node != nullptr; node = node->mNext)
        ++count;
    return count;
}

void IxoEntity::setVisible(bool visible, bool recursive)
{
    // Hiding just this entity is enough to hide its subtree, since drawRecursive stops at it, and
    // the children keep their own flags. The recursive form overwrites those flags, so showing the
    // tree again also shows children that were hidden separately.
    mVisible = visible;
    if (!recursive)
        return;
    for (IxoSceneNode* node = mNode.mFirstChild; node != nullptr; node = node->mNext)
        node->mOwner->setVisible(visible, true);
}

bool IxoEntity::isVisibleInTree(bool checkAncestors) const
{
    if (!mVisible)
        return false;
    if (!checkAncestors)
        return true;
    for (const IxoSceneNode* node = mNode.mParent; node != nullptr; node = node->mParent)
        if (!node->mOwner->mVisible)
            return false;
    return true;
}

void IxoEntity::anchorOffset(float rect[4], bool addPosition)
{
    const float w = getWidth();
    const float h = getHeight();
    float       x = 0.0f;
    float       y = 0.0f;
    // Anchors are compared as whole values, not as bits, so a combination counts as left or bottom
    // and gives no shift. The halves are floored to keep the box on whole units: a centred width
    // of 101 gives x = -50, and the box runs from -50 to 51.
    if (mHAnchor == kAnchorCentre)
        x = -std::floor(w * 0.5f);
    else if (mHAnchor == kAnchorRight)
        x = -w;
    if (mVAnchor == kAnchorTop)
        y = -h;
    else if (mVAnchor == kAnchorMiddle)
        y = -std::floor(h * 0.5f);
    if (addPosition) {
        x += mTransform.mTranslation[0];
        y += mTransform.mTranslation[1];
    }
    rect[0] = x;
    rect[1] = y;
    rect[2] = w;
    rect[3] = h;
}

bool IxoEntity::hitTest(float px, float py)
{
    float rect[4];
    anchorOffset(rect, true);
    // Ancestors add only their corner, never their size, so a child may be hit outside its
    // parent's box. A box 40 wide, centred at x = 20 in a parent at x = 100, starts at 20 - 20 +
    // 100 = 100 and is hit from 100 to 140. Visibility is not looked at here.
    for (IxoSceneNode* node = mNode.mParent; node != nullptr; node = node->mParent) {
        float outer[4];
        node->mOwner->anchorOffset(outer, true);
        rect[0] += outer[0];
        rect[1] += outer[1];
    }
    return rect[0] <= px && px <= rect[0] + rect[2] && rect[1] <= py && py <= rect[1] + rect[3];
}

void IxoEntity::drawRecursive()
{
    if (!mVisible)
        return;
    // The anchor shift comes after the transform, which is what makes rotation and scale pivot on
    // the position and not on the box's corner. Children draw inside both, so their positions
    // count from the anchored corner.
    mTransform.apply();
    float offset[4];
    anchorOffset(offset, false);
    const bool shifted = offset[0] != 0.0f || offset[1] != 0.0f;
    if (shifted)
        glTranslatef(offset[0], offset[1], 0.0f);
    // The replacement runs inside the same transform and shift as the usual path. When it answers
    // true, neither this entity's draw nor its children's may follow, or they would be drawn
    // twice.
    if (mSubtreeDraw == nullptr || !mSubtreeDraw->drawSubtree()) {
        draw();
        for (IxoSceneNode* node = mNode.mFirstChild; node != nullptr; node = node->mNext)
            node->mOwner->drawRecursive();
    }
    if (shifted)
        glTranslatef(-offset[0], -offset[1], 0.0f);
    mTransform.undo();
}

void IxoEntity::updateRecursive(float dt)
{
    // The entity's own updates and animations run before its children, so they see this step's
    // values in their parent. Hidden entities are updated as well. A child must still exist when
    // its update returns, because the next sibling is read from its node.
    preUpdate(dt);
    update(dt);
    mAnimations.forEach(
        [](IxoObject* animation, float step) { static_cast<IxoAnimation*>(animation)->apply(step); }, dt);
    for (IxoSceneNode* node = mNode.mFirstChild; node != nullptr; node = node->mNext)
        node->mOwner->updateRecursive(dt);
}

IxoAnimation* IxoEntity::addTween(float* target, float duration, float from, float to)
{
    return addAnimation(std::make_unique<IxoTween>(target, duration, from, to, nullptr, 0));
}

void IxoEntity::adoptAnimation(std::unique_ptr<IxoAnimation> animation, const int32_t* id)
{
    if (animation == nullptr)
        return;
    // The list holds it from here; the destructor deletes the animations.
    IxoAnimation* owned = animation.release();
    // The id comes as a pointer because 0 is a valid id, so null has to stand for none given.
    if (id != nullptr)
        mAnimations.addWithId(*id, owned);
    else
        mAnimations.add(nullptr, owned);
}

void IxoEntity::startAnimations()
{
    mAnimations.forEach([](IxoObject* animation, float) { static_cast<IxoAnimation*>(animation)->start(); },
                        0.0f);
}

void IxoEntity::stopAnimations()
{
    // Stopping is not a pause: each animation writes its end value into its target before it is
    // disabled.
    mAnimations.forEach([](IxoObject* animation, float) { static_cast<IxoAnimation*>(animation)->stop(); },
                        0.0f);
}

void IxoEntity::startAnimationsRecursive()
{
    startAnimations();
    for (IxoSceneNode* node = mNode.mFirstChild; node != nullptr; node = node->mNext)
        node->mOwner->startAnimationsRecursive();
}

void IxoEntity::stopAnimationsRecursive()
{
    stopAnimations();
    for (IxoSceneNode* node = mNode.mFirstChild; node != nullptr; node = node->mNext)
        node->mOwner->stopAnimationsRecursive();
}
