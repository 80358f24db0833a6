// IxoEntity: a node of the scene tree with transform, box, anchors, visibility and animations.
#pragma once

#include "engine/core/IxoObject.h"
#include "engine/core/IxoObjectList.h"
#include "engine/scene/IxoSceneNode.h"
#include "engine/scene/IxoTransform.h"

#include <concepts>
#include <cstdint>
#include <memory>

class IxoAnimation;

// Draws an entity and its whole subtree at once, in place of the entity's own draw and its
// children's (IxoAdditiveLayers); answers false when it cannot, and the subtree then draws as
// usual.
class IxoSubtreeDraw {
public:
    virtual ~IxoSubtreeDraw()  = default;
    virtual bool drawSubtree() = 0;
};

// Ownership: an entity owns its children, its node, its transform and its animations, and
// deletes them when it is destroyed: its subtree deepest first and, among siblings, the last
// child first. Shared things it draws with (render states, meshes, textures, fonts) are not
// its own; each such class says who deletes it.
//
// Placement: an entity is drawn at its position plus its anchor offset, inside its parent's
// anchored corner; rotation and scale pivot on the position, so a centred entity spins about
// its centre. The hit test adds the same offsets up the tree and ignores rotation and scale.
class IxoEntity : public IxoObject {
public:
    static constexpr int32_t kAnchorLeft   = 1;
    static constexpr int32_t kAnchorCentre = 2;
    static constexpr int32_t kAnchorRight  = 4;
    static constexpr int32_t kAnchorTop    = 8;
    static constexpr int32_t kAnchorMiddle = 16;
    static constexpr int32_t kAnchorBottom = 32;

    IxoEntity();
    ~IxoEntity() override;

    virtual float getWidth();
    virtual float getHeight();
    virtual void  preUpdate(float dt);
    virtual void  update(float dt);
    // The entity's own drawing, inside its transform and anchor offset.
    virtual void draw();

    // Appends as the last child and takes ownership; answers the child. Null is ignored; a child
    // that already has a parent, or that is this entity or one of its ancestors, is refused with
    // an assertion and left to the tree that holds it (null is answered).
    template <class T>
    requires std::derived_from<T, IxoEntity> T* addChild(std::unique_ptr<T> child)
    {
        T* entity = child.get();
        return adoptChild(std::move(child)) ? entity : nullptr;
    }
    // The n-th child from 0; n below 1 gives the first; null past the last.
    IxoEntity* getChild(int32_t n) const;
    IxoEntity* getParent() const;
    int32_t    childCount() const;

    void setVisible(bool visible, bool recursive);
    bool isVisibleInTree(bool checkAncestors) const;
    // {x, y, w, h} of the box relative to the position, or with the position added.
    void anchorOffset(float rect[4], bool addPosition);
    // The point in the box, in root coordinates; all four edges inclusive.
    bool hitTest(float px, float py);

    void drawRecursive();
    void updateRecursive(float dt);

    // A tween on target, not started, under the list's next free id; answers the tween.
    IxoAnimation* addTween(float* target, float duration, float from, float to);
    // Takes ownership of the animation, under the list's next free id or the id given; answers
    // the animation (null for none).
    template <class T>
    requires std::derived_from<T, IxoAnimation> T* addAnimation(std::unique_ptr<T> animation)
    {
        T* added = animation.get();
        adoptAnimation(std::move(animation), nullptr);
        return added;
    }
    template <class T>
    requires std::derived_from<T, IxoAnimation> T* addAnimationWithId(int32_t            id,
                                                                      std::unique_ptr<T> animation)
    {
        T* added = animation.get();
        adoptAnimation(std::move(animation), &id);
        return added;
    }
    void                 startAnimations();
    void                 stopAnimations();
    void                 startAnimationsRecursive();
    void                 stopAnimationsRecursive();
    const IxoObjectList& animations() const { return mAnimations; }

    IxoSceneNode mNode;
    bool         mVisible = true;
    IxoTransform mTransform;
    float        mWidth   = 0.0f;
    float        mHeight  = 0.0f;
    int32_t      mHAnchor = kAnchorLeft;
    int32_t      mVAnchor = kAnchorBottom;
    // Not owned; its owner clears it before it goes.
    IxoSubtreeDraw* mSubtreeDraw = nullptr;

private:
    // The owning calls' one body each: false when the child is refused.
    bool adoptChild(std::unique_ptr<IxoEntity> child);
    void adoptAnimation(std::unique_ptr<IxoAnimation> animation, const int32_t* id);
    bool isSelfOrAncestor(const IxoEntity* entity) const;

    IxoObjectList mAnimations;
};
