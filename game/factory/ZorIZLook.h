// ZorIZLook, ZorIZPlace and the other definitions the builders take: how an entity looks and
// where it stands, so that a screen's layout reads as rows of values.
#pragma once

#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoEntity.h"

#include <cstdint>

// A colour with its alpha, and the blend it is drawn with (0 none, 1 alpha, 2 additive).
struct ZorIZLook {
    float   r     = 1.0f;
    float   g     = 1.0f;
    float   b     = 1.0f;
    float   a     = 1.0f;
    int32_t blend = IxoRenderState::kBlendAlpha;
};
// White and alpha-blended, the look of most of the game's images and texts; white and additive.
inline constexpr ZorIZLook kZorIZPlain{};
inline constexpr ZorIZLook kZorIZAdditive{1.0f, 1.0f, 1.0f, 1.0f, IxoRenderState::kBlendAdd};

// A position in the parent and the part of the entity's box that stands there. Anchors:
// horizontal 1 left, 2 centre, 4 right; vertical 8 top, 16 middle, 32 bottom.
struct ZorIZPlace {
    float   x       = 0.0f;
    float   y       = 0.0f;
    int32_t hAnchor = IxoEntity::kAnchorLeft;
    int32_t vAnchor = IxoEntity::kAnchorBottom;
};

// The anchors under short names, for the layouts' rows (`using namespace ZorIZAnchor;`).
namespace ZorIZAnchor {
constexpr int32_t kLeft   = IxoEntity::kAnchorLeft;
constexpr int32_t kCentre = IxoEntity::kAnchorCentre;
constexpr int32_t kRight  = IxoEntity::kAnchorRight;
constexpr int32_t kTop    = IxoEntity::kAnchorTop;
constexpr int32_t kMiddle = IxoEntity::kAnchorMiddle;
constexpr int32_t kBottom = IxoEntity::kAnchorBottom;
} // namespace ZorIZAnchor

// Puts the entity at the place, on its parent's plane.
inline void zorizPlace(IxoEntity& entity, const ZorIZPlace& place)
{
    entity.mTransform.mTranslation[0] = place.x;
    entity.mTransform.mTranslation[1] = place.y;
    entity.mTransform.mTranslation[2] = 0.0f;
    entity.mHAnchor                   = place.hAnchor;
    entity.mVAnchor                   = place.vAnchor;
}

// A strip of frames played over a duration, count times.
struct ZorIZStrip {
    int32_t textureId = 0;
    float   duration  = 0.0f;
    float   count     = 1.0f;
};

// A text wrapped in a box: the letter and line spacing and the box's width.
struct ZorIZTextBox {
    int32_t letterSpacing = 0;
    int32_t lineSpacing   = 0;
    int32_t width         = 0;
};

// A button's image and the ids it tells its listener (hover 0: none); a label of its own in a
// font (0: none), raised by the offset; word 3 is passed through.
struct ZorIZButton {
    int32_t     textureId    = 0;
    int32_t     clickId      = 0;
    int32_t     hoverId      = 0;
    const char* label        = nullptr;
    int32_t     labelFontId  = 0;
    int32_t     labelYOffset = 0;
    int32_t     word3        = 0;
};
