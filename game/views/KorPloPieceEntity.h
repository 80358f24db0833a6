// KorPloPieceEntity: the views that draw one piece: ghost, falling, locking, held and next pieces.
#pragma once

#include "engine/scene/IxoEntity.h"

#include <cstdint>
#include <memory>
#include <vector>

class IxoGeneratedMesh;
class IxoTextureState;
class IxoTexturedMesh;
class KorPloGame;
class qePiece;
class qePlomirino;

// The geometry of the piece views, kept apart from drawing so it can be checked on its own.
namespace KorPloPieceGeometry {
// The strip frame of a piece id: ids 1..7 use frames 6, 1, 2, 3, 4, 7, 5, id 0 its own number,
// and any id the strip has no frame for draws the last frame (7).
int32_t pieceFrame(int64_t pieceId);
// The playfield's frame of a mino id: 1..7 their own number, anything else 7.
int32_t cellFrame(int64_t minoId);

// Where an image view puts the piece image: an offset in cells and a number of clockwise
// quarter turns, by piece id and direction.
struct ImagePlacement {
    int32_t dx                                      = 0;
    int32_t dy                                      = 0;
    int32_t quarterTurns                            = 0;
    bool    operator==(const ImagePlacement&) const = default;
};
ImagePlacement imagePlacement(int64_t pieceId, int32_t direction);

// The shift that centres a piece of c columns and r rows in its box, in units.
struct Shift {
    float x                              = 0.0f;
    float y                              = 0.0f;
    bool  operator==(const Shift&) const = default;
};
Shift centring(int32_t columns, int32_t rows, int32_t cell);

// A grid row g of a piece whose reference point is at y (mark row my) is drawn when its bottom
// edge lies below the clip.
bool rowShown(float y, int32_t markRow, int32_t gridRow, int32_t cell, float clip);

// The locking view's alpha: it grows to 0.4 while the lock delay runs; a delay that is not
// positive shows 0.4 at once.
float lockingAlpha(int32_t phaseTimeMs, float lockDelaySeconds);
} // namespace KorPloPieceGeometry

// How a piece view draws: the cell in units, the texture state (held with a reference), each
// mino from the strip of colours or the piece as one of seven images, and a shift of the drawing
// in units.
struct KorPloPieceLook {
    int32_t          cell    = 0;
    IxoTextureState* state   = nullptr;
    bool             perMino = true;
    int32_t          offset  = 0;
};

// One piece drawn from the running match, read at every draw through the session; nothing of
// the game is copied. A per-mino view draws each mino from the mino strip; an image view draws
// one image per piece type (outline and ghost images). The texture state is shared (held with a
// reference); the session is observed, never owned: the display rebinds every view at each
// start.
class KorPloPieceEntity : public IxoEntity {
public:
    static constexpr float   kNoClip      = 1000000.0f;
    static constexpr int32_t kStripFrames = 8;
    static constexpr int32_t kPieceImages = 7;

    KorPloPieceEntity(const KorPloPieceLook& look, bool centred, bool hideWhenOver);
    ~KorPloPieceEntity() override;

    void             bind(KorPloGame* session) { mSession = session; }
    KorPloGame*      session() const { return mSession; }
    IxoTextureState* textureState() const { return mState; }

    void draw() override;

    // The shape and direction to draw and the reference point (mark 0) in units; rows whose
    // bottom lies at or above clip are left out. False draws nothing.
    virtual bool getPiece(const qePlomirino** shape, int32_t* direction, float* x, float* y, float* clip) = 0;

protected:
    KorPloGame* mSession = nullptr;
    int32_t     mCell;
    int32_t     mOffset;
    bool        mPerMino;
    bool        mCentred;
    bool        mHideWhenOver;

private:
    void drawMinos(const qePlomirino& shape, int32_t direction, float x, float y, float clip);
    void drawImage(const qePlomirino& shape, int32_t direction, float x, float y);
    void centre(const qePlomirino& shape, int32_t direction);

    IxoTextureState*                               mState = nullptr; // shared
    std::unique_ptr<IxoTexturedMesh>               mStrip;
    std::vector<std::unique_ptr<IxoGeneratedMesh>> mImages;
};

// The active piece at its column and at the row rowOf names, clipped to the visible rows.
class KorPloActivePieceEntity : public KorPloPieceEntity {
public:
    using KorPloPieceEntity::KorPloPieceEntity;
    bool getPiece(const qePlomirino** shape, int32_t* direction, float* x, float* y, float* clip) override;

protected:
    virtual int32_t rowOf(const qePiece& piece) const = 0;
};

// The active piece where it would land, as an image that fades in when a piece enters play.
class KorPloGhostEntity : public KorPloActivePieceEntity {
public:
    static constexpr float kFadeSeconds = 0.4f;
    KorPloGhostEntity(int32_t cell, IxoTextureState* state);

protected:
    int32_t rowOf(const qePiece& piece) const override;
};

// The active piece at its whole row, mino by mino.
class KorPloFallingPieceEntity : public KorPloActivePieceEntity {
public:
    KorPloFallingPieceEntity(int32_t cell, IxoTextureState* state, bool hideWhenOver = false);

protected:
    int32_t rowOf(const qePiece& piece) const override;
};

// The active piece flashing brighter while the lock delay runs; hidden in every other phase.
class KorPloLockingPieceEntity : public KorPloFallingPieceEntity {
public:
    KorPloLockingPieceEntity(int32_t cell, IxoTextureState* state);
    void update(float dt) override;
};

// The held piece, centred in the hold box, always in its held direction.
class KorPloHoldEntity : public KorPloPieceEntity {
public:
    explicit KorPloHoldEntity(const KorPloPieceLook& look);
    bool getPiece(const qePlomirino** shape, int32_t* direction, float* x, float* y, float* clip) override;
};

// Queue entry index, centred; its tweens slide it up from the slot below when a piece leaves the
// queue, and the last view grows in, turning, from nothing.
class KorPloNextEntity : public KorPloPieceEntity {
public:
    static constexpr float kSlideSeconds = 0.4f;
    static constexpr float kFadeSeconds  = 1.0f;
    KorPloNextEntity(int32_t index, int32_t count, float step, float slideFrom, const KorPloPieceLook& look);
    bool    getPiece(const qePlomirino** shape, int32_t* direction, float* x, float* y, float* clip) override;
    int32_t index() const { return mIndex; }

private:
    int32_t mIndex;
    int32_t mCount;
};
