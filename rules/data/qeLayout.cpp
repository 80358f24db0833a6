// qeLayout: a predefined playfield with its cells and the pieces it puts into the queue.
#include "rules/data/qeLayout.h"

#include "rules/data/qeLoadReport.h"
#include "rules/data/qeMino.h"
#include "rules/data/qePlomirino.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"

namespace {

constexpr int kBits = 8;

uint32_t bigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// Eight bytes, each non-zero byte k setting bit k.
uint8_t bitsOf(const uint8_t* bytes)
{
    uint8_t bits = 0;
    for (int k = 0; k < kBits; ++k)
        if (bytes[k])
            bits |= uint8_t(1u << k);
    return bits;
}

void writeBits(QpfWriter& out, uint8_t bits)
{
    for (int k = 0; k < kBits; ++k)
        out.s8(int8_t((bits >> k) & 1u));
}

} // namespace

const qeLayout::Cell* qeLayout::cellAt(uint32_t x, uint32_t y) const
{
    if (x >= mWidth || y >= mHeight)
        return nullptr;
    return &mCells[size_t(y) * mWidth + x];
}

bool qeLayout::loadCells(qeLoadReport& rules, KorPloInputStream& in, const qeMinoList& minos)
{
    mWidth  = in.readU32();
    mHeight = in.readU32();
    // Neither the product nor the records it promises may exceed what the data holds; the
    // records are then read one by one, each checked as it comes.
    uint64_t count = uint64_t(mWidth) * mHeight;
    if (count > in.length() / kCellRecordBytes) {
        uint32_t width = mWidth, height = mHeight;
        mWidth = mHeight = 0;
        return rules.fail("layout %d of %u x %u cells is larger than its data", int(id()), width, height);
    }
    mCells.assign(size_t(count), Cell{});
    for (Cell& cell : mCells) {
        uint8_t record[kCellRecordBytes];
        if (!in.readBytes(record, kCellRecordBytes)) {
            mCells.clear();
            mWidth = mHeight = 0;
            return rules.fail("premature end of layout %d cells", int(id()));
        }
        cell.mino      = minos.find(bigEndian32(record)); // 0 or an unknown id: empty
        cell.value     = bigEndian32(record + 4);
        cell.flags     = bitsOf(record + 8) & uint8_t(~kAnimatingFlag);
        cell.joinMask  = bitsOf(record + 16);
        cell.stickMask = bitsOf(record + 24);
    }
    return true;
}

bool qeLayout::loadPieces(qeLoadReport& rules, KorPloInputStream& in, const qeMinoList& minos,
                          const qeObjectList& pieceDefinitions)
{
    uint32_t count = in.readU32();
    if (count > in.length() / kPieceRecordBytes)
        return rules.fail("layout %d lists %u pieces, more than its data holds", int(id()), count);
    constexpr int kSize = qePlomirino::kSize;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[kPieceRecordBytes];
        if (!in.readBytes(record, kPieceRecordBytes))
            return rules.fail("premature end of layout %d pieces", int(id()));
        uint32_t pieceId    = bigEndian32(record);
        auto*    definition = pieceDefinitions.findById<const qePlomirino>(pieceId);
        if (!definition) // an unknown id takes the first definition
            definition = static_cast<const qePlomirino*>(pieceDefinitions.first());
        if (!definition)
            return rules.fail("layout %d names piece %u, but there are no piece definitions", int(id()),
                              pieceId);
        std::unique_ptr<qePlomirino> piece = qePlomirino::copyForLayout(*definition, minos);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (const qeMino* mino = minos.find(bigEndian32(record + 4 * (1 + y * kSize + x))))
                    piece->mGrid[y][x] = mino;
        // An override may fill a row the definition left empty; the row masks must see it.
        piece->computeRowMasks();
        piece->computeMasks(minos);
        mPieces.push_back(std::move(piece));
    }
    return true;
}

bool qeLayout::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t /*chunkVersion*/, void* /*context*/)
{
    if (!loadPrefix(in))
        return false;
    mCells.clear();
    mPieces.clear();
    return loadCells(rules, in, rules.minos()) && loadPieces(rules, in, rules.minos(), rules.pieces());
}

void qeLayout::emit(QpfWriter& out) const
{
    emitPrefix(out);
    out.u32(mWidth);
    out.u32(mHeight);
    for (const Cell& cell : mCells) {
        out.u32(cell.mino ? cell.mino->id() : 0);
        out.u32(cell.value);
        writeBits(out, cell.flags);
        writeBits(out, cell.joinMask);
        writeBits(out, cell.stickMask);
    }
    out.u32(uint32_t(mPieces.size()));
    for (const auto& piece : mPieces) {
        out.u32(piece->id());
        for (int y = 0; y < qePlomirino::kSize; ++y)
            for (int x = 0; x < qePlomirino::kSize; ++x)
                out.u32(piece->mGrid[y][x] ? piece->mGrid[y][x]->id() : 0);
    }
}
