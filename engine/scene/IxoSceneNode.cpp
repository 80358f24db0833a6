// IxoSceneNode: an entity's place in the scene tree (parent, siblings, first child).
#include "engine/scene/IxoSceneNode.h"

#include "engine/scene/IxoEntity.h"

// Keeps the children of a node as a doubly linked list whose links are reference slots, set with
// IxoRef::assign and emptied with IxoRef::clear. append and insertAfter link a node in; unlink,
// which the destructor also runs, closes the gap and empties the node's own links. Inserting does
// not detach, so a node already in a tree needs unlink before it moves.
IxoSceneNode::IxoSceneNode(IxoEntity* owner) : IxoObject(0)
{
    IxoRef::assign(owner, &mOwner);
}

IxoSceneNode::~IxoSceneNode()
{
    unlink();
    IxoRef::clear(&mOwner);
}

IxoSceneNode* IxoSceneNode::lastChild() const
{
    // Walks the whole sibling list, so each append costs time in proportion to the children
    // already there.
    IxoSceneNode* last = mFirstChild;
    while (last != nullptr && last->mNext != nullptr)
        last = last->mNext;
    return last;
}

void IxoSceneNode::append(IxoSceneNode* child)
{
    if (child == nullptr)
        return;
    IxoSceneNode* last = lastChild();
    if (last == nullptr) {
        IxoRef::assign(child, &mFirstChild);
        IxoRef::assign(this, &child->mParent);
        return;
    }
    last->insertAfter(child);
}

void IxoSceneNode::insertAfter(IxoSceneNode* node)
{
    if (node == nullptr)
        return;
    // Read before mNext is overwritten below. Inserting X after A in the list A, B links X with B
    // first and then A with X, giving A, X, B.
    IxoSceneNode* next = mNext;
    if (next != nullptr) {
        IxoRef::assign(node, &next->mPrevious);
        IxoRef::assign(next, &node->mNext);
    }
    IxoRef::assign(this, &node->mPrevious);
    IxoRef::assign(node, &mNext);
    if (mParent != nullptr)
        IxoRef::assign(mParent, &node->mParent);
}

void IxoSceneNode::unlink()
{
    if (mParent != nullptr && mParent->mFirstChild == this) {
        // Assigning null would not release, so clear first and then store the successor.
        IxoRef::clear(&mParent->mFirstChild);
        if (mNext != nullptr)
            IxoRef::assign(mNext, &mParent->mFirstChild);
    }
    if (mPrevious != nullptr) {
        IxoRef::clear(&mPrevious->mNext);
        if (mNext != nullptr)
            IxoRef::assign(mNext, &mPrevious->mNext);
    }
    if (mNext != nullptr) {
        IxoRef::clear(&mNext->mPrevious);
        if (mPrevious != nullptr)
            IxoRef::assign(mPrevious, &mNext->mPrevious);
    }
    // The node's own links go last, because the steps above reach the parent and siblings through
    // them.
    IxoRef::clear(&mPrevious);
    IxoRef::clear(&mNext);
    IxoRef::clear(&mParent);
}
