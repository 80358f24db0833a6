// qePlomirino: a piece definition (or a piece's private copy) with its turned grids and marks.
#include "rules/data/qePlomirino.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>

#include "rules/data/qeLoadReport.h"
#include "rules/data/qeMino.h"
#include "rules/data/qeRandomSource.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

namespace {

constexpr int      kLast             = qePlomirino::kSize - 1;
constexpr uint16_t kMarkCountVersion = 3;   // chunk version that stores the mark count
constexpr uint8_t  kNoMark           = 255; // an unused rotation entry in older chunks

// Percent per step of an 11-bit draw: the single-precision constant 0x3D481904. The nearest
// float to 100 / 2047 would let a draw of 2047 reach exactly 100; this one puts it just above,
// so a chance of 100 holds against that draw.
const float kChancePerDraw = std::bit_cast<float>(0x3D481904u);

// Neighbour bits of the join and stick masks, indexed [dy + 1][dx + 1].
constexpr uint8_t kNeighbourBit[3][3] = {{1, 2, 4}, {8, 0, 16}, {32, 64, 128}};

// A mask as it reads after the grid turned `turns` quarters clockwise: a quarter turn takes the
// neighbour at offset (dx, dy) to (-dy, dx).
constexpr uint8_t turnedMask(uint8_t mask, int turns)
{
    uint8_t turned = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if ((dx || dy) && (mask & kNeighbourBit[dy + 1][dx + 1])) {
                int x = dx, y = dy;
                for (int k = 0; k < turns; ++k) {
                    const int t = x;
                    x           = -y;
                    y           = t;
                }
                turned = uint8_t(turned | kNeighbourBit[y + 1][x + 1]);
            }
        }
    return turned;
}

struct TurnedMasks {
    uint8_t table[qePlomirino::kDirections][256] = {};
    constexpr TurnedMasks()
    {
        for (int d = 0; d < qePlomirino::kDirections; ++d)
            for (int m = 0; m < 256; ++m)
                table[d][m] = turnedMask(uint8_t(m), d);
    }
};
constexpr TurnedMasks kTurned;

bool validDirection(int direction)
{
    return direction >= 0 && direction < qePlomirino::kDirections;
}

} // namespace

const qeMino* qePlomirino::cellAt(int x, int y, int direction) const
{
    if (x < 0 || x > kLast || y < 0 || y > kLast || !validDirection(direction))
        return nullptr;
    switch (direction) {
    case 0:
        return mGrid[y][x];
    case 1:
        return mGrid[kLast - x][y];
    case 2:
        return mGrid[kLast - y][kLast - x];
    default:
        return mGrid[x][kLast - y];
    }
}

bool qePlomirino::isCell(int x, int y, int direction) const
{
    return cellAt(x, y, direction) != nullptr;
}

qePlomirino::Point qePlomirino::mark(int direction, int k) const
{
    if (!validDirection(direction) || k < 0 || k >= kMarkSlots || k >= mMarkCount)
        return {};
    return {mMarkColumns[direction][k], mMarkRows[direction][k]};
}

int qePlomirino::rotationEntry(int direction, int k) const
{
    if (!validDirection(direction) || k < 0 || k >= kMarkSlots)
        return 0;
    return mRotations[direction][k];
}

qePlomirino::Point qePlomirino::rotationShift(int from, int to, int k) const
{
    int   m        = rotationEntry(from, k);
    Point markFrom = mark(from, m);
    Point markTo   = mark(to, m);
    Point zeroFrom = firstMark(from);
    Point zeroTo   = firstMark(to);
    return {(markFrom.column - markTo.column) - zeroFrom.column + zeroTo.column,
            (markFrom.row - markTo.row) - zeroFrom.row + zeroTo.row};
}

qePlomirino::Extent qePlomirino::extent(int direction) const
{
    int firstColumn = kLast, firstRow = kLast, lastColumn = 0, lastRow = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!isCell(x, y, direction))
                continue;
            firstColumn = std::min(firstColumn, x);
            lastColumn  = std::max(lastColumn, x);
            firstRow    = std::min(firstRow, y);
            lastRow     = std::max(lastRow, y);
        }
    }
    return {lastRow - firstRow + 1, lastColumn - firstColumn + 1, firstColumn, firstRow};
}

void qePlomirino::computeCellMasks()
{
    for (int d = 0; d < kDirections; ++d)
        mCellMasks[d] = 0;
    // Each stored cell at its place in the four turned grids, as cellAt turns them.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (mGrid[y][x]) {
                mCellMasks[0] |= uint64_t(1) << (y * 8 + x);
                mCellMasks[1] |= uint64_t(1) << (x * 8 + (kLast - y));
                mCellMasks[2] |= uint64_t(1) << ((kLast - y) * 8 + (kLast - x));
                mCellMasks[3] |= uint64_t(1) << ((kLast - x) * 8 + y);
            }
}

void qePlomirino::computeRowMasks()
{
    computeCellMasks();
    for (int d = 0; d < kDirections; ++d) {
        mRowMasks[d] = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (isCell(x, y, d))
                    mRowMasks[d] |= uint8_t(1u << y);
    }
}

void qePlomirino::computeMasks(const qeMinoList& minos)
{
    computeCellMasks();
    std::memset(mStickMasks, 0, sizeof mStickMasks);
    std::memset(mJoinMasks, 0, sizeof mJoinMasks);
    // The stored grid's masks; the relations are between the two minos alone, so each turned
    // grid's masks are the same masks turned with it.
    const uint64_t cells = mCellMasks[0];
    for (uint64_t left = cells; left != 0; left &= left - 1) {
        const int     bit = std::countr_zero(left);
        const int     x = bit & 7, y = bit >> 3;
        const qeMino* self  = mGrid[y][x];
        uint8_t       stick = 0, join = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                // Only covered cells get masks, and only covered neighbours count.
                if ((!dx && !dy) || nx < 0 || ny < 0 || nx > kLast || ny > kLast ||
                    !(cells >> (ny * 8 + nx) & 1))
                    continue;
                const qeMino* other = mGrid[ny][nx];
                if (minos.sticks(self, other))
                    stick |= kNeighbourBit[dy + 1][dx + 1];
                if (minos.joins(self, other))
                    join |= kNeighbourBit[dy + 1][dx + 1];
            }
        }
        // The cell's place in each turned grid, as cellAt turns them.
        const int rows[kDirections]    = {y, x, kLast - y, kLast - x};
        const int columns[kDirections] = {x, kLast - y, kLast - x, y};
        for (int d = 0; d < kDirections; ++d) {
            mStickMasks[d][rows[d]][columns[d]] = kTurned.table[d][stick];
            mJoinMasks[d][rows[d]][columns[d]]  = kTurned.table[d][join];
        }
    }
}

const qeMino* qePlomirino::dealMutation(const qeMino* mino, const qeMinoList& minos, qeRandomSource& random)
{
    // A chain ends after one step per mino, or as soon as it comes back to a mino it passed, so
    // targets that form a cycle cannot hold the deal forever. Each step draws exactly once.
    std::bitset<qeMinoList::kMaxMinos + 1> passed;
    auto                                   markPassed = [&](const qeMino* m) {
        if (m->mIndex < 0 || m->mIndex >= minos.mMinoCount || m->mIndex > qeMinoList::kMaxMinos)
            return false; // not in the completed list: nothing to compare against, stop here
        bool seen                 = passed[size_t(m->mIndex)];
        passed[size_t(m->mIndex)] = true;
        return !seen;
    };
    if (!mino || !markPassed(mino))
        return mino;
    for (int steps = 0; mino->mDealMutationTarget != 0 && steps < minos.mMinoCount; ++steps) {
        float r = float(random.nextRandom()) * kChancePerDraw;
        if (float(mino->mDealMutationChance) < r)
            break;
        mino = minos.find(mino->mDealMutationTarget);
        if (!mino || !markPassed(mino))
            break;
    }
    return mino;
}

std::unique_ptr<qePlomirino> qePlomirino::copyShared(const qePlomirino& definition)
{
    auto copy = std::make_unique<qePlomirino>();
    copy->setId(definition.id());
    for (int d = 0; d < kDirections; ++d) {
        for (int k = 0; k < kMarkSlots; ++k) {
            copy->mMarkColumns[d][k] = definition.mMarkColumns[d][k];
            copy->mMarkRows[d][k]    = definition.mMarkRows[d][k];
            copy->mRotations[d][k]   = definition.mRotations[d][k];
        }
        copy->mRowMasks[d] = definition.mRowMasks[d];
    }
    copy->mMarkCount = definition.mMarkCount;
    return copy;
}

std::unique_ptr<qePlomirino> qePlomirino::copyForPlay(const qePlomirino& definition, const qeMinoList& minos,
                                                      qeRandomSource& random)
{
    auto copy = copyShared(definition);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            copy->mGrid[y][x] = dealMutation(definition.mGrid[y][x], minos, random);
    copy->computeMasks(minos);
    return copy;
}

std::unique_ptr<qePlomirino> qePlomirino::copyForLayout(const qePlomirino& definition,
                                                        const qeMinoList&  minos)
{
    auto copy = copyShared(definition);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            copy->mGrid[y][x] = definition.mGrid[y][x];
    copy->computeMasks(minos);
    return copy;
}

bool qePlomirino::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion, void* /*context*/)
{
    const qeMinoList& minos = rules.minos();
    if (!loadPrefix(in))
        return false;
    mWeight = in.readU8();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint32_t minoId = in.readU32();
            mGrid[y][x]     = nullptr;
            if (minoId == 0)
                continue;
            mGrid[y][x] = minos.find(minoId);
            if (!mGrid[y][x])
                return rules.fail("Plomirino %d has an invalid mino ID %d.  Maybe corrupted QPF?", int(id()),
                                  int(minoId));
        }
    }

    int stored = kOldMarkCount;
    if (chunkVersion >= kMarkCountVersion) {
        int8_t count = in.readS8();
        if (count > kMaxMarks)
            return rules.fail("Plomirino %d has number of marks %d which exceeds the system limit."
                              "  Maybe corrupted QPF or the player is too old.",
                              int(id()), int(count));
        stored = count; // negative: a piece without marks, nothing stored
    }
    for (int d = 0; d < kDirections; ++d) {
        for (int k = 0; k < stored; ++k) {
            mMarkColumns[d][k] = in.readU8();
            mMarkRows[d][k]    = in.readU8();
        }
    }
    for (int d = 0; d < kDirections; ++d)
        for (int k = 0; k < stored; ++k)
            mRotations[d][k] = in.readU8();

    if (chunkVersion >= kMarkCountVersion) {
        mMarkCount = int8_t(stored);
    } else {
        mMarkCount = 0;
        for (int k = 0; k < kOldMarkCount; ++k)
            if (mRotations[0][k] < kNoMark)
                mMarkCount = int8_t(k + 1);
    }
    computeRowMasks();
    return true;
}

void qePlomirino::emit(QpfWriter& out, uint16_t chunkVersion) const
{
    emitPrefix(out);
    out.u8(mWeight);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            out.u32(mGrid[y][x] ? mGrid[y][x]->id() : 0);
    int stored = kOldMarkCount;
    if (chunkVersion >= kMarkCountVersion) {
        out.s8(mMarkCount);
        stored = mMarkCount;
    }
    for (int d = 0; d < kDirections; ++d) {
        for (int k = 0; k < stored; ++k) {
            out.u8(mMarkColumns[d][k]);
            out.u8(mMarkRows[d][k]);
        }
    }
    for (int d = 0; d < kDirections; ++d)
        for (int k = 0; k < stored; ++k)
            out.u8(mRotations[d][k]);
}
