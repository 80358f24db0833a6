// ZorIZSpinnerEntity: the rotating burst behind the hold box and the next preview.
#pragma once

#include "engine/scene/IxoEntity.h"

#include <cstdint>

class IxoQuadEntity;
class IxoTexture;

// Three centred layers, each a third of the texture strip, that turn a quarter (the middle one
// the other way) each time the spinner restarts.
class ZorIZSpinnerEntity : public IxoEntity {
public:
    static constexpr int32_t kLayers      = 3;
    static constexpr float   kAlpha       = 0.4f;
    static constexpr float   kTurnSeconds = 0.4f;

    explicit ZorIZSpinnerEntity(IxoTexture* texture);

    void           restart();
    IxoQuadEntity* layer(int32_t i) const;
};
