// qeFallingBody: minos that cascade gravity lifted out of the field, falling as rigid groups.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class qeExpression;
class qeMino;
class qeMinoList;
class qePlayfield;
class qePlayfieldGrid;
class qeScript;
struct qeScriptContext;

// One lifted cell as it was in the field.
struct qeFallingCell {
    const qeMino* mino      = nullptr;
    int32_t       value     = 0;
    int32_t       x         = 0; // column it was lifted from
    int32_t       y         = 0; // row it was lifted from
    uint8_t       stickMask = 0;
    uint8_t       joinMask  = 0;
};

// Lifted cells that stick together; they fall as one until any of them would hit a mino or
// the floor, and are then put back into the field.
class qeFallingBody {
public:
    // The cell lies orthogonally next to one of the body's cells and that cell's mino sticks to
    // it (the rule set's stick relation, with its equal-value condition).
    bool touches(const qeFallingCell& cell, const qeMinoList& minos) const;

    std::vector<qeFallingCell> mCells;
    int32_t                    mRowsFallen = 0;
    bool                       mLanded     = false;
};

// The match's falling bodies.
class qeFallingBodyList {
public:
    void clear();
    int  count() const { return static_cast<int>(mBodies.size()); }
    // Bodies still in the air.
    int                  falling() const;
    const qeFallingBody& body(int k) const { return *mBodies[static_cast<size_t>(k)]; }
    qeFallingBody&       body(int k) { return *mBodies[static_cast<size_t>(k)]; }
    qeFallingBody&       append();

    // Millionths of a row the falling bodies have moved and not yet turned into whole rows.
    int64_t mProgress = 0;
    // Scratch of the support test, kept so a test allocates nothing.
    std::vector<std::pair<int, int>> mSupportStack;

private:
    std::vector<std::unique_ptr<qeFallingBody>> mBodies;
};

// What holds up the mino at (x, y): 0 no mino there (or outside, or already visited), 1 nothing,
// 2 supported. Supported are the bottom row, anchored minos, a mino resting on a supported one,
// and a mino stuck (west, east or north) to a supported one. The cells' matched flag serves as
// the visited mark; the caller clears it first.
int cellSupport(qePlayfieldGrid& grid, qeFallingBodyList& scratch, int x, int y);

// The gravity phase's entry work: the old bodies go, every unsupported mino above the bottom
// row is lifted out of the field (bottom row first, so a lifted cell leaves a hole for the ones
// above), and the lifted cells are grouped into bodies.
// Cells are read from the grid; they are emptied (and set back on landing) through the match,
// which marks the field changed.
void cascadeGravity(qeFallingBodyList& bodies, qePlayfield& field);

// The gravity phase's tick work: the bodies fall at "fall-speed" seconds per row (0 or less:
// all the way at once) and land as rigid groups, their cells set back with their values and
// masks and "land-script" run once per landing body (cell null, x and y of its first cell).
// True once every body has landed.
bool stepFallingBodies(qeFallingBodyList& bodies, const qeExpression& fallSpeed, qeScriptContext* context,
                       int* ms, const qeScript& landScript);
