// qeFallingBody: the support test, lifting unsupported minos, and falling bodies that land.
#include "rules/match/qeFallingBody.h"

#include "rules/data/qeMino.h"
#include "rules/lang/qeExpression.h"
#include "rules/lang/qeScript.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/lang/qeTruncate.h"
#include "rules/match/qeCell.h"
#include "rules/match/qeCellWalk.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qePlayfieldGrid.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>
#include <cstdlib>

// Finds minos that nothing holds up, lifts them out of the grid, groups them by stick links into
// rigid bodies and lowers the bodies row by row until they are written back. cascadeGravity builds
// the list once, asking cellSupport about each mino above the bottom row; stepFallingBodies then
// spends time on it tick after tick and answers true when no body is in the air. While a body
// falls, its cells are held in the body at their old positions, to which mRowsFallen is added, so
// the grid shows just what can block it.
bool qeFallingBody::touches(const qeFallingCell& cell, const qeMinoList& minos) const
{
    for (const qeFallingCell& own : mCells) {
        const bool beside = (own.x == cell.x && std::abs(own.y - cell.y) == 1) ||
                            (own.y == cell.y && std::abs(own.x - cell.x) == 1);
        if (beside && minos.sticks(own.mino, uint32_t(own.value), cell.mino, uint32_t(cell.value)))
            return true;
    }
    return false;
}

void qeFallingBodyList::clear()
{
    mBodies.clear();
    mProgress = 0;
}

int qeFallingBodyList::falling() const
{
    return static_cast<int>(
        std::count_if(mBodies.begin(), mBodies.end(), [](const auto& body) { return !body->mLanded; }));
}

qeFallingBody& qeFallingBodyList::append()
{
    mBodies.push_back(std::make_unique<qeFallingBody>());
    return *mBodies.back();
}

// Depth first with an explicit stack, in the order below, then west, east and north along the
// stick links; only reachability matters for the answer.
int cellSupport(qePlayfieldGrid& grid, qeFallingBodyList& scratch, int x, int y)
{
    const qeCell* root = grid.cellAt(x, y);
    // The visitor answers false for such cells too, so without this test they would come out as 1,
    // unsupported, instead of 0.
    if (!root || !root->hasMino() || root->hasFlag(qeCell::kMatched))
        return 0;
    const bool supported = qeCellWalk(scratch.mSupportStack, x, y, [&](int cx, int cy, const auto& push) {
        qeCell* cell = grid.cellAt(cx, cy);
        if (!cell || !cell->hasMino() || cell->hasFlag(qeCell::kMatched))
            return false;
        // Marked before its neighbours are pushed, so links that lead back, or a position pushed
        // twice, end at the test above instead of looping.
        cell->mFlags |= qeCell::kMatched;
        if (cy == grid.height() - 1 || cell->mMino->mAnchored)
            return true;
        const uint8_t stick = cell->mStickMask;
        if (stick & qeCell::kNorth)
            push(cx, cy - 1);
        if (stick & qeCell::kEast)
            push(cx + 1, cy);
        if (stick & qeCell::kWest)
            push(cx - 1, cy);
        // Resting needs no stick link, so the cell below is pushed untested; pushed last, it is
        // popped first.
        push(cx, cy + 1);
        return false;
    });
    return supported ? 2 : 1;
}

void cascadeGravity(qeFallingBodyList& bodies, qePlayfield& field)
{
    bodies.clear();
    std::vector<qeFallingCell> lifted;
    qePlayfieldGrid&           grid = field.grid();
    for (int y = grid.height() - 2; y >= 0; --y)
        for (int x = 0; x < grid.width(); ++x) {
            const qeCell* cell = grid.cellAt(x, y);
            if (!cell->hasMino())
                continue;
            // Marks left by the previous test would read as already visited and turn answers into
            // 0.
            field.clearMatched();
            if (cellSupport(grid, bodies, x, y) != 1)
                continue;
            lifted.push_back(
                qeFallingCell{cell->mMino, cell->mValue, x, y, cell->mStickMask, cell->mJoinMask});
            field.killCell(x, y);
        }
    if (lifted.empty() || !field.rules())
        return;
    const qeMinoList& minos = field.rules()->mMinos;
    while (!lifted.empty()) {
        qeFallingBody& body = bodies.append();
        body.mCells.push_back(lifted.front());
        lifted.erase(lifted.begin());
        // A pass can skip a cell that a later one connects, so passes repeat until one adds
        // nothing. With (0,8) as the seed and (2,8), (0,7), (1,7), (2,7) lifted, all sticking, the
        // first pass skips (2,8) and takes row 7; the second takes (2,8) through (2,7).
        for (bool moved = true; moved;) {
            moved = false;
            for (size_t k = 0; k < lifted.size();) {
                if (body.touches(lifted[k], minos)) {
                    body.mCells.push_back(lifted[k]);
                    lifted.erase(lifted.begin() + static_cast<std::ptrdiff_t>(k));
                    moved = true;
                } else {
                    ++k;
                }
            }
        }
    }
}

namespace {

bool canFall(const qePlayfieldGrid& grid, const qeFallingBody& body)
{
    for (const qeFallingCell& cell : body.mCells) {
        // The body's own cells are out of the grid and cannot block it. A cell lifted from row 3
        // that has fallen 2 rows tests row 6; no cell there means the floor.
        const qeCell* below = grid.cellAt(cell.x, cell.y + body.mRowsFallen + 1);
        if (!below || below->hasMino())
            return false;
    }
    return true;
}

void land(qePlayfield& field, qeFallingBody& body, qeScriptContext* context, const qeScript& landScript)
{
    body.mLanded = true;
    for (const qeFallingCell& cell : body.mCells)
        field.setCell(cell.x, cell.y + body.mRowsFallen, cell.mino, cell.value, cell.stickMask,
                      cell.joinMask);
    if (!context)
        return;
    // The body is back in the grid before its script runs; front() exists because each body starts
    // with one cell.
    context->cell = nullptr;
    context->x    = body.mCells.front().x;
    context->y    = body.mCells.front().y + body.mRowsFallen;
    landScript.run(*context);
}

// Lands every body in the air that cannot fall further. Its cells may block another body, so
// landing repeats until none lands.
void landResting(qePlayfield& field, qeFallingBodyList& bodies, qeScriptContext* context,
                 const qeScript& landScript)
{
    for (bool landed = true; landed;) {
        landed = false;
        for (int k = 0; k < bodies.count(); ++k) {
            qeFallingBody& body = bodies.body(k);
            if (!body.mLanded && !canFall(field.grid(), body)) {
                land(field, body, context, landScript);
                landed = true;
            }
        }
    }
}

// One row for every body in the air: they move together, so they cannot run into each other,
// and those that now rest land.
void fallOneRow(qePlayfield& field, qeFallingBodyList& bodies, qeScriptContext* context,
                const qeScript& landScript)
{
    for (int k = 0; k < bodies.count(); ++k) {
        qeFallingBody& body = bodies.body(k);
        if (!body.mLanded)
            body.mRowsFallen += 1;
    }
    landResting(field, bodies, context, landScript);
}

} // namespace

bool stepFallingBodies(qeFallingBodyList& bodies, const qeExpression& fallSpeed, qeScriptContext* context,
                       int* ms, const qeScript& landScript)
{
    qePlayfield* field = context ? context->playfield : nullptr;
    if (!field || bodies.falling() == 0) {
        bodies.mProgress = 0;
        return true;
    }
    // fallOneRow moves bodies without a test, so those still in the air must have a free row
    // beneath them; this call ensures that, and the one ending fallOneRow restores it.
    landResting(*field, bodies, context, landScript);
    const int32_t msPerRow = qeTruncate(fallSpeed.evaluate(context, 1000));
    int64_t       rows     = 0;
    if (msPerRow <= 0) {
        // Every body reaches its place within the height of the field.
        rows = field->height() + 1;
    } else {
        // Part rows carry over between ticks: at 50 ms per row a 16 ms slice adds 320000, so the
        // fourth makes 1280000, one row with 280000 left.
        bodies.mProgress += static_cast<int64_t>(ms ? *ms : 0) * qePlayfield::kRowUnit / msPerRow;
        rows = bodies.mProgress / qePlayfield::kRowUnit;
        bodies.mProgress %= qePlayfield::kRowUnit;
    }
    for (int64_t r = 0; r < rows && bodies.falling() > 0; ++r)
        fallOneRow(*field, bodies, context, landScript);
    if (bodies.falling() > 0)
        return false;
    bodies.mProgress = 0;
    return true;
}
