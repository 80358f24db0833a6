// Objects, serial numbers, counts and reference slots.
#include "engine/core/IxoObject.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The extra field lets the slot test read something through the pointer that the base type does
// not have.
struct Derived : IxoObject {
    int value = 7;
};

} // namespace

TEST(IxoObject, NewObjectsCountOneAndTakeTheNextSerial)
{
    IxoObject first(0);
    IxoObject second(0);
    EXPECT_EQ(first.mRefCount, 1);
    // This holds only while nothing else creates an IxoObject between the two lines above, because
    // the serial counter is shared by the whole process.
    EXPECT_EQ(second.mIDNum, first.mIDNum + 1);
    EXPECT_EQ(IxoObject::lastIDNum(), second.mIDNum);
    EXPECT_EQ(first.mIDString, nullptr);
    EXPECT_EQ(first.mLock, 0u);
}

TEST(IxoObject, DefaultOperationsAnswerNothing)
{
    IxoObject object;
    EXPECT_FALSE(object.handleMessage(nullptr, 5));
    EXPECT_FALSE(object.command(1000));
    EXPECT_EQ(object.queryValue(3), 0);
    // Starts at a value other than 0, so the check below shows that fillResult really writes.
    int32_t result = 42;
    EXPECT_EQ(object.fillResult(&result), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(object.fillResult(nullptr), nullptr);
}

TEST(IxoObject, DebugPrintShowsTheFields)
{
    // The capture has to exist before the print, or the text would not be collected.
    PloDebugCapture capture;
    IxoObject       object;
    object.IxoObject_debugPrint();
    ASSERT_EQ(capture.texts().size(), 1u);
    // A null mIDString prints as "(null)", and with mLock at 0 only the newline follows "mLock =
    // ".
    EXPECT_EQ(capture.texts()[0], "IxoObject::IxoObject_debugPrint:  mIDString = (null)  mIDNum = " +
                                      std::to_string(object.mIDNum) + "  mRefCount = 1  mLock = \n");
}

TEST(IxoObject, CountsAreBookkeepingOnly)
{
    IxoObject object;
    // The count goes from 1 to 0 here, and the same object comes back so that the call can be used
    // inside another call.
    EXPECT_EQ(object.dropInitialRef(), &object);
    EXPECT_EQ(object.mRefCount, 0);
    // At 0 the initial reference is gone already.
    EXPECT_EQ(object.dropInitialRef(), &object);
    EXPECT_EQ(object.mRefCount, 0);
    object.release();
    object.release();
    EXPECT_EQ(object.mRefCount, -2); // still alive: nothing is deleted by a count
    object.retain();
    EXPECT_EQ(object.mRefCount, -1);
}

TEST(IxoObject, SerialsStayUniqueAcrossThreads)
{
    constexpr int                     kThreads = 4;
    constexpr int                     kEach    = 2000;
    std::vector<std::vector<int32_t>> serials(kThreads);
    std::vector<std::thread>          threads;
    // The outer vector already has its full size and each thread appends only to its own element,
    // so the threads need no lock here.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&serials, t] {
            // The object is gone by the end of the statement. Its serial must not be handed out
            // again, or the duplicate check below would fail.
            for (int i = 0; i < kEach; ++i)
                serials[t].push_back(std::make_unique<IxoObject>(0)->mIDNum);
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<int32_t> all;
    for (const std::vector<int32_t>& part : serials)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // With no duplicates, 8000 serials that span 7999 have no gaps either. Other code creating
    // objects during the run would break this.
    EXPECT_EQ(all.back() - all.front(), kThreads * kEach - 1);
}

// Each case: what the slot holds before, what is assigned, and the counts afterwards
// (both objects start at 1).
TEST(IxoRef, AssignCases)
{
    enum Assigned { kNew, kSame, kNull };
    struct Case {
        const char* what;
        bool        slotHoldsOld;
        Assigned    assigned;
        int         oldCount;
        int         newCount;
    };
    // The slot is filled by hand without a retain, so replacing the old object uses up its initial
    // reference and leaves 0. Assigning the same object changes no count. Assigning null empties
    // the slot but does not release the old object, which stays at 1.
    const Case cases[] = {
        {"new into empty", false, kNew, 1, 2},    {"new over old", true, kNew, 0, 2},
        {"same object again", true, kSame, 1, 1}, {"null over old", true, kNull, 1, 1},
        {"null into empty", false, kNull, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IxoObject  oldObject;
        IxoObject  newObject;
        IxoObject* assigned = c.assigned == kNew ? &newObject : c.assigned == kSame ? &oldObject : nullptr;
        IxoObject* slot     = c.slotHoldsOld ? &oldObject : nullptr;
        IxoRef::assign(assigned, &slot);
        EXPECT_EQ(slot, assigned);
        EXPECT_EQ(oldObject.mRefCount, c.oldCount);
        EXPECT_EQ(newObject.mRefCount, c.newCount);
    }
}

TEST(IxoRef, ClearReleasesWhatTheSlotHeld)
{
    IxoObject  object;
    IxoObject* slot = nullptr;
    // Dropping the initial reference first leaves the slot as the only holder: 1, then 0, then 1
    // again after the assignment. That is why clear brings the count to 0.
    IxoRef::assign(object.dropInitialRef(), &slot);
    EXPECT_EQ(object.mRefCount, 1);
    IxoRef::clear(&slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(object.mRefCount, 0);
    IxoRef::clear(&slot); // an empty slot stays empty
    EXPECT_EQ(object.mRefCount, 0);
    // A null slot address is accepted too and must simply return.
    IxoRef::clear(nullptr);
}

TEST(IxoRef, WithoutASlotTheObjectIsStillRetained)
{
    IxoObject object;
    IxoRef::assign(&object, nullptr);
    EXPECT_EQ(object.mRefCount, 2);
}

TEST(IxoRef, SlotsOfDerivedTypesTakeTheirOwnType)
{
    Derived  a;
    Derived  b;
    Derived* slot = nullptr;
    IxoRef::assign(&a, &slot);
    // Replacing a releases it, from 2 back to 1, while b goes up to 2.
    IxoRef::assign(&b, &slot);
    EXPECT_EQ(slot, &b);
    EXPECT_EQ(slot->value, 7);
    EXPECT_EQ(a.mRefCount, 1);
    EXPECT_EQ(b.mRefCount, 2);
    // Assigning null empties the slot without a release, so b keeps its count of 2. Use
    // IxoRef::clear where the slot's reference must be given back, as the base slot below does.
    IxoRef::assign(nullptr, &slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(b.mRefCount, 2);

    // A derived object into a base slot.
    IxoObject* baseSlot = nullptr;
    IxoRef::assign(&a, &baseSlot);
    EXPECT_EQ(baseSlot, &a);
    IxoRef::clear(&baseSlot);
    EXPECT_EQ(a.mRefCount, 1);
}
