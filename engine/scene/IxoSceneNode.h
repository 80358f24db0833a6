// IxoSceneNode: an entity's place in the scene tree (parent, siblings, first child).
#pragma once

#include "engine/core/IxoObject.h"

class IxoEntity;

// Every link is a reference slot. The node belongs to its entity; destroying it unlinks it from
// its parent and siblings. Its children are not touched: the entity deletes them first.
class IxoSceneNode : public IxoObject {
public:
    explicit IxoSceneNode(IxoEntity* owner);
    ~IxoSceneNode() override;

    // Appends child as the last child of this node.
    void append(IxoSceneNode* child);
    // Links node between this node and its next sibling, under this node's parent.
    void insertAfter(IxoSceneNode* node);
    // Joins the previous and next siblings; a first child hands its place to the next one.
    void unlink();

    IxoSceneNode* lastChild() const;
    bool          isRoot() const { return mParent == nullptr; }

    IxoEntity*    mOwner      = nullptr;
    IxoSceneNode* mParent     = nullptr;
    IxoSceneNode* mNext       = nullptr;
    IxoSceneNode* mPrevious   = nullptr;
    IxoSceneNode* mFirstChild = nullptr;
};
