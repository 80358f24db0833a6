// Shared objects: the last holder to let go deletes; a creator's own reference keeps it alive.
#include "engine/core/IxoShared.h"

#include <gtest/gtest.h>

namespace {

struct Counted : IxoObject {
    explicit Counted(int* deleted) : mDeleted(deleted) {}
    ~Counted() override { ++*mDeleted; }
    int* mDeleted;
};

} // namespace

TEST(IxoShared, TheLastHolderDeletesAndACreatorsReferenceKeepsTheObject)
{
    int      deleted = 0;
    Counted* a       = nullptr;
    Counted* b       = nullptr;
    IxoShared::adopt(new Counted(&deleted), &a); // handed on: the slot's reference is the only one
    IxoShared::hold(a, &b);
    EXPECT_EQ(a->mRefCount, 2);
    IxoShared::hold(a, &b); // holding again changes nothing
    EXPECT_EQ(a->mRefCount, 2);
    IxoShared::letGo(&a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(deleted, 0);
    IxoShared::letGo(&b);
    EXPECT_EQ(deleted, 1);
    IxoShared::letGo(&b); // an empty slot
    EXPECT_EQ(deleted, 1);

    // An object its creator keeps (on the stack here) outlives every holder.
    Counted  kept(&deleted);
    Counted* slot = nullptr;
    IxoShared::hold(&kept, &slot);
    IxoShared::letGo(&slot);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(kept.mRefCount, 1);

    // Holding something else lets go of what the slot held.
    Counted* first = nullptr;
    IxoShared::adopt(new Counted(&deleted), &first);
    Counted* second = new Counted(&deleted);
    second->dropInitialRef();
    IxoShared::hold(second, &first);
    EXPECT_EQ(deleted, 2);
    IxoShared::letGo(&first);
    EXPECT_EQ(deleted, 3);
}
