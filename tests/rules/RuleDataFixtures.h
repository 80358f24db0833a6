// Small builders shared by the rule-data tests: minos, pieces and scripted random draws.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "rules/data/qeMino.h"
#include "rules/data/qePlomirino.h"
#include "rules/data/qeRandomSource.h"

// Hands out the draws it was given, in order, and counts what was asked for.
class ScriptedRandom : public qeRandomSource {
public:
    explicit ScriptedRandom(std::vector<int> draws) : mDraws(std::move(draws)) {}
    int nextRandom() override
    {
        int draw = mTaken < mDraws.size() ? mDraws[mTaken] : 0;
        ++mTaken;
        return draw;
    }
    size_t taken() const { return mTaken; }

private:
    std::vector<int> mDraws;
    size_t           mTaken = 0;
};

// Appends a mino with the id and kind bits to the list and answers it.
inline qeMino* addMino(qeMinoList& list, uint32_t id, uint32_t kindBits = 1)
{
    auto mino = std::make_unique<qeMino>();
    mino->setId(id);
    mino->mKindBits = kindBits;
    return list.append(std::move(mino));
}

// A piece whose direction-0 grid holds the mino at the listed (column, row) cells.
inline std::unique_ptr<qePlomirino> pieceWith(const qeMino*                              mino,
                                              std::initializer_list<std::pair<int, int>> cells)
{
    auto piece = std::make_unique<qePlomirino>();
    for (auto [x, y] : cells)
        piece->mGrid[y][x] = mino;
    piece->computeRowMasks();
    return piece;
}
