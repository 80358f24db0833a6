// An entity owns its subtree, transform and animations, and deletes them in a fixed order.
#include "engine/scene/IxoEntity.h"
#include "engine/scene/IxoInertialMover.h"
#include "engine/scene/IxoTween.h"

#include <gtest/gtest.h>
#include <memory>

#include <string>
#include <vector>

namespace {

// An animation that notes its entity's name when the entity deletes it, which the entity does
// after its children and before it is gone itself.
struct Witness : IxoTween {
    Witness(std::string name, std::vector<std::string>* log)
        : IxoTween(nullptr, 1, 0, 1, nullptr, 0), mName(std::move(name)), mLog(log)
    {
    }
    ~Witness() override { mLog->push_back(mName); }
    std::string               mName;
    std::vector<std::string>* mLog;
};

struct Named : IxoEntity {
    Named(std::string name, std::vector<std::string>* log) : mName(name)
    {
        addAnimation(std::make_unique<Witness>(std::move(name), log));
    }
    std::string mName;
};

// A tree with fan-out children per entity down to depth levels; answers the entity count.
int grow(IxoEntity* parent, int fanOut, int depth)
{
    if (depth == 0)
        return 0;
    int made = 0;
    for (int i = 0; i < fanOut; ++i) {
        IxoEntity* child                  = new IxoEntity();
        child->mTransform.mTranslation[0] = static_cast<float>(i);
        child->mTransform.mRotation[2]    = 15.0f;
        child->addTween(&child->mTransform.mTranslation[1], 1.0f, 0.0f, 10.0f);
        child->addAnimation(std::make_unique<IxoInertialMover>(&child->mTransform.mScale[0], 1.0f));
        parent->addChild(std::unique_ptr<IxoEntity>(child));
        made += 1 + grow(child, fanOut, depth - 1);
    }
    return made;
}

} // namespace

TEST(IxoEntityOwnership, DeletesTheSubtreeDeepestFirstAndTheLastSiblingFirst)
{
    std::vector<std::string> log;
    Named*                   root = new Named("root", &log);
    Named*                   a    = new Named("a", &log);
    Named*                   b    = new Named("b", &log);
    root->addChild(std::unique_ptr<IxoEntity>(a));
    root->addChild(std::unique_ptr<IxoEntity>(b));
    a->addChild(std::make_unique<Named>("a1", &log));
    a->addChild(std::make_unique<Named>("a2", &log));
    b->addChild(std::make_unique<Named>("b1", &log));
    delete root;
    EXPECT_EQ(log, (std::vector<std::string>{"b1", "b", "a2", "a1", "a", "root"}));
}

TEST(IxoEntityOwnership, AChildDeletedOnItsOwnLeavesItsParentWhole)
{
    std::vector<std::string> log;
    Named                    root("root", &log);
    Named*                   a = new Named("a", &log);
    root.addChild(std::unique_ptr<IxoEntity>(a));
    root.addChild(std::make_unique<Named>("b", &log));
    delete a;
    EXPECT_EQ(root.childCount(), 1);
    EXPECT_EQ(static_cast<Named*>(root.getChild(0))->mName, "b");
}

// Under the sanitizer build this is the leak check of the ownership rule: ten thousand entities
// with transforms and animations, built, run and destroyed a hundred times.
TEST(IxoEntityOwnership, TenThousandEntitiesBuiltAndDestroyedAHundredTimes)
{
    for (int round = 0; round < 100; ++round) {
        IxoEntity* root = new IxoEntity();
        // 10 + 100 + 1000 + 8890 = 10,000 entities.
        int made = grow(root, 10, 3);
        for (int i = 0; i < 8890 / 10; ++i) {
            IxoEntity* leafParent = root->getChild(i % 10)->getChild(i / 10 % 10)->getChild(i / 100);
            made += grow(leafParent, 10, 1);
        }
        ASSERT_EQ(made, 10000);
        root->startAnimationsRecursive();
        root->updateRecursive(0.016f);
        delete root;
    }
}
