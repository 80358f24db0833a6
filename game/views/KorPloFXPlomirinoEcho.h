// KorPloFXPlomirinoEcho: additive flashes of a piece's silhouette at the hold box, the next box and
// where a piece locks.
#pragma once

#include "engine/scene/IxoEntity.h"

#include <cstdint>

class IxoFramesEntity;
class IxoTexture;
class KorPloGame;

// Seven children, one frame strip per piece type (T, J, L, S, Z, I, O); play shows the child of
// the type the echo picks and runs its frames once while it fades. The session is observed.
class KorPloFXPlomirinoEcho : public IxoEntity {
public:
    static constexpr int32_t kTypes = 7;
    static constexpr float   kAlpha = 0.6f;

    KorPloFXPlomirinoEcho(float duration, IxoTexture* const textures[kTypes], bool reverse);

    void        setGame(KorPloGame* game) { mGame = game; }
    KorPloGame* game() const { return mGame; }
    void        play();
    // The type to show, 1..7; 0 for none.
    virtual int64_t  pieceType() = 0;
    IxoFramesEntity* child(int32_t type) const;

protected:
    KorPloGame* mGame = nullptr;
};

class KorPloFXHoldEcho : public KorPloFXPlomirinoEcho {
public:
    KorPloFXHoldEcho(float duration, IxoTexture* const textures[kTypes])
        : KorPloFXPlomirinoEcho(duration, textures, false)
    {
    }
    int64_t pieceType() override;
};

class KorPloFXNextEcho : public KorPloFXPlomirinoEcho {
public:
    KorPloFXNextEcho(float duration, IxoTexture* const textures[kTypes])
        : KorPloFXPlomirinoEcho(duration, textures, true)
    {
    }
    int64_t pieceType() override;
};

// Remembers the falling piece's type and rotation while it falls or locks, so that after the lock
// it still shows the piece that locked, turned as it lay.
class KorPloFXPieceLockEcho : public KorPloFXPlomirinoEcho {
public:
    KorPloFXPieceLockEcho(float duration, IxoTexture* const textures[kTypes], int32_t cell)
        : KorPloFXPlomirinoEcho(duration, textures, false), mCell(cell)
    {
    }
    int64_t pieceType() override { return mType; }
    void    update(float dt) override;
    // At the centre of a box in cells, turned by the captured rotation.
    void    place(float x, float y, float w, float h);
    int32_t capturedRotation() const { return mRotation; }

private:
    int64_t mType     = 0;
    int32_t mRotation = -1;
    int32_t mCell;
};
