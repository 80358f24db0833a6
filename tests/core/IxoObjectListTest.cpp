// The keyed list of objects.
#include "engine/core/IxoObjectList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the ids that clear removes, in the order it removes them.
struct RecordingList : IxoObjectList {
    // Ids are copied out instead of entry pointers, so the record can still be read after clear
    // has deleted the nodes.
    std::vector<int32_t> removed;
    void                 onRemove(IxoObjectListEntry* entry) override { removed.push_back(entry->id); }
};

} // namespace

TEST(IxoObjectList, AddNumbersEntriesInInsertionOrder)
{
    IxoObjectList list;
    IxoObject     a, b, c;
    EXPECT_EQ(list.add("a", &a), 1);
    EXPECT_EQ(list.add(nullptr, &b), 2);
    EXPECT_EQ(list.add("c", &c), 3);
    EXPECT_EQ(list.count(), 3);

    std::vector<IxoObject*> order;
    list.forEach(
        [&order](IxoObject* object, float dt) {
            EXPECT_EQ(dt, 0.5f);
            order.push_back(object);
        },
        0.5f);
    EXPECT_EQ(order, (std::vector<IxoObject*>{&a, &b, &c}));
    // The list does not retain what it holds.
    EXPECT_EQ(a.mRefCount, 1);
}

// The next id is one past the highest id so far. After 1000 it is 1001, and adding 5 leaves it
// alone, so the next entry gets 1002.
TEST(IxoObjectList, AddWithIdMovesTheNextIdOnlyForward)
{
    IxoObjectList list;
    IxoObject     x;
    list.addWithId(1000, &x);
    EXPECT_EQ(list.add("next", &x), 1001);
    list.addWithId(5, &x);
    EXPECT_EQ(list.add("after a low id", &x), 1002);
    list.addWithId(INT32_MAX, &x);
    // One past INT32_MAX would overflow, so the next id stops at that value.
    EXPECT_EQ(list.nextId(), INT32_MAX);
    // The same object was added five times and counts as five entries.
    EXPECT_EQ(list.count(), 5);
}

TEST(IxoObjectList, FindByNameAnswersTheOlderOfTwoAndNeverAnUnnamedEntry)
{
    IxoObjectList list;
    IxoObject     older, newer, unnamed;
    // The unnamed entry goes in first, so it is there to be matched by mistake when an empty or
    // null name is looked up below.
    list.addWithId(7, &unnamed);
    list.add("same", &older);
    list.add("same", &newer);

    IxoObjectListNode* found = list.findByName("same");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mEntry.object, &older);
    EXPECT_EQ(list.findByName("sam"), nullptr);
    EXPECT_EQ(list.findByName(""), nullptr);
    EXPECT_EQ(list.findByName(nullptr), nullptr);
}

TEST(IxoObjectList, KeepsItsOwnCopyOfNames)
{
    IxoObjectList list;
    IxoObject     object;
    std::string   name = "scene";
    list.add(name.c_str(), &object);
    name = "changed";
    ASSERT_NE(list.findByName("scene"), nullptr);
    EXPECT_EQ(list.findByName("scene")->mEntry.object, &object);
}

// Under the leak checker this also shows that clear deletes its nodes.
TEST(IxoObjectList, ClearRemovesLastFirstAndKeepsTheNextId)
{
    RecordingList list;
    IxoObject     a, b, c;
    list.add("a", &a);
    list.addWithId(40, &b);
    list.add("c", &c);
    // clear is called while the list is whole. From a base class destructor the virtual onRemove
    // would no longer reach RecordingList.
    list.clear();
    // The middle entry's id of 40 pushed the next one to 41, hence 41, 40, 1.
    EXPECT_EQ(list.removed, (std::vector<int32_t>{41, 40, 1}));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.findByName("a"), nullptr);
    EXPECT_EQ(list.add("again", &a), 42);
    EXPECT_EQ(list.first()->mEntry.id, 42);
    EXPECT_EQ(a.mRefCount, 1);

    // The first call removes the entry added after the earlier clear, the fourth removal in total.
    // The second finds an empty list and must report nothing.
    list.clear();
    list.clear();
    EXPECT_EQ(list.removed.size(), 4u);
}
