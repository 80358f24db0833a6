// Tests of the cell operations.
#include "rules/match/qeCell.h"

#include "tests/support/PloFieldText.h"

#include <gtest/gtest.h>

namespace {

// Checks what resetting, setting and copying a cell do to its fields and flag bits, and which
// flags make a cell count as live or unkilled. The cells start out filled with values that differ
// from the expected results, so a field left unwritten shows up. The animation is only the address
// of a static int, used for comparing pointers; it must not be dereferenced.
qeAnimation* someAnimation()
{
    static int storage;
    return reinterpret_cast<qeAnimation*>(&storage);
}

// Each field gets a nonzero value, and all eight flag bits are set.
qeCell fullCell(const qeMino* mino)
{
    qeCell c;
    c.mMino      = mino;
    c.mValue     = 42;
    c.mAnimation = someAnimation();
    c.mJoinMask  = 0xFF;
    c.mStickMask = 0x5A;
    c.mFlags     = 0xFF;
    return c;
}

} // namespace

TEST(qeCell, ResetSetAndCopyGiveTheDocumentedFieldsAndFlags)
{
    PloTestMinos  minos;
    const qeMino* a = minos['A'];
    const qeMino* b = minos['B'];

    qeCell fresh;
    EXPECT_EQ(fresh.mFlags, 0);
    EXPECT_EQ(fresh.mJoinMask, 0);
    EXPECT_EQ(fresh.minoId(), 0u);

    qeCell reset = fullCell(a);
    reset.reset();
    EXPECT_EQ(reset.mMino, nullptr);
    EXPECT_EQ(reset.mValue, 0);
    EXPECT_EQ(reset.mAnimation, nullptr);
    // Both masks become 1, whereas the join mask of a newly constructed cell is 0, so a reset cell
    // and a new one are not equal.
    EXPECT_EQ(reset.mJoinMask, 1);
    EXPECT_EQ(reset.mStickMask, 1);
    // Starting from 0xFF, the bits 0x40, 0x08 and 0x04 remain and the other five are cleared.
    EXPECT_EQ(reset.mFlags, 0x4C); // dirty, visited and fresh survive

    qeCell set = fullCell(a);
    set.mFlags = 0x13; // matched, killed, mark: all cleared by set
    set.set(b, 9);
    EXPECT_EQ(set.mMino, b);
    EXPECT_EQ(set.minoId(), 2u);
    EXPECT_EQ(set.mValue, 9);
    EXPECT_EQ(set.mAnimation, nullptr);
    EXPECT_EQ(set.mJoinMask, 1);
    EXPECT_EQ(set.mStickMask, 1);
    EXPECT_EQ(set.mFlags, 0);

    // The animating flag follows the copied animation, whatever the source's flag says.
    struct {
        qeAnimation* animation;
        uint8_t      flags;
        // The expected value is the low seven source bits, plus 0x80 if there is an animation:
        // 0x82 without one gives 0x02, and 0x41 with one gives 0xC1.
        uint8_t      expected;
    } copies[] = {
        {nullptr, 0x82, 0x02},
        {nullptr, 0x00, 0x00},
        {someAnimation(), 0x00, 0x80},
        {someAnimation(), 0x41, 0xC1},
    };
    for (const auto& c : copies) {
        qeCell from     = fullCell(a);
        from.mAnimation = c.animation;
        from.mFlags     = c.flags;
        // The target starts with all flags set, so a bit merged in rather than replaced would fail
        // the comparison.
        qeCell to       = fullCell(b);
        to.copyFrom(from);
        EXPECT_EQ(to.mFlags, c.expected) << int(c.flags);
        EXPECT_EQ(to.mMino, a);
        EXPECT_EQ(to.mValue, 42);
        EXPECT_EQ(to.mAnimation, c.animation);
        EXPECT_EQ(to.mJoinMask, 0xFF);
        EXPECT_EQ(to.mStickMask, 0x5A);
    }
}

TEST(qeCell, LivePredicatesLookAtKilledAndMatched)
{
    PloTestMinos minos;
    // Both predicates need a mino and reject a killed cell. They differ on a matched one, which is
    // no longer live but still unkilled; the mark and fresh bits affect neither.
    struct {
        bool    mino;
        uint8_t flags;
        bool    live;
        bool    unkilled;
    } cases[] = {
        {false, 0, false, false},
        {true, 0, true, true},
        {true, qeCell::kMatched, false, true},
        {true, qeCell::kKilled, false, false},
        {true, qeCell::kMark | qeCell::kFresh, true, true},
    };
    for (const auto& c : cases) {
        qeCell cell;
        cell.mMino  = c.mino ? minos['A'] : nullptr;
        cell.mFlags = c.flags;
        EXPECT_EQ(cell.isLive(), c.live) << int(c.flags);
        EXPECT_EQ(cell.isUnkilled(), c.unkilled) << int(c.flags);
    }
}
