// ZorIZWaveEntity: the scrolling wave layers of the background screen.
#pragma once

#include "engine/scene/IxoEntity.h"

#include <cstdint>

class IxoQuadEntity;
class IxoTexture;
class IxoTween;

// Three additive layers over the background that scroll sideways in alternating directions; the
// textures repeat mirrored, so a pass of 0 to 2 texture widths loops seamlessly.
class ZorIZWaveEntity : public IxoEntity {
public:
    static constexpr int32_t kLayers               = 3;
    static constexpr float   kAlpha                = 0.6f;
    static constexpr float   kLoopSeconds[kLayers] = {24.0f, 20.0f, 16.0f};

    ZorIZWaveEntity(float width, float height, IxoTexture* const textures[kLayers]);

    void setColour(float r, float g, float b);
    void setAnimating(bool animating);
    void update(float dt) override;

    bool           animating() const { return mAnimating; }
    float          value(int32_t k) const { return mValues[k]; }
    IxoQuadEntity* layer(int32_t k) const;

private:
    float     mWaveWidth;
    float     mWaveHeight;
    float     mFx              = 1.0f;
    float     mFy              = 1.0f;
    float     mValues[kLayers] = {};
    IxoTween* mTweens[kLayers] = {}; // in the animation list
    bool      mAnimating       = false;
};
