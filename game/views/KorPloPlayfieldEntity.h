// KorPloPlayfieldEntity: draws the visible cells of the match, rows sliding down after a removal.
#pragma once

#include "engine/scene/IxoEntity.h"

#include <cstdint>
#include <memory>

class IxoTextureState;
class IxoTexturedMesh;
class KorPloGame;

// Reads the match's cells at every draw, bottom row first, each from the mino strip by mino id.
// Cells with an animation belong to the line-clear effects, except in the first frame of a clear
// animation, when every cell is drawn once more. The texture state is shared; the session is
// observed (the display rebinds it at each start).
class KorPloPlayfieldEntity : public IxoEntity {
public:
    KorPloPlayfieldEntity(int32_t cell, IxoTextureState* state);
    ~KorPloPlayfieldEntity() override;

    // Keeps the session and takes the width and the visible rows from its match.
    void        bind(KorPloGame* session);
    KorPloGame* session() const { return mSession; }
    int32_t     width() const { return mColumns; }
    int32_t     visibleRows() const { return mVisibleRows; }
    int32_t     cell() const { return mCell; }

    void draw() override;

    // The offset of a row in units: a row offset in millionths of a row, times the cell.
    static float rowShift(int32_t rowOffset, int32_t cell);

private:
    KorPloGame*                      mSession     = nullptr;
    int32_t                          mColumns     = 0;
    int32_t                          mVisibleRows = 0;
    int32_t                          mCell;
    IxoTextureState*                 mState = nullptr; // shared
    std::unique_ptr<IxoTexturedMesh> mStrip;
    bool                             mRedraw    = false;
    int32_t                          mLastPhase = 0;
};
