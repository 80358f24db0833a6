// The scene tree: anchors, hit tests, links, visibility and the update order.
#include "engine/scene/IxoEntity.h"
#include "engine/scene/IxoTween.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>
#include <memory>

#include <string>
#include <vector>

namespace {

// Builds small entity trees by hand and checks what they answer: where an anchored box lies,
// whether a point hits it, how siblings are linked, what counts as visible, and in which order an
// update walks the tree. One helper makes entities of a given size, anchor and position; two more
// read a parent's children back and compare them with an expected list. Children come from new and
// pass to a parent inside a unique_ptr, so the end of the root ends them too, and the raw pointers
// a test keeps are good only until then. Recording subclasses write the call order into a shared
// log.
IxoEntity* box(float w, float h, int32_t hAnchor, int32_t vAnchor, float x, float y)
{
    IxoEntity* e                  = new IxoEntity();
    e->mWidth                     = w;
    e->mHeight                    = h;
    e->mHAnchor                   = hAnchor;
    e->mVAnchor                   = vAnchor;
    e->mTransform.mTranslation[0] = x;
    e->mTransform.mTranslation[1] = y;
    return e;
}

// Walks by index until getChild answers null, so it relies on the null past the end and not on
// childCount.
std::vector<IxoEntity*> children(const IxoEntity& parent)
{
    std::vector<IxoEntity*> list;
    for (int32_t i = 0; parent.getChild(i) != nullptr; ++i)
        list.push_back(parent.getChild(i));
    return list;
}

// Checks every link of the parent's children against the expected order.
void expectLinks(IxoEntity& parent, const std::vector<IxoEntity*>& expected)
{
    // A failed ASSERT leaves only this helper, not the calling test. It comes first because the
    // loop below follows the expected pointers, which is pointless once the lists differ.
    ASSERT_EQ(children(parent), expected);
    IxoSceneNode* previous = nullptr;
    for (IxoEntity* child : expected) {
        EXPECT_EQ(child->mNode.mParent, &parent.mNode);
        EXPECT_EQ(child->mNode.mPrevious, previous);
        // The forward link is checked from the sibling before, so the first child has none to
        // check here; its incoming link is the parent's mFirstChild, checked at the end.
        if (previous != nullptr) {
            EXPECT_EQ(previous->mNext, &child->mNode);
        }
        previous = &child->mNode;
    }
    // The last child must end the chain. With no children previous is still null and there is no
    // chain to end.
    if (previous != nullptr) {
        EXPECT_EQ(previous->mNext, nullptr);
    }
    EXPECT_EQ(parent.mNode.mFirstChild, expected.empty() ? nullptr : &expected.front()->mNode);
}

} // namespace

TEST(IxoEntity, AnchorOffsetsForEveryCombinationOfASevenBySevenBox)
{
    struct Case {
        int32_t h, v;
        float   x, y;
    };
    // Half of 7 is 3.5, yet the expected offset is -3: the half is cut to a whole number toward
    // zero, so a centred box of odd size sits on whole pixels. Right and top move by the full 7.
    const Case cases[] = {
        {IxoEntity::kAnchorLeft, IxoEntity::kAnchorBottom, 0, 0},
        {IxoEntity::kAnchorCentre, IxoEntity::kAnchorBottom, -3, 0},
        {IxoEntity::kAnchorRight, IxoEntity::kAnchorBottom, -7, 0},
        {IxoEntity::kAnchorLeft, IxoEntity::kAnchorMiddle, 0, -3},
        {IxoEntity::kAnchorCentre, IxoEntity::kAnchorMiddle, -3, -3},
        {IxoEntity::kAnchorRight, IxoEntity::kAnchorMiddle, -7, -3},
        {IxoEntity::kAnchorLeft, IxoEntity::kAnchorTop, 0, -7},
        {IxoEntity::kAnchorCentre, IxoEntity::kAnchorTop, -3, -7},
        {IxoEntity::kAnchorRight, IxoEntity::kAnchorTop, -7, -7},
    };
    for (const Case& c : cases) {
        IxoEntity* e = box(7, 7, c.h, c.v, 100, 50);
        float      r[4];
        // With false the first two values are the anchor offset alone, and the last two are the
        // size.
        e->anchorOffset(r, false);
        EXPECT_EQ(r[0], c.x) << c.h << "/" << c.v;
        EXPECT_EQ(r[1], c.y) << c.h << "/" << c.v;
        EXPECT_EQ(r[2], 7.0f);
        EXPECT_EQ(r[3], 7.0f);
        // With true the entity's own translation is added: the centre-bottom case gives -3 + 100 =
        // 97 and 0 + 50 = 50.
        e->anchorOffset(r, true);
        EXPECT_EQ(r[0], c.x + 100);
        EXPECT_EQ(r[1], c.y + 50);
        delete e;
    }
}

TEST(IxoEntity, AnchorsUseTheMeasuredSize)
{
    // Only the virtual getters know this size, as mWidth and mHeight are never set here. The
    // offsets come out right only if they are worked out through getWidth and getHeight: 11 / 2 =
    // 5.5 is cut to 5, and top takes the whole 4.
    struct Measured : IxoEntity {
        float getWidth() override { return 11; }
        float getHeight() override { return 4; }
    } e;
    e.mHAnchor = IxoEntity::kAnchorCentre;
    e.mVAnchor = IxoEntity::kAnchorTop;
    float r[4];
    e.anchorOffset(r, false);
    EXPECT_EQ(r[0], -5.0f);
    EXPECT_EQ(r[1], -4.0f);
    EXPECT_EQ(r[2], 11.0f);
}

TEST(IxoEntity, HitTestAddsEveryAncestorsOffsetAndCountsAllFourEdges)
{
    // Root at (100, 200), a centred 10 x 10 parent at (20, 30) inside it, and the 7 x 7
    // right-top child at (5, 6) inside that: its box spans x 120 - 5 + 5 - 7 = 113 .. 120 and
    // y 200 + 30 - 5 + 6 - 7 = 224 .. 231.
    IxoEntity* root   = box(0, 0, IxoEntity::kAnchorLeft, IxoEntity::kAnchorBottom, 100, 200);
    IxoEntity* parent = box(10, 10, IxoEntity::kAnchorCentre, IxoEntity::kAnchorMiddle, 20, 30);
    IxoEntity* child  = box(7, 7, IxoEntity::kAnchorRight, IxoEntity::kAnchorTop, 5, 6);
    root->addChild(std::unique_ptr<IxoEntity>(parent));
    parent->addChild(std::unique_ptr<IxoEntity>(child));
    // Rotation and scale are ignored.
    parent->mTransform.mRotation[2] = 45;
    parent->mTransform.mScale[0]    = 3;

    struct Probe {
        float x, y;
        bool  hit;
    };
    // The first four probes are the corners, which count as hits, and the fifth is inside. Each of
    // the last four lies a hundredth outside one edge while its other coordinate is well within,
    // so a failure points to a single edge.
    const Probe probes[] = {
        {113, 224, true},      {120, 231, true},      {113, 231, true},
        {120, 224, true},      {116.5f, 227, true},   {112.99f, 227, false},
        {120.01f, 227, false}, {116, 223.99f, false}, {116, 231.01f, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(child->hitTest(p.x, p.y), p.hit) << p.x << ", " << p.y;
    delete root;
}

TEST(IxoEntity, LinksStayRightAfterAddsAndRemoves)
{
    IxoEntity  parent;
    IxoEntity* a = new IxoEntity();
    IxoEntity* b = new IxoEntity();
    IxoEntity* c = new IxoEntity();
    IxoEntity* d = new IxoEntity();
    // An empty pointer is accepted and adds nothing; the parent still has no first child.
    parent.addChild(std::unique_ptr<IxoEntity>());
    expectLinks(parent, {});
    parent.addChild(std::unique_ptr<IxoEntity>(a));
    parent.addChild(std::unique_ptr<IxoEntity>(b));
    parent.addChild(std::unique_ptr<IxoEntity>(c));
    parent.addChild(std::unique_ptr<IxoEntity>(d));
    expectLinks(parent, {a, b, c, d});
    EXPECT_EQ(b->getParent(), &parent);
    EXPECT_EQ(parent.childCount(), 4);

    // Deleting a child directly takes it out of its parent's list, so the neighbours have to be
    // joined: a's next becomes c and c's previous becomes a.
    delete b; // a middle child
    expectLinks(parent, {a, c, d});
    delete a; // the first child hands its place to the next
    expectLinks(parent, {c, d});
    delete d; // the last
    expectLinks(parent, {c});
    // Adding after the former last child is gone shows that the new one is linked behind c, the
    // child that is last now.
    IxoEntity* e = new IxoEntity();
    parent.addChild(std::unique_ptr<IxoEntity>(e));
    expectLinks(parent, {c, e});
}

TEST(IxoEntity, GetChildClampsBelowAndAnswersNullPastTheEnd)
{
    IxoEntity parent;
    EXPECT_EQ(parent.getChild(0), nullptr);
    IxoEntity* first = new IxoEntity();
    IxoEntity* last  = new IxoEntity();
    parent.addChild(std::unique_ptr<IxoEntity>(first));
    parent.addChild(std::unique_ptr<IxoEntity>(last));
    // A negative index is treated as 0, while an index equal to the count, 2 here, gives null. An
    // empty parent gives null even for 0.
    EXPECT_EQ(parent.getChild(-3), first);
    EXPECT_EQ(parent.getChild(0), first);
    EXPECT_EQ(parent.getChild(1), last);
    EXPECT_EQ(parent.getChild(2), nullptr);
}

TEST(IxoEntity, RefusesASecondParentAndAnyCycle)
{
    // Collects the assertion messages, so that a refused call can be recognised by its text while
    // the test runs on.
    PloDebugCapture capture;
    IxoEntity       root;
    IxoEntity       other;
    IxoEntity*      child      = new IxoEntity();
    IxoEntity*      grandchild = new IxoEntity();
    root.addChild(std::unique_ptr<IxoEntity>(child));
    child->addChild(std::unique_ptr<IxoEntity>(grandchild));

    // The test goes on using child through root afterwards, so it counts on the refused pointer
    // being let go and not deleted. The links under root must stay as they were.
    other.addChild(std::unique_ptr<IxoEntity>(child)); // already has a parent
    EXPECT_TRUE(capture.asserted("addChild( ): child has no parent"));
    EXPECT_EQ(other.childCount(), 0);
    expectLinks(root, {child});

    // Empties the capture so that the next check cannot be met by the message from the refusal
    // above.
    capture.clear();
    grandchild->addChild(std::unique_ptr<IxoEntity>(&root)); // the root is an ancestor
    EXPECT_TRUE(capture.asserted("addChild( ): child is not an ancestor"));
    // An entity cannot be its own child either; the counts below show that neither refused call
    // changed the tree.
    root.addChild(std::unique_ptr<IxoEntity>(&root));
    EXPECT_EQ(root.childCount(), 1);
    EXPECT_EQ(grandchild->childCount(), 0);
    EXPECT_TRUE(root.mNode.isRoot());
}

TEST(IxoEntity, VisibilityInTheTree)
{
    IxoEntity  root;
    IxoEntity* parent  = new IxoEntity();
    IxoEntity* child   = new IxoEntity();
    IxoEntity* sibling = new IxoEntity();
    root.addChild(std::unique_ptr<IxoEntity>(parent));
    parent->addChild(std::unique_ptr<IxoEntity>(child));
    root.addChild(std::unique_ptr<IxoEntity>(sibling));

    // The second argument says whether the flag is also written into the descendants. Here it is
    // not, so child keeps its own flag and is hidden only through its parent.
    parent->setVisible(false, false);
    EXPECT_TRUE(child->mVisible);
    // With false only the entity's own flag counts; with true its ancestors' flags count as well.
    EXPECT_TRUE(child->isVisibleInTree(false));
    EXPECT_FALSE(child->isVisibleInTree(true)); // a hidden ancestor hides it
    EXPECT_FALSE(parent->isVisibleInTree(false));
    EXPECT_TRUE(sibling->isVisibleInTree(true));

    root.setVisible(false, true); // into every descendant
    EXPECT_FALSE(child->mVisible);
    EXPECT_FALSE(sibling->mVisible);
    // The recursive call also sets parent's flag, which was cleared on its own earlier; otherwise
    // child would still be hidden by it.
    root.setVisible(true, true);
    EXPECT_TRUE(child->isVisibleInTree(true));
}

namespace {

// Logs both update hooks under its name. The log is held by reference, so it has to be declared
// before the entities that write to it.
struct Recorder : IxoEntity {
    Recorder(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    void                      preUpdate(float) override { mLog.push_back(mName + ".pre"); }
    void                      update(float) override { mLog.push_back(mName + ".update"); }
    std::string               mName;
    std::vector<std::string>& mLog;
};

// An animation that writes the log when it is applied.
struct LoggingTween : IxoTween {
    LoggingTween(std::string name, std::vector<std::string>& log)
        : IxoTween(nullptr, 1, 0, 1, nullptr, 0), mName(std::move(name)), mLog(log)
    {
    }
    // Logs first and then lets the base class do the real step, so the tween still behaves as one.
    float step(float dt, float current) override
    {
        mLog.push_back(mName);
        return IxoTween::step(dt, current);
    }
    std::string               mName;
    std::vector<std::string>& mLog;
};

} // namespace

TEST(IxoEntity, UpdateRunsHooksThenAnimationsThenChildrenAndIgnoresVisibility)
{
    std::vector<std::string> log;
    Recorder                 root("root", log);
    Recorder*                a = new Recorder("a", log);
    Recorder*                b = new Recorder("b", log);
    root.addChild(std::unique_ptr<IxoEntity>(a));
    root.addChild(std::unique_ptr<IxoEntity>(b));
    root.addAnimation(std::make_unique<LoggingTween>("root.anim1", log));
    root.addAnimation(std::make_unique<LoggingTween>("root.anim2", log));
    a->addAnimation(std::make_unique<LoggingTween>("a.anim", log));
    // Hides the whole tree after it is built. The full log expected below shows that updates do
    // not depend on visibility.
    root.setVisible(false, true);

    // The animations are stepped although none was started. The walk is depth first: root's two
    // hooks, its animations in the order added, then all of a before anything of b.
    root.updateRecursive(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"root.pre", "root.update", "root.anim1", "root.anim2", "a.pre",
                                             "a.update", "a.anim", "b.pre", "b.update"}));
}

TEST(IxoEntity, AHiddenEntitysTweenReachesItsEndValue)
{
    IxoEntity  root;
    IxoEntity* hidden = new IxoEntity();
    root.addChild(std::unique_ptr<IxoEntity>(hidden));
    // Only root's own flag is cleared; the entity under test is hidden through its ancestor.
    root.setVisible(false, false);
    IxoAnimation* tween = hidden->addTween(&hidden->mTransform.mTranslation[0], 1.0f, 0.0f, 40.0f);
    EXPECT_EQ(hidden->animations().count(), 1);
    EXPECT_EQ(hidden->animations().first()->mEntry.id, 1);
    // Not started: nothing moves.
    root.updateRecursive(0.5f);
    EXPECT_FALSE(static_cast<IxoTween*>(tween)->isRunning());
    // Starting sets the tween going but does not move it on. Its run lasts 1 second from 0 to 40,
    // so each 0.5 second update adds 20.
    root.startAnimationsRecursive();
    EXPECT_EQ(hidden->mTransform.mTranslation[0], 0.0f);
    root.updateRecursive(0.5f);
    EXPECT_EQ(hidden->mTransform.mTranslation[0], 20.0f);
    root.updateRecursive(0.5f);
    EXPECT_EQ(hidden->mTransform.mTranslation[0], 40.0f);
    root.stopAnimationsRecursive();
    EXPECT_FALSE(tween->enabled());
}
