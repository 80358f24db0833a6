// ZorIZWaveEntity: the scrolling wave layers of the background screen.
#pragma once

#include "engine/scene/IxoEntity.h"

#include <cstdint>
#include <memory>

class IxoQuadEntity;
class IxoTexture;
class IxoTween;
class ZorIZFactory;

// Three additive layers over the background that scroll sideways in alternating directions; the
// textures repeat mirrored, so a pass of 0 to 2 texture widths loops seamlessly.
class ZorIZWaveEntity : public IxoEntity {
public:
    static constexpr int32_t kLayers               = 3;
    static constexpr float   kAlpha                = 0.6f;
    static constexpr float   kLoopSeconds[kLayers] = {24.0f, 20.0f, 16.0f};

    ZorIZWaveEntity(float width, float height, IxoTexture* const textures[kLayers]);
    // The background's waves from the game's art: the size of the background image 1026, layers
    // 1034, 1036 and 1038.
    static std::unique_ptr<ZorIZWaveEntity> fromArt(ZorIZFactory& factory);

    void setColour(float r, float g, float b);
    void setAnimating(bool animating);
    void update(float dt) override;

    bool           animating() const { return mAnimating; }
    float          value(int32_t k) const { return mValues[k]; }
    IxoQuadEntity* layer(int32_t k) const;

private:
    float     mFx              = 1.0f;
    float     mFy              = 1.0f;
    float     mValues[kLayers] = {};
    IxoTween* mTweens[kLayers] = {}; // in the animation list
    bool      mAnimating       = false;
};
