// qePattern: recursive and shape patterns, their match tables, requests and the "ptrn" chunk.
#include "rules/match/qePattern.h"

#include "rules/data/qeMino.h"
#include "rules/data/qeShape.h"
#include "rules/format/KorPloInputStream.h"
#include "rules/format/QpfWriter.h"
#include "rules/format/qeFlagMask.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/qeCell.h"
#include "rules/match/qeCellWalk.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qePlayfieldGrid.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

// Used for the list load and for failure reports; the tag written to the stream is "ptrn".
const char* const kChunkName = "pattern";

// The neighbours a recursive walk follows, in the order it follows them; the last one
// (south-east) continues the walk rather than starting a new branch.
struct Step {
    // The direction flag that a pattern's mDirections must contain for this step to be followed.
    uint8_t bit;
    int     dx, dy;
};
constexpr Step kWalkOrder[] = {
    {qeCell::kNorthWest, -1, -1}, {qeCell::kNorth, 0, -1},    {qeCell::kNorthEast, 1, -1},
    {qeCell::kWest, -1, 0},       {qeCell::kEast, 1, 0},      {qeCell::kSouthWest, -1, 1},
    {qeCell::kSouth, 0, 1},       {qeCell::kSouthEast, 1, 1},
};

// Holds the next nesting level's table for the length of one run.
class TableLease {
public:
    // mTables has to be declared before mTable, because the table is acquired through it during
    // initialisation.
    explicit TableLease(qePlayfield& field) : mTables(field.patternTables()), mTable(mTables.acquire()) {}
    // Releasing here covers every return path of a run, and nested runs give their tables back in
    // reverse order.
    ~TableLease() { mTables.release(); }
    TableLease(const TableLease&)                  = delete;
    TableLease&       operator=(const TableLease&) = delete;
    qePatternMatches& table() { return mTable; }

private:
    qePatternTables&  mTables;
    qePatternMatches& mTable;
};

} // namespace

// ---- match tables ----

qePatternMatches::qePatternMatches(size_t capacity) : mCapacity(capacity)
{
    // push refuses entries beyond the capacity, so this storage is not reallocated while a walk or
    // a stamp test fills it.
    mEntries.reserve(capacity);
    // A walk pushes at most eight neighbours per cell it takes, plus its start.
    mWalkStack.reserve(8 * capacity + 1);
}

// False when the table is full. A recursive walk treats that as a cell it cannot take, a shape
// test as a placement that does not fit.
bool qePatternMatches::push(qeCell* cell, int x, int y)
{
    if (mEntries.size() >= mCapacity)
        return false;
    mEntries.push_back(Entry{cell, x, y});
    return true;
}

qePatternTables::qePatternTables(size_t cells) : mCells(cells)
{
    mTables.push_back(std::make_unique<qePatternMatches>(cells));
}

// mDepth counts the tables in use. A table is added only when a run nests deeper than before, and
// is then kept for later runs. The tables are held by pointer, so growing the vector does not move
// one that an outer run still refers to.
qePatternMatches& qePatternTables::acquire()
{
    if (mDepth == mTables.size())
        mTables.push_back(std::make_unique<qePatternMatches>(mCells));
    qePatternMatches& table = *mTables[mDepth++];
    // Clears what the last run at this level left behind.
    table.reset();
    return table;
}

// Only the depth goes down; the table stays allocated. This works because the table acquired last
// is released first.
void qePatternTables::release()
{
    if (mDepth > 0)
        --mDepth;
}

// ---- the common part ----

qePattern::~qePattern() = default;

// The fields follow the prefix in the order emit writes them. The derived patterns call this first
// and then read their own fields, so the common part has to be consumed completely here.
bool qePattern::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t /*chunkVersion*/)
{
    loadPrefix(in);
    mEnabled  = in.readBool();
    mMinoMask = qeReadFlagMask(in);
    if (!mBegin.load(in))
        return rules.scriptFailed(kChunkName, "begin");
    if (!mPerMino.load(in))
        return rules.scriptFailed(kChunkName, "permino");
    if (!mEnd.load(in))
        return rules.scriptFailed(kChunkName, "end");
    mDistinctCount = in.readU8();
    return true;
}

void qePattern::emit(QpfWriter& out) const
{
    emitPrefix(out);
    out.boolean(mEnabled);
    out.mask32(mMinoMask);
    mBegin.emit(out);
    mPerMino.emit(out);
    mEnd.emit(out);
    out.u8(mDistinctCount);
}

// One flag per cell, row after row: 20 rows of 10 columns make 200 flags. Negative sizes count as
// 0, which leaves no cell to request. Resizing drops the requests still waiting.
void qePattern::sizeRequests(int rows, int columns)
{
    mRows    = std::max(rows, 0);
    mColumns = std::max(columns, 0);
    mRequests.assign(static_cast<size_t>(mRows) * static_cast<size_t>(mColumns), 0);
    mRequested = false;
}

// Cell (3, 2) in a field of 10 columns is flag 2 * 10 + 3 = 23. Asking twice for one cell still
// gives one request, and a cell outside the sized area is refused.
bool qePattern::request(int x, int y)
{
    if (x < 0 || y < 0 || x >= mColumns || y >= mRows)
        return false;
    mRequests[static_cast<size_t>(y) * mColumns + x] = 1;
    mRequested                                       = true;
    return true;
}

bool qePattern::requestedAt(int x, int y) const
{
    return x >= 0 && y >= 0 && x < mColumns && y < mRows && mRequests[static_cast<size_t>(y) * mColumns + x];
}

// Requests run in field order, top row first and left to right, not in the order they were made.
// One that is accepted does not stop the others.
bool qePattern::runRequests(qeScriptContext& context)
{
    bool accepted = false;
    for (int y = 0; y < mRows; ++y)
        for (int x = 0; x < mColumns; ++x)
            if (mRequests[static_cast<size_t>(y) * mColumns + x] && runAt(context, x, y))
                accepted = true;
    // The flags are cleared together after the scan, so a request that a script adds further on in
    // the scan still runs in this pass.
    std::fill(mRequests.begin(), mRequests.end(), 0);
    mRequested = false;
    return accepted;
}

// One common bit is enough: kind bits 0110 pass a mask of 0100. A mask of 0 lets no mino through.
// The null and live tests come before the mino is read.
bool qePattern::available(const qeCell* cell) const
{
    return cell && cell->isLive() && (cell->mMino->mKindBits & mMinoMask) != 0;
}

// Runs the scripts for one accepted group: begin once, permino for each cell in table order, then
// end once. A table that is empty, or a context without a playfield, runs nothing and uses up no
// serial.
void qePattern::commit(qeScriptContext& context, const qePatternMatches& table, bool mark) const
{
    if (table.empty() || !context.playfield)
        return;
    // All three scripts see the same new serial, which tells this group from others; it goes back
    // to 0 after the end script.
    context.serial = static_cast<uint32_t>(context.playfield->queue().newSerial());
    mBegin.run(context);
    for (int k = 0; k < table.count(); ++k) {
        const qePatternMatches::Entry& entry = table[k];
        // Shape groups are marked here, each cell just before its own script, so the later cells
        // of the group are not marked yet at that moment.
        if (mark)
            entry.cell->mFlags |= qeCell::kMatched;
        context.cell = entry.cell;
        context.x    = entry.x;
        context.y    = entry.y;
        mPerMino.run(context);
    }
    // The end script belongs to the whole group and sees no current cell; x and y still hold those
    // of the last one.
    context.cell = nullptr;
    mEnd.run(context);
    context.serial = 0;
}

// Asks for exactly mDistinctCount different values, not at least that many. With a count of 2, the
// values 5, 5, 7 pass, 5, 5 fail, and 5, 7, 9 fail at the 9. An empty table fails even when the
// test is switched off.
bool qePattern::distinctValuesOk(const qePatternMatches& table) const
{
    if (table.empty())
        return false;
    if (mDistinctCount == 0 || mDistinctCount == kNoDistinctTest)
        return true;
    // Left uninitialised, since the search looks only at the first `found` entries.
    std::array<int32_t, kNoDistinctTest> seen;
    int                                  found = 0;
    for (int k = 0; k < table.count(); ++k) {
        const int32_t value = table[k].cell->mValue;
        if (std::find(seen.begin(), seen.begin() + found, value) != seen.begin() + found)
            continue;
        if (found == mDistinctCount)
            return false;
        seen[static_cast<size_t>(found++)] = value;
    }
    return found == mDistinctCount;
}

// ---- recursive patterns ----

uint8_t qePatternRecursive::directionsOf(int8_t code)
{
    // An unknown code gives no directions, so a walk takes its start cell alone.
    switch (code) {
    case 0:
        return kRowDirections;
    case 1:
        return kColumnDirections;
    case 2:
        return kFallingDiagonal;
    case 3:
        return kRisingDiagonal;
    case 4:
        return kOrthogonal;
    case 5:
        return kAllDirections;
    default:
        return 0;
    }
}

bool qePatternRecursive::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion)
{
    if (!qePattern::load(rules, in, chunkVersion))
        return false;
    // The code is kept beside the directions made from it, so emit can write back the byte as
    // read, even an unknown one.
    mDirectionCode = in.readS8();
    mDirections    = directionsOf(mDirectionCode);
    if (!mMinCount.load(in))
        return rules.expressionFailed(kChunkName, "min_count");
    return true;
}

void qePatternRecursive::emit(QpfWriter& out) const
{
    qePattern::emit(out);
    out.s8(mDirectionCode);
    mMinCount.emit(out);
}

// Depth first from (x, y): a cell's branches are walked in the fixed order before its next
// sibling, so the stack holds them in reverse. The check comes when a cell is reached, because
// an earlier branch may have taken it in the meantime.
void qePatternRecursive::walk(qePlayfieldGrid& grid, qePatternMatches& table, int x, int y) const
{
    qeCellWalk(table.walkStack(), x, y, [&](int cx, int cy, const auto& push) {
        qeCell* cell = grid.cellAt(cx, cy);
        if (!available(cell) || !table.push(cell, cx, cy))
            return false;
        // Marked as soon as it is taken, before its neighbours are pushed, and not unmarked if the
        // group is later rejected.
        cell->mFlags |= qeCell::kMatched;
        // With west and east in the mask, a start at (4, 2) pushes (5, 2) and then (3, 2), so the
        // west side comes off the stack first.
        for (int k = static_cast<int>(std::size(kWalkOrder)) - 1; k >= 0; --k)
            if (mDirections & kWalkOrder[k].bit)
                push(cx + kWalkOrder[k].dx, cy + kWalkOrder[k].dy);
        return false;
    });
}

// Serves both the full scan and a single requested cell; x and y count only when everyCell is
// false. The result tells whether at least one group was accepted.
bool qePatternRecursive::runFrom(qeScriptContext& context, int x, int y, bool everyCell)
{
    qePlayfield* field = context.playfield;
    if (!field)
        return false;
    TableLease        lease(*field);
    qePatternMatches& table = lease.table();
    qePlayfieldGrid&  grid  = field->grid();
    // The marks are cleared once per run, not between start cells, so those of earlier groups last
    // through the whole scan.
    field->clearMatched();
    context.cell       = nullptr;
    // Evaluated once, with no current cell, so all groups of the run are held to the same minimum
    // even if their scripts change its inputs.
    const int minimum  = qeTruncate(mMinCount.evaluate(context, 1));
    bool      accepted = false;
    auto      tryFrom  = [&](int cx, int cy) {
        if (!available(grid.cellAt(cx, cy)))
            return;
        walk(grid, table, cx, cy);
        // With a minimum of 4, a group of 3 runs no script. The table is emptied after each try,
        // so the count covers this start cell's group alone.
        if (table.count() >= minimum && distinctValuesOk(table)) {
            // The walk has marked the group already.
            commit(context, table, false);
            accepted = true;
        }
        table.reset();
    };
    if (everyCell) {
        for (int cy = 0; cy < grid.height(); ++cy)
            for (int cx = 0; cx < grid.width(); ++cx)
                tryFrom(cx, cy);
    } else {
        tryFrom(x, y);
    }
    context.cell = nullptr;
    return accepted;
}

bool qePatternRecursive::run(qeScriptContext& context)
{
    return runFrom(context, 0, 0, true);
}

bool qePatternRecursive::runAt(qeScriptContext& context, int x, int y)
{
    return runFrom(context, x, y, false);
}

// ---- shape patterns ----

namespace {

// Pushes every cell under the stamp laid with its origin (top-left) at (ox, oy); false at the
// first that is outside the field or not available.
template <typename Available>
bool fits(const qeShape& shape, qePlayfieldGrid& grid, qePatternMatches& table, int ox, int oy,
          Available&& available)
{
    for (int j = 0; j < qeShape::kSize; ++j)
        for (int i = 0; i < qeShape::kSize; ++i) {
            if (!shape.mStamp[j][i])
                continue;
            qeCell* cell = grid.cellAt(ox + i, oy + j);
            // A failed placement leaves the entries pushed so far in the table; the caller has to
            // reset it before the next try.
            if (!available(cell) || !table.push(cell, ox + i, oy + j))
                return false;
        }
    return true;
}

} // namespace

bool qePatternShape::load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion)
{
    if (!qePattern::load(rules, in, chunkVersion))
        return false;
    mShapeId = in.readU32();
    return true;
}

void qePatternShape::emit(QpfWriter& out) const
{
    qePattern::emit(out);
    out.u32(mShapeId);
}

// Null when the field has no rules or they hold no shape with this id; search then ends without a
// match.
const qeShape* qePatternShape::shapeIn(const qePlayfield& field) const
{
    return field.rules() ? field.rules()->mShapes.findById<qeShape>(mShapeId) : nullptr;
}

// The shared frame of both shape runs: it leases the table, clears the marks and finds the shape,
// while `placements` chooses the origins and calls tryAt for each.
template <typename Placements> bool qePatternShape::search(qeScriptContext& context, Placements&& placements)
{
    qePlayfield* field = context.playfield;
    if (!field)
        return false;
    TableLease        lease(*field);
    qePatternMatches& table = lease.table();
    field->clearMatched();
    const qeShape* shape = shapeIn(*field);
    if (!shape)
        return false;
    qePlayfieldGrid& grid        = field->grid();
    auto             isAvailable = [this](const qeCell* cell) { return available(cell); };
    bool             accepted    = false;
    auto             tryAt       = [&](int ox, int oy) {
        const bool taken = fits(*shape, grid, table, ox, oy, isAvailable) && distinctValuesOk(table);
        if (taken) {
            // The stamp test only collects cells, so the marking is left to commit; unlike a
            // recursive walk, a rejected placement marks nothing.
            commit(context, table, true);
            accepted = true;
        }
        table.reset();
        return taken;
    };
    placements(*shape, grid, tryAt);
    context.cell = nullptr;
    return accepted;
}

bool qePatternShape::run(qeScriptContext& context)
{
    return search(context, [this](const qeShape& shape, qePlayfieldGrid& grid, const auto& tryAt) {
        for (int y = 0; y < grid.height(); ++y)
            for (int x = 0; x < grid.width(); ++x)
                if (available(grid.cellAt(x, y)))
                    tryAt(x - shape.mAnchorColumn, y - shape.mAnchorRow);
    });
}

// Every placement that covers (x, y) with one of its cells, until one is taken.
bool qePatternShape::runAt(qeScriptContext& context, int x, int y)
{
    return search(context, [&](const qeShape& shape, qePlayfieldGrid& grid, const auto& tryAt) {
        // A requested cell that is not available rules out every placement covering it, so none is
        // tried.
        if (!available(grid.cellAt(x, y)))
            return;
        for (int a = 0; a < qeShape::kSize; ++a)
            for (int b = 0; b < qeShape::kSize; ++b)
                if (shape.mStamp[a][b] && tryAt(x - b, y - a))
                    return;
    });
}

// ---- the list ----

bool qePatternList::load(qeLoadReport& rules, KorPloInputStream& in)
{
    return rules.loadListChunk(in, kChunkName, {},
                               [&](uint8_t letter, uint16_t version) {
                                   qePattern* pattern = nullptr;
                                   if (letter == 'r') {
                                       // The non-throwing form gives null when memory runs out, so
                                       // the failure can be reported like other load errors.
                                       pattern = new (std::nothrow) qePatternRecursive();
                                       if (!pattern) {
                                           rules.fail("new qePatternRecursive failed");
                                           return qeListObject::Failed;
                                       }
                                   } else if (letter == 's') {
                                       pattern = new (std::nothrow) qePatternShape();
                                       if (!pattern) {
                                           rules.fail("new qePatternShape failed");
                                           return qeListObject::Failed;
                                       }
                                   } else {
                                       return qeListObject::NotMine;
                                   }
                                   // The pattern joins the list only after a complete load; until
                                   // then it belongs to this function, which must delete it on
                                   // failure.
                                   if (!pattern->load(rules, in, version)) {
                                       delete pattern;
                                       return qeListObject::Failed;
                                   }
                                   append(pattern);
                                   return qeListObject::Loaded;
                               },
                               {});
}

// Writes each pattern's letter before its data, in list order, because load picks the class to
// create from that letter.
void qePatternList::emit(QpfWriter& out, uint16_t chunkVersion) const
{
    out.beginList("ptrn", chunkVersion);
    for (qeObject* o = first(); o; o = o->next()) {
        const auto* pattern = static_cast<const qePattern*>(o);
        out.letter(pattern->letter());
        pattern->emit(out);
    }
    out.endList();
}

// An enabled pattern scans the whole field and its requests are not looked at here; a disabled one
// runs only at its requested cells. The list order matters, since a pattern sees the field as the
// scripts of those before it left it.
bool qePatternList::applyPatterns(qeScriptContext& context) const
{
    bool accepted = false;
    for (qeObject* o = first(); o; o = o->next()) {
        auto* pattern = static_cast<qePattern*>(o);
        if (pattern->mEnabled) {
            if (pattern->run(context))
                accepted = true;
        } else if (pattern->hasRequests()) {
            if (pattern->runRequests(context))
                accepted = true;
        }
    }
    return accepted;
}

// An unknown name and a position outside the field are both ignored without a report.
void qePatternList::requestPattern(uint32_t nameHash, int x, int y) const
{
    if (auto* pattern = findByHash<qePattern>(nameHash))
        pattern->request(x, y);
}

// Sizes every pattern, enabled or not, and so drops all waiting requests; request refuses cells
// beyond the size given here.
void qePatternList::sizeRequests(int rows, int columns) const
{
    for (qeObject* o = first(); o; o = o->next())
        static_cast<qePattern*>(o)->sizeRequests(rows, columns);
}
