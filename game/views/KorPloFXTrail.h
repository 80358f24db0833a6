// KorPloFXTrail: the fading trails of a hard drop and of a piece sent to the hold box.
#pragma once

#include "engine/scene/IxoMeshEntity.h"
#include "game/session/KorPloGame.h"

#include <cstdint>

class IxoColorState;
class IxoTween;

// The vertex geometry of the trails, apart from drawing.
namespace KorPloTrailGeometry {
// Cells the hard-drop trail leaves off the bottom of the piece box, by piece type and rotation.
int32_t dropTrim(int64_t type, int32_t rotation);
// Cells the held shape box moves left beyond its centring, by held type and rotation.
float holdShift(int64_t type, int32_t rotation);
struct Point {
    float x                              = 0.0f;
    float y                              = 0.0f;
    bool  operator==(const Point&) const = default;
};
// The four corners of the hard-drop trail (bottom left, bottom right, top left, top right).
void dropTrail(KorPloRect piece, int64_t type, int32_t rotation, int32_t cell, Point out[4]);
// The held piece: its shape box without position, its type and its rotation.
struct Held {
    KorPloRect shape;
    int64_t    type     = 0;
    int32_t    rotation = 0;
};
// The six vertices of the hold trail from the piece box at the hold key (cells, relative to the
// hold box at box in units) to the held shape box.
void holdTrail(KorPloRect piece, const Held& held, int32_t cell, Point box, Point out[6]);
} // namespace KorPloTrailGeometry

// The additive band a hard-dropped piece leaves from where the drop began down to the piece; it
// fades in 0.55 s. The session is observed, not owned.
class KorPloFXHardDropTrail : public IxoQuadStripEntity {
public:
    static constexpr float   kStartAlpha  = 0.25f;
    static constexpr float   kFadeSeconds = 0.55f;
    static constexpr int32_t kFadeId      = 1;

    explicit KorPloFXHardDropTrail(int32_t cell);

    void setGame(KorPloGame* game);
    void buildTrail();
    // The lower edge follows the piece down one row.
    void step();
    void update(float dt) override;

    float          currentAlpha() const { return mCurrentAlpha; }
    IxoColorState* colorState() const;

private:
    KorPloGame* mGame = nullptr;
    int32_t     mCell;
    float       mLeft         = 0.0f;
    float       mBottom       = 0.0f;
    float       mWidth2       = 0.0f;
    float       mCurrentAlpha = 0.0f;
    IxoTween*   mFade         = nullptr; // in the animation list
};

// The additive band from the piece that went to the hold box to the held shape there; it fades
// in 1.0 s.
class KorPloFXHoldTrail : public IxoQuadStripEntity {
public:
    static constexpr float   kStartAlpha  = 0.25f;
    static constexpr float   kFadeSeconds = 1.0f;
    static constexpr int32_t kFadeId      = 1;

    KorPloFXHoldTrail(int32_t cell, float boxX, float boxY);

    void setGame(KorPloGame* game);
    void buildTrail();
    void update(float dt) override;

    float          currentAlpha() const { return mCurrentAlpha; }
    IxoColorState* colorState() const;

private:
    void setAlphas(float alpha);

    KorPloGame* mGame = nullptr;
    int32_t     mCell;
    float       mBoxX;
    float       mBoxY;
    float       mCurrentAlpha = 0.0f;
    IxoTween*   mFade         = nullptr; // in the animation list
};
