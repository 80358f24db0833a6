// qePlayfieldGrid: a playfield's cells, row offsets and garbage template, and what needs no match.
#include "rules/match/qePlayfieldGrid.h"

#include "rules/data/qeLayout.h"
#include "rules/data/qeMino.h"
#include "rules/data/qeRandomSource.h"
#include "rules/data/qeShape.h"
#include "rules/match/qeCellWalk.h"

#include <algorithm>
#include <limits>
#include <utility>

// Holds the field as a flat row-major array of cells, with a use mark and a fall offset for each
// row and a garbage mino for each column. Setting or killing a cell marks it and its neighbours
// dirty, and updateJoins later turns those marks into fresh join and stick masks; stick walks
// follow the stick masks and may meet stale links before that. clearFlags skips rows that are out
// of use, so a row must be put in use before a flag is set in it. Row offsets are kept apart from
// the cells: removeRow raises them, lowerRows brings them down.
qePlayfieldGrid::qePlayfieldGrid(int width, int height)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0))
{
    const size_t cells = static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
    mCells.resize(cells);
    mRowUse.assign(static_cast<size_t>(mHeight), kUnused);
    mGarbageTemplate.assign(static_cast<size_t>(mWidth), nullptr);
    mRowOffsets.assign(static_cast<size_t>(mHeight), 0);
    // A walk expands each cell at most once with up to four links, plus the start: a 10 x 20 field
    // reserves 804 entries, so the stack need not grow during a walk.
    mWalkStack.reserve(4 * cells + 4);
}

void qePlayfieldGrid::useAround(int y)
{
    for (int r = std::max(y - 1, 0); r <= y + 1 && r < mHeight; ++r)
        use(r);
}

// Masks depend on all eight neighbours, so one changed cell can make nine masks stale. In a corner
// only four cells are inside and get the mark.
void qePlayfieldGrid::markDirtyAround(int x, int y)
{
    useAround(y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (inGrid(x + dx, y + dy))
                at(x + dx, y + dy).mFlags |= qeCell::kDirty;
}

bool qePlayfieldGrid::setCell(int x, int y, const qeMino* mino, int32_t value, uint8_t stickMask,
                              uint8_t joinMask)
{
    if (!inGrid(x, y))
        return false;
    use(y);
    qeCell& cell    = at(x, y);
    bool    changed = false;
    // The masks are written only along with a new mino or value; a call that differs in the masks
    // alone leaves them as they are. The dirty marks below are set either way.
    if (cell.mMino != mino || cell.mValue != value) {
        cell.set(mino, value);
        cell.mStickMask = stickMask;
        cell.mJoinMask  = joinMask;
        changed         = true;
    }
    markDirtyAround(x, y);
    return changed;
}

// The neighbours' masks still point at the emptied cell until updateJoins works through the dirty
// marks. The answer is true for any cell inside the field, even one that was empty.
bool qePlayfieldGrid::killCell(int x, int y)
{
    if (!inGrid(x, y))
        return false;
    ++mRevision;
    at(x, y).reset();
    markDirtyAround(x, y);
    return true;
}

bool qePlayfieldGrid::mutateCell(int x, int y, int32_t value, const qeMinoList& minos)
{
    // An empty cell has no mino whose mutation target could be read: nothing happens.
    if (!inGrid(x, y) || !at(x, y).mMino)
        return false;
    use(y);
    qeCell&       cell   = at(x, y);
    const qeMino* target = minos.find(cell.mMino->mMutateTarget);
    // Without a target the mino stays and only its value changes; the answer is false although the
    // cell was written, and no dirty marks are set.
    if (!target) {
        cell.set(cell.mMino, value);
        return false;
    }
    cell.set(target, value);
    // The old links belonged to the old mino. Until the masks are recomputed, a walk that reaches
    // this cell goes no further from it.
    cell.mJoinMask  = 0;
    cell.mStickMask = 0;
    markDirtyAround(x, y);
    return true;
}

void qePlayfieldGrid::clearFlags(uint8_t flags)
{
    // Only rows in use hold flags; one left blank goes out of use (not one a walk is in).
    for (int y = 0; y < mHeight; ++y) {
        if (mRowUse[size_t(y)] == kUnused)
            continue;
        qeCell* const row   = mCells.data() + index(0, y);
        bool          blank = true;
        for (int x = 0; x < mWidth; ++x) {
            row[x].mFlags &= static_cast<uint8_t>(~flags);
            // Tested after the flags are removed, so a row that held nothing but those flags goes
            // out of use in this same pass.
            blank = blank && row[x].isBlank();
        }
        if (blank && mRowUse[size_t(y)] == kInUse)
            mRowUse[size_t(y)] = kUnused;
    }
}

void qePlayfieldGrid::resetCells()
{
    // Row use marks and row offsets are left alone; a row that is now blank goes out of use at the
    // next clearFlags.
    ++mRevision;
    for (qeCell& cell : mCells)
        cell.reset();
}

// The stick walk. Each cell's links are pushed in reverse (east, west, south, north), so cells
// are visited in the same order as a walk that follows north, then south, then west
// recursively and then carries on east.
template <typename Action> void qePlayfieldGrid::walk(int x, int y, Action action)
{
    qeCellWalk(mWalkStack, x, y, [&](int cx, int cy, const auto& push) {
        if (!inGrid(cx, cy))
            return false;
        qeCell& cell = at(cx, cy);
        // The test is made when a cell is taken up, not when it is pushed, so a cell reached over
        // several links gets the action once and loops of links end.
        if (cell.hasFlag(qeCell::kVisited))
            return false;
        // Without this the next clearFlags could skip the row, and a leftover visited flag would
        // block later walks.
        use(cy);
        cell.mFlags |= qeCell::kVisited;
        // Read before the action, because walkSetMino's action can overwrite the mask; the walk
        // must follow the links the cell had on arrival.
        const uint8_t mask = cell.mStickMask;
        action(cx, cy, cell);
        if (mask & qeCell::kEast)
            push(cx + 1, cy);
        if (mask & qeCell::kWest)
            push(cx - 1, cy);
        if (mask & qeCell::kSouth)
            push(cx, cy + 1);
        if (mask & qeCell::kNorth)
            push(cx, cy - 1);
        return false;
    });
}

void qePlayfieldGrid::walkFlag(int x, int y, uint8_t flag)
{
    // A walk leaves its visited flags behind, so each new one starts by clearing those of the
    // last.
    clearFlags(qeCell::kVisited);
    walk(x, y, [flag](int, int, qeCell& cell) { cell.mFlags |= flag; });
}

bool qePlayfieldGrid::walkSetMino(int x, int y, const qeMino* mino, int32_t value, uint8_t stickMask,
                                  uint8_t joinMask)
{
    clearFlags(qeCell::kVisited);
    bool changed = false;
    walk(x, y, [&](int cx, int cy, qeCell&) {
        if (setCell(cx, cy, mino, value, stickMask, joinMask))
            changed = true;
    });
    return changed;
}

bool qePlayfieldGrid::recomputeJoins(int x, int y, const qeMinoList* minos)
{
    // The position in this table is the bit number in both masks, so its order must agree with the
    // direction bits the walk tests. A cell that joins north (entry 1) and east (entry 4) gets
    // 0x02 | 0x10 = 0x12.
    static const int kNeighbour[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                         {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    if (!inGrid(x, y))
        return false;
    qeCell& cell = at(x, y);
    uint8_t join = 0, stick = 0;
    if (cell.mMino && minos) {
        for (int k = 0; k < 8; ++k) {
            const qeCell* other = std::as_const(*this).cellAt(x + kNeighbour[k][0], y + kNeighbour[k][1]);
            // Only places outside the field are skipped; an empty neighbour is still put to the
            // mino list, with a null mino.
            if (!other)
                continue;
            if (minos->joins(cell.mMino, uint32_t(cell.mValue), other->mMino, uint32_t(other->mValue)))
                join |= static_cast<uint8_t>(1u << k);
            if (minos->sticks(cell.mMino, uint32_t(cell.mValue), other->mMino, uint32_t(other->mValue)))
                stick |= static_cast<uint8_t>(1u << k);
        }
    }
    // A change in the stick mask alone is not reported.
    const bool joinChanged = cell.mJoinMask != join;
    cell.mJoinMask         = join;
    cell.mStickMask        = stick;
    cell.mFlags &= static_cast<uint8_t>(~qeCell::kDirty);
    return joinChanged;
}

void qePlayfieldGrid::updateJoins(const qeMinoList* minos)
{
    // One pass in any order is enough: masks are worked out from minos and values, never from
    // other masks, and recomputing a cell dirties no other.
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            if (at(x, y).hasFlag(qeCell::kDirty))
                recomputeJoins(x, y, minos);
}

namespace {

int32_t raisedOffset(int32_t offset)
{
    // The sum is made in 64 bits and capped, so an offset near the 32-bit limit stays at the limit
    // instead of wrapping to a negative value.
    const int64_t raised = static_cast<int64_t>(offset) + qePlayfieldGrid::kRowUnit;
    return static_cast<int32_t>(std::min<int64_t>(raised, std::numeric_limits<int32_t>::max()));
}

} // namespace

bool qePlayfieldGrid::removeRow(int row)
{
    if (row < 0 || row >= mHeight)
        return false;
    ++mRevision;
    // Offsets travel down with their rows; rows holding a mino are raised by one more unit below,
    // so they still appear where they were. If row 18 is removed and then row 19, the row from 17
    // ends at 19 with two units added.
    for (int k = row; k >= 1; --k)
        mRowOffsets[k] = mRowOffsets[k - 1];
    mRowOffsets[0] = 0;
    // A row takes the cells of the row above, or keeps its own marks: in use if either was.
    for (int k = row; k >= 1; --k)
        mRowUse[size_t(k)] =
            (mRowUse[size_t(k)] != kUnused || mRowUse[size_t(k - 1)] != kUnused) ? kInUse : kUnused;
    // Both rows get dirty flags at the end, so they have to be in use.
    if (row + 1 < mHeight)
        use(row + 1);
    use(row);
    // Going from the bottom up reads each row before it is overwritten. For row 0 the loop does
    // nothing and only the top row is cleared.
    for (int y = row - 1; y >= 0; --y) {
        bool heldMino = false;
        for (int x = 0; x < mWidth; ++x) {
            const qeCell& from = at(x, y);
            qeCell&       to   = at(x, y + 1);
            if (from.mMino) {
                to.copyFrom(from);
                to.mFlags |= qeCell::kAnimating;
                heldMino = true;
            } else {
                to.reset();
            }
        }
        if (heldMino)
            mRowOffsets[y + 1] = raisedOffset(mRowOffsets[y + 1]);
    }
    for (int x = 0; x < mWidth; ++x)
        at(x, 0).reset();
    // Only the seam has new neighbours: the removed row's place and the row under it. The rows
    // above moved down together and keep their relations.
    if (mWidth >= 1) {
        for (int x = 0; x < mWidth; ++x)
            at(x, row).mFlags |= qeCell::kDirty;
        if (row + 1 < mHeight)
            for (int x = 0; x < mWidth; ++x)
                at(x, row + 1).mFlags |= qeCell::kDirty;
    }
    return true;
}

bool qePlayfieldGrid::topRowHoldsMino() const
{
    bool held = false;
    for (int x = 0; x < mWidth && mHeight >= 1; ++x)
        held = held || mCells[index(x, 0)].mMino;
    return held;
}

int qePlayfieldGrid::liftCells()
{
    if (mHeight < 1)
        return -1;
    ++mRevision;
    // Whole cells are copied from the top down, so each source is still intact when read; the old
    // row 0 is lost.
    for (int y = 1; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            at(x, y - 1) = at(x, y);
    for (int x = 0; x < mWidth; ++x)
        at(x, mHeight - 1).reset();
    // The bottom row keeps its marks through the reset.
    for (int y = 1; y < mHeight; ++y)
        mRowUse[size_t(y - 1)] = mRowUse[size_t(y)] != kUnused ? kInUse : kUnused;
    if (mRowUse[size_t(mHeight - 1)] != kUnused)
        use(mHeight - 1);
    return mHeight - 1;
}

void qePlayfieldGrid::liftRowOffsets()
{
    if (mHeight < 1)
        return;
    // The same shift as liftCells, for the offsets; the new bottom row starts settled.
    for (int y = 1; y < mHeight; ++y)
        mRowOffsets[y - 1] = mRowOffsets[y];
    mRowOffsets[mHeight - 1] = 0;
}

void qePlayfieldGrid::moveField(int direction, bool wrap)
{
    if (direction < 0 || direction > 3 || mWidth < 1 || mHeight < 1)
        return;
    ++mRevision;
    // Directions 0 and 1 move cells left and right within a row, 2 and 3 move them up and down
    // within a column.
    const bool alongRows  = direction < 2;
    const bool towardZero = direction == 0 || direction == 2;
    // Cells move between rows only when the field moves up or down.
    if (!alongRows)
        std::fill(mRowUse.begin(), mRowUse.end(), kInUse);
    const int lines  = alongRows ? mHeight : mWidth;
    const int length = alongRows ? mWidth : mHeight;
    for (int line = 0; line < lines; ++line) {
        auto         cell   = [&](int k) -> qeCell& { return alongRows ? at(k, line) : at(line, k); };
        const int    from   = towardZero ? 0 : length - 1;
        const int    to     = length - 1 - from;
        const int    stepBy = towardZero ? 1 : -1;
        // The edge cell is overwritten first, so it is saved for the wrap. With length 10 and
        // direction 0, cells 0 to 8 take 1 to 9, and cell 9 gets the old cell 0 or is cleared.
        const qeCell edge   = cell(from);
        for (int k = from; k != to; k += stepBy)
            cell(k) = cell(k + stepBy);
        if (wrap)
            cell(to) = edge;
        else
            cell(to).reset();
    }
}

bool qePlayfieldGrid::rowsSettled() const
{
    for (int y = 0; y < mHeight; ++y) {
        // A raised row without minos does not hold up settling, as nothing in it is seen to fall.
        if (mRowOffsets[y] <= 0)
            continue;
        for (int x = 0; x < mWidth; ++x)
            if (mCells[index(x, y)].mMino)
                return false;
    }
    return true;
}

void qePlayfieldGrid::clearRowOffsets()
{
    std::fill(mRowOffsets.begin(), mRowOffsets.end(), 0);
}

bool qePlayfieldGrid::lowerRows(int32_t distance)
{
    bool landed = false;
    for (int y = 0; y < mHeight; ++y) {
        int32_t& offset = mRowOffsets[y];
        // Rows already down are passed over, so the answer tells only of rows that land in this
        // call.
        if (offset <= 0)
            continue;
        // Clamped at zero: an offset of 100000 lowered by 160000 becomes 0, not -60000. An offset
        // of 5 lowered by 4 leaves 1, which also counts as landed.
        offset = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(offset) - distance, 0));
        if (offset > 1)
            continue;
        offset = 0;
        for (int x = 0; x < mWidth; ++x)
            at(x, y).mFlags &= static_cast<uint8_t>(~qeCell::kAnimating);
        landed = true;
    }
    return landed;
}

void qePlayfieldGrid::clearGarbageTemplate()
{
    std::fill(mGarbageTemplate.begin(), mGarbageTemplate.end(), nullptr);
}

// Adds to what the template already holds; it is not cleared first. A count of the width or more
// replaces every column, whatever was there.
void qePlayfieldGrid::fillGarbageTemplate(int count, const qeMino* mino, qeRandomSource& random)
{
    if (count < 1 || !mino)
        return;
    // This test comes before any modulo by the width, so a field of width 0 never divides.
    if (count >= mWidth) {
        std::fill(mGarbageTemplate.begin(), mGarbageTemplate.end(), mino);
        return;
    }
    int empty = static_cast<int>(std::count(mGarbageTemplate.begin(), mGarbageTemplate.end(), nullptr));
    int p     = 0;
    for (int n = 0; n < count; ++n) {
        // Each draw steps on from the last column used. With width 10, column 7 and a draw of 25
        // lead to (7 + 5) % 10 = 2.
        p = (p + random.nextRandom() % mWidth) % mWidth;
        if (empty > 0) {
            // Slides right, wrapping, to the next free column; it ends because at least one is
            // still empty.
            while (mGarbageTemplate[p])
                p = (p + 1) % mWidth;
        } else {
            // With no column free, the mino replaces a different one. The count of tries ends the
            // search after one full round.
            int tries = 0;
            while (mGarbageTemplate[p] == mino && tries < mWidth) {
                p = (p + 1) % mWidth;
                ++tries;
            }
            if (tries == mWidth)
                return; // every column holds this mino already
        }
        empty -= 1;
        mGarbageTemplate[p] = mino;
    }
}

void qePlayfieldGrid::placeGarbageRow(int row)
{
    if (row < 0 || row >= mHeight)
        return;
    // The row and the one above must be in use before they get dirty flags.
    useAround(row);
    for (int x = 0; x < mWidth; ++x) {
        // Columns without a template mino are the gaps: their cells are left untouched, so the
        // caller is expected to have emptied the row, as the lift does.
        if (!mGarbageTemplate[x])
            continue;
        at(x, row).set(mGarbageTemplate[x], 0);
        at(x, row).mFlags |= qeCell::kDirty;
        // The cell above now has a new neighbour below and needs its masks worked out again.
        if (row >= 1)
            at(x, row - 1).mFlags |= qeCell::kDirty;
    }
}

int qePlayfieldGrid::stackHeight() const
{
    // The first mino found from the top decides, so holes beneath it count: in a field 20 high
    // with its topmost mino in row 15 the answer is 5.
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            if (mCells[index(x, y)].mMino)
                return mHeight - y;
    return 0;
}

void qePlayfieldGrid::stampShape(const qeShape& shape, int px, int py, uint8_t flag)
{
    shape.forEachCovered(px, py, mWidth, mHeight, [&](int x, int y) {
        // Lets a later clearFlags find the stamped flag even when the row was blank.
        use(y);
        at(x, y).mFlags |= flag;
    });
}

int qePlayfieldGrid::shapeFilled(const qeShape& shape, int px, int py) const
{
    return shape.filled(px, py, mWidth, mHeight,
                        [this](int x, int y) { return cellAt(x, y)->mMino != nullptr; });
}

void qePlayfieldGrid::copyLayoutCells(const qeLayout& layout)
{
    // The copy pairs cells by flat index, which names the same place only when both sizes agree;
    // any other layout is ignored.
    if (static_cast<int>(layout.mWidth) != mWidth || static_cast<int>(layout.mHeight) != mHeight)
        return;
    // Stored flags may lie in any row, so all rows go in use; blank ones drop out at the next
    // clearFlags.
    std::fill(mRowUse.begin(), mRowUse.end(), kInUse);
    ++mRevision;
    // Also bounded by the stored cells, so a layout with too few leaves the remaining field cells
    // as they were.
    for (size_t k = 0; k < mCells.size() && k < layout.mCells.size(); ++k) {
        const qeLayout::Cell& stored = layout.mCells[k];
        qeCell                from;
        from.mMino      = stored.mino;
        from.mValue     = static_cast<int32_t>(stored.value);
        from.mJoinMask  = stored.joinMask;
        from.mStickMask = stored.stickMask;
        from.mFlags     = stored.flags;
        mCells[k].copyFrom(from);
    }
}
