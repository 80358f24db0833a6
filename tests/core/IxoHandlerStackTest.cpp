// The fixed-capacity stack of screens.
#include "engine/core/IxoHandlerStack.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The stack only stores the pointers, so any distinct addresses stand in for screens.
IxoHandler* fakeHandler(int index)
{
    // Static, so the same index gives the same address on every call and results can be compared
    // by pointer. Indexes must stay below 64; the highest used here is 32.
    static char slots[64];
    return reinterpret_cast<IxoHandler*>(&slots[index]);
}

} // namespace

TEST(IxoHandlerStack, TakesAllItsPositionsAndRefusesOneMore)
{
    constexpr int32_t kCapacity = 32;
    IxoHandlerStack   stack(kCapacity);
    PloDebugCapture   capture;
    for (int i = 0; i < kCapacity; ++i)
        stack.push(fakeHandler(i));
    EXPECT_TRUE(capture.texts().empty());
    // The top index is the position of the last element, so 32 pushes leave it at 31.
    EXPECT_EQ(stack.topIndex(), kCapacity - 1);
    EXPECT_EQ(stack.top(), fakeHandler(kCapacity - 1));

    // With the top at 31 the condition 31 < 32 - 1 is false, so the push is reported and dropped,
    // and the old top stays.
    stack.push(fakeHandler(kCapacity));
    EXPECT_TRUE(capture.asserted("push( ): mTopIndex < mSize - 1"));
    EXPECT_EQ(stack.topIndex(), kCapacity - 1);
    EXPECT_EQ(stack.top(), fakeHandler(kCapacity - 1));

    // Popping everything in reverse shows that the refused push overwrote no position.
    for (int i = kCapacity - 1; i >= 0; --i)
        EXPECT_EQ(stack.pop(), fakeHandler(i));
    EXPECT_EQ(stack.topIndex(), -1);
}

TEST(IxoHandlerStack, EmptyStackAnswersNull)
{
    IxoHandlerStack stack(4);
    EXPECT_EQ(stack.top(), nullptr);
    EXPECT_EQ(stack.pop(), nullptr);
    EXPECT_EQ(stack.topIndex(), -1);
    stack.push(fakeHandler(0));
    EXPECT_EQ(stack.pop(), fakeHandler(0));
    EXPECT_EQ(stack.pop(), nullptr);
    // Position 0 was used and popped, so it must read as null and not return the old pointer.
    EXPECT_EQ(stack.at(0), nullptr);

    PloDebugCapture capture;
    // With capacity 0 the check is -1 < -1, which is already false for the first push.
    IxoHandlerStack none(0);
    none.push(fakeHandler(0));
    EXPECT_TRUE(capture.asserted("push( ): mTopIndex < mSize - 1"));
    EXPECT_EQ(none.top(), nullptr);
}

TEST(IxoHandlerStack, ForEachGoesBottomUp)
{
    IxoHandlerStack stack(8);
    for (int i = 0; i < 3; ++i)
        stack.push(fakeHandler(i));

    // Keeps the extra argument beside each handler, to show that forEach passes 0.25 on unchanged
    // to every call as well as visiting in order.
    std::vector<std::pair<IxoHandler*, float>> seen;
    stack.forEach([&seen](IxoHandler* handler, float dt) { seen.emplace_back(handler, dt); }, 0.25f);
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].first, fakeHandler(i));
        EXPECT_EQ(seen[i].second, 0.25f);
    }

    // The same forEach also works with no extra arguments; the callback then takes just the
    // handler.
    std::vector<IxoHandler*> plain;
    stack.forEach([&plain](IxoHandler* handler) { plain.push_back(handler); });
    EXPECT_EQ(plain, (std::vector<IxoHandler*>{fakeHandler(0), fakeHandler(1), fakeHandler(2)}));
    EXPECT_EQ(stack.at(1), fakeHandler(1));
}
