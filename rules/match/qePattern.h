// qePattern: rule objects that find groups of minos in the field and run scripts for each group.
#pragma once

#include "rules/format/qeObject.h"
#include "rules/lang/qeExpression.h"
#include "rules/lang/qeScript.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class qeLoadReport;
class KorPloInputStream;
class qeCell;
class qePlayfield;
class qePlayfieldGrid;
class qeShape;
class QpfWriter;

// The cells of the group under test, in the order they were found (which is also the order the
// "permino" script sees them). Sized to the field, so no group can outgrow it.
class qePatternMatches {
public:
    struct Entry {
        qeCell* cell = nullptr;
        int32_t x    = 0;
        int32_t y    = 0;
    };

    explicit qePatternMatches(size_t capacity);
    // Appends; refuses (false) once the table holds its capacity.
    bool         push(qeCell* cell, int x, int y);
    void         reset() { mEntries.clear(); }
    int          count() const { return static_cast<int>(mEntries.size()); }
    bool         empty() const { return mEntries.empty(); }
    const Entry& operator[](int k) const { return mEntries[static_cast<size_t>(k)]; }
    // Scratch of the recursive walk, kept with the table so a walk allocates nothing.
    std::vector<std::pair<int, int>>& walkStack() { return mWalkStack; }

private:
    std::vector<Entry>               mEntries;
    size_t                           mCapacity = 0;
    std::vector<std::pair<int, int>> mWalkStack;
};

// The match's match tables, one per nesting level: a pattern run started from inside another
// pattern's scripts gets a table of its own and cannot disturb the outer group.
class qePatternTables {
public:
    explicit qePatternTables(size_t cells);
    // The table of the next nesting level; every acquire is paired with a release.
    qePatternMatches& acquire();
    void              release();

private:
    size_t                                         mCells = 0;
    std::vector<std::unique_ptr<qePatternMatches>> mTables;
    size_t                                         mDepth = 0;
};

// Base of both kinds. A pattern takes part in the pattern phase while enabled; a pattern that is
// not enabled runs only at the cells scripts requested (operation "pattern").
class qePattern : public qeObject {
public:
    // Direction sets of the recursive pattern, bits as the cell masks.
    static constexpr uint8_t kRowDirections    = 0x18; // west and east
    static constexpr uint8_t kColumnDirections = 0x42; // north and south
    static constexpr uint8_t kFallingDiagonal  = 0x81; // north-west and south-east
    static constexpr uint8_t kRisingDiagonal   = 0x24; // north-east and south-west
    static constexpr uint8_t kOrthogonal       = 0x5A; // north, west, east, south
    static constexpr uint8_t kAllDirections    = 0xFF;
    // 0 and 255 set no condition on the values of a group.
    static constexpr uint8_t kNoDistinctTest = 255;

    ~qePattern() override;

    // The record after its sub-id letter: the common fields, then the kind's own.
    virtual bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion);
    virtual void emit(QpfWriter& out) const;
    // The sub-id letter of the kind in the "ptrn" chunk.
    virtual char letter() const = 0;
    // Over the whole field; true when a group was accepted. The context's cell, x, y and serial
    // are the pattern's to change.
    virtual bool run(qeScriptContext& context) = 0;
    // Only a group through (x, y).
    virtual bool runAt(qeScriptContext& context, int x, int y) = 0;

    // The request store for a field of this size (the match sizes it when it is created).
    void sizeRequests(int rows, int columns);
    // Requests the pattern at (x, y); a cell outside the store is refused (false).
    bool request(int x, int y);
    bool hasRequests() const { return mRequested; }
    bool requestedAt(int x, int y) const;
    // Runs the pending requests in row order, then clears them all.
    bool runRequests(qeScriptContext& context);

    uint32_t mMinoMask = 0;
    qeScript mBegin;
    qeScript mPerMino;
    qeScript mEnd;
    bool     mEnabled       = false;
    uint8_t  mDistinctCount = kNoDistinctTest;

protected:
    // The cell holds a mino of this pattern that no walk has taken and that is not killed.
    bool available(const qeCell* cell) const;
    // Accepts a group: a fresh serial, "begin", "permino" per cell (marking it when asked),
    // "end" with no cell, serial 0.
    void commit(qeScriptContext& context, const qePatternMatches& table, bool mark) const;
    bool distinctValuesOk(const qePatternMatches& table) const;

private:
    int                  mRows      = 0;
    int                  mColumns   = 0;
    bool                 mRequested = false;
    std::vector<uint8_t> mRequests; // mRows x mColumns flags
};

// Minos connected along a set of directions, at least "min_count" of them.
class qePatternRecursive : public qePattern {
public:
    // Direction set of each direction code of the file; an unknown code gives the empty set,
    // so every cell is a group of one.
    static uint8_t directionsOf(int8_t code);

    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion) override;
    void emit(QpfWriter& out) const override;
    char letter() const override { return 'r'; }
    bool run(qeScriptContext& context) override;
    bool runAt(qeScriptContext& context, int x, int y) override;

    int8_t       mDirectionCode = 0;
    uint8_t      mDirections    = kRowDirections;
    qeExpression mMinCount;

private:
    // Pushes the group reached from (x, y), each cell marked matched as it is taken.
    void walk(qePlayfieldGrid& grid, qePatternMatches& table, int x, int y) const;
    bool runFrom(qeScriptContext& context, int x, int y, bool everyCell);
};

// The cells under a stamp, all of them available.
class qePatternShape : public qePattern {
public:
    bool load(qeLoadReport& rules, KorPloInputStream& in, uint16_t chunkVersion) override;
    void emit(QpfWriter& out) const override;
    char letter() const override { return 's'; }
    bool run(qeScriptContext& context) override;
    bool runAt(qeScriptContext& context, int x, int y) override;

    uint32_t mShapeId = 0;

private:
    // The shape this pattern places, from the match's rule set; null when it names none.
    const qeShape* shapeIn(const qePlayfield& field) const;
    // The frame of a run: a match table, the matched marks cleared, the shape looked up. The
    // placements call tryAt(ox, oy) for each origin to try; it answers whether one was taken.
    template <typename Placements> bool search(qeScriptContext& context, Placements&& placements);
};

// The rule set's patterns in file order.
class qePatternList : public qeObjectList {
public:
    // The "ptrn" chunk after its tag.
    bool load(qeLoadReport& rules, KorPloInputStream& in);
    void emit(QpfWriter& out, uint16_t chunkVersion = 1) const;
    // Every enabled pattern runs; a pattern that is not enabled runs its requests.
    bool applyPatterns(qeScriptContext& context) const;
    // The first pattern with the hash is requested at (x, y); none, or a cell outside the
    // field: nothing.
    void requestPattern(uint32_t nameHash, int x, int y) const;
    void sizeRequests(int rows, int columns) const;
};
