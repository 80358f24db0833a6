// KorPloFXTrail: the fading trails of a hard drop and of a piece sent to the hold box.
#include "game/views/KorPloFXTrail.h"

#include "engine/core/IxoShared.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoMesh.h"
#include "engine/scene/IxoTween.h"
#include "game/views/ZorIZTypeNames.h"
#include "rules/data/qePlomirino.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePlayer.h"

namespace KorPloTrailGeometry {

// Builds two additive bands that fade out, one for a hard drop and one from the piece's box at the
// hold key to the held shape. The geometry functions turn boxes in cells into vertices in units;
// buildTrail writes these to the mesh and starts the fade, and update copies the tween's
// mCurrentAlpha to the vertices and the render state while it runs. buildTrail does nothing until
// setGame has bound a session. For a hard drop, step comes after buildTrail, since it moves the
// lower edge stored there.
int32_t dropTrim(int64_t type, int32_t rotation)
{
    static constexpr int32_t kTrim[8][4] = {
        {0, 0, 0, 0}, {1, 2, 2, 2}, {1, 3, 2, 1}, {1, 1, 2, 3},
        {1, 2, 1, 2}, {1, 2, 1, 2}, {1, 4, 1, 4}, {2, 2, 2, 2},
    };
    // Row 0 of the table is filler that puts type 1 at index 1; anything out of range trims
    // nothing.
    if (type < 1 || type > 7 || rotation < 0 || rotation > 3)
        return 0;
    return kTrim[type][rotation];
}

// Comes on top of the half or whole cell that holdTrail takes off. Type 2 moves 2 more cells at
// rotation 0 and 1 at rotation 1; combinations without an entry move 0.
float holdShift(int64_t type, int32_t rotation)
{
    switch (type) {
    case 1:
        return rotation >= 0 && rotation <= 2 ? 1.0f : 0.0f;
    case 2:
        return rotation == 0 ? 2.0f : rotation == 1 ? 1.0f : 0.0f;
    case 3:
        return rotation == 2 ? 2.0f : rotation == 3 ? 1.0f : 0.0f;
    case 4:
    case 5:
        return rotation >= 0 && rotation <= 3 ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void dropTrail(KorPloRect r, int64_t type, int32_t rotation, int32_t cell, Point out[4])
{
    const float trim = float(dropTrim(type, rotation));
    // Raising y and cutting h by the same amount keeps the top edge in place: a box at y 2, 10
    // high, of type 1 in rotation 1 is trimmed by 2 to y 4 and height 8, and its top stays at 12.
    r.y += trim;
    r.h -= trim;
    const float c = float(cell);
    out[0]        = {r.x * c, r.y * c};
    out[1]        = {(r.x + r.w) * c, r.y * c};
    out[2]        = {r.x * c, (r.y + r.h) * c};
    out[3]        = {(r.x + r.w) * c, (r.y + r.h) * c};
}

void holdTrail(KorPloRect piece, const Held& held, int32_t cell, Point box, Point out[6])
{
    const float c  = float(cell);
    const float x0 = piece.x * c - box.x, y0 = piece.y * c - box.y, w0 = piece.w * c, h0 = piece.h * c;
    KorPloRect  s = held.shape;
    // An even side moves by a whole cell, an odd one by half. A shape at x 0, 3 wide, of type 1 in
    // rotation 0 ends at 0 - 0.5 - 1 = -1.5 cells.
    s.x -= int32_t(s.w) % 2 == 0 ? 1.0f : 0.5f;
    s.y -= int32_t(s.h) % 2 == 0 ? 1.0f : 0.5f;
    s.x -= holdShift(held.type, held.rotation);
    const float sx = s.x * c, sy = s.y * c, sw = s.w * c, sh = s.h * c;
    // The vertices are three edges of two joined quads: at the piece, in the middle, and at the
    // held shape's right side. The band leaves the piece's bottom edge when the held box lies
    // higher, its top edge when lower, and its right side when the bottoms are level.
    if (sy > y0) {
        out[0] = {x0, y0};
        out[1] = {x0 + w0, y0};
        out[2] = {x0, sy};
        out[3] = {x0 + w0, sy + sh};
        out[4] = {sx + sw, sy};
        out[5] = {sx + sw, sy + sh};
    } else if (sy == y0) {
        out[0] = {x0 + w0, sy};
        out[1] = {x0 + w0, sy + sh};
        out[2] = {x0, sy};
        out[3] = {x0, sy + sh};
        out[4] = {sx + sw, sy};
        out[5] = {sx + sw, sy + sh};
    } else {
        out[0] = {x0, y0 + h0};
        out[1] = {x0 + w0, y0 + h0};
        out[2] = {x0, sy + sh};
        out[3] = {x0 + w0, sy};
        out[4] = {sx + sw, sy + sh};
        out[5] = {sx + sw, sy};
    }
}

} // namespace KorPloTrailGeometry

namespace {

constexpr int32_t kColourWithAlpha = IxoVertexFormat::kColor | IxoVertexFormat::kAlpha;

IxoColorState* additiveState()
{
    auto* state = new IxoColorState(1.0f, 1.0f, 1.0f, 0.0f, IxoRenderState::kBlendAdd);
    state->dropInitialRef();
    return state;
}

// The type and rotation of the session's active piece; 0 and 0 without one.
void activeType(KorPloGame* game, int64_t* type, int32_t* rotation)
{
    *type     = 0;
    *rotation = 0;
    if (game == nullptr || game->match() == nullptr)
        return;
    const qePiece* piece = game->player().activePiece();
    if (piece == nullptr || piece->shape() == nullptr)
        return;
    *type     = piece->shape()->id();
    *rotation = piece->direction();
}

} // namespace

using namespace KorPloTrailGeometry;

KorPloFXHardDropTrail::KorPloFXHardDropTrail(int32_t cell)
    : IxoQuadStripEntity(1, kColourWithAlpha), mCell(cell)
{
    setRenderState(additiveState());
    // The animation list owns the tween and mFade observes it; it stays disabled until buildTrail
    // starts the animations.
    mFade = addAnimationWithId(
        kFadeId, std::make_unique<IxoTween>(&mCurrentAlpha, kFadeSeconds, kStartAlpha, 0.0f, nullptr, 0));
    mFade->mEnabled = false;
    mesh()->setAllColors(1.0f, 1.0f, 1.0f, 0.0f);
}

IxoColorState* KorPloFXHardDropTrail::colorState() const
{
    return static_cast<IxoColorState*>(renderState());
}

void KorPloFXHardDropTrail::setGame(KorPloGame* game)
{
    mGame            = game;
    colorState()->mA = 0.0f;
}

void KorPloFXHardDropTrail::buildTrail()
{
    if (mGame == nullptr)
        return;
    const KorPloRect* rect = mGame->pieceRect();
    if (rect == nullptr)
        return;
    int64_t type     = 0;
    int32_t rotation = 0;
    activeType(mGame, &type, &rotation);
    Point corners[4];
    // Without an active piece the type is 0, so nothing is trimmed.
    dropTrail(*rect, type, rotation, mCell, corners);
    for (int32_t i = 0; i < 4; ++i) {
        mesh()->setPosition(i, corners[i].x, corners[i].y, 0.0f);
        mesh()->setAlpha(i, i < 2 ? kStartAlpha : 0.0f);
    }
    mLeft   = corners[0].x;
    mBottom = corners[0].y;
    mWidth2 = corners[1].x - corners[0].x;
    startAnimations();
}

void KorPloFXHardDropTrail::step()
{
    // y grows upwards, so one row down subtracts a cell. Vertices 2 and 3 stay put and the band
    // gets longer.
    mBottom -= float(mCell);
    mesh()->setPosition(0, mLeft, mBottom, 0.0f);
    mesh()->setPosition(1, mLeft + mWidth2, mBottom, 0.0f);
}

void KorPloFXHardDropTrail::update(float dt)
{
    // The base update comes first because it advances the tween that writes mCurrentAlpha, which
    // is copied below.
    IxoQuadStripEntity::update(dt);
    if (!mFade->isRunning())
        return;
    mesh()->setAlpha(0, mCurrentAlpha);
    mesh()->setAlpha(1, mCurrentAlpha);
    mesh()->setAlpha(2, 0.0f);
    mesh()->setAlpha(3, 0.0f);
    colorState()->mA = mCurrentAlpha;
}

KorPloFXHoldTrail::KorPloFXHoldTrail(int32_t cell, float boxX, float boxY)
    : IxoQuadStripEntity(2, kColourWithAlpha), mCell(cell), mBoxX(boxX), mBoxY(boxY)
{
    setRenderState(additiveState());
    mFade = addAnimationWithId(
        kFadeId, std::make_unique<IxoTween>(&mCurrentAlpha, kFadeSeconds, kStartAlpha, 0.0f, nullptr, 0));
    mFade->mEnabled = false;
    mesh()->setAllColors(1.0f, 1.0f, 1.0f, 0.0f);
}

IxoColorState* KorPloFXHoldTrail::colorState() const
{
    return static_cast<IxoColorState*>(renderState());
}

void KorPloFXHoldTrail::setGame(KorPloGame* game)
{
    mGame            = game;
    colorState()->mA = 0.0f;
}

void KorPloFXHoldTrail::setAlphas(float alpha)
{
    // Brightness grows towards the held shape: alpha 0.25 gives 0 at the piece, 0.125 in the
    // middle and 0.25 at the box.
    mesh()->setAlpha(0, 0.0f);
    mesh()->setAlpha(1, 0.0f);
    mesh()->setAlpha(2, alpha * 0.5f);
    mesh()->setAlpha(3, alpha * 0.5f);
    mesh()->setAlpha(4, alpha);
    mesh()->setAlpha(5, alpha);
}

void KorPloFXHoldTrail::buildTrail()
{
    if (mGame == nullptr)
        return;
    const KorPloRect* held = mGame->holdPieceShape();
    // The far end comes from the held shape, so the session must already hold it; without one the
    // mesh and the fade stay as they were.
    if (held == nullptr)
        return;
    Point vertices[6];
    holdTrail(mGame->holdKeyRectangle(), {*held, mGame->holdPieceType(), mGame->holdRotation()}, mCell,
              {mBoxX, mBoxY}, vertices);
    for (int32_t i = 0; i < 6; ++i)
        mesh()->setPosition(i, vertices[i].x, vertices[i].y, 0.0f);
    setAlphas(kStartAlpha);
    startAnimations();
}

void KorPloFXHoldTrail::update(float dt)
{
    IxoQuadStripEntity::update(dt);
    if (!mFade->isRunning())
        return;
    setAlphas(mCurrentAlpha);
    colorState()->mA = mCurrentAlpha;
}
