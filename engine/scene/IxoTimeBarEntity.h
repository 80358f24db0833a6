// IxoTimeBarEntity: a framed bar that shrinks and turns orange, then red, as time runs out.
#pragma once

#include "engine/scene/IxoMeshEntity.h"

#include <cstdint>

class IxoTexture;
class IxoTextureState;

// The seven words that describe a time bar.
struct IxoTimeBarDesc {
    int32_t     total;
    IxoTexture* frameTexture;
    IxoTexture* barTexture;
    int32_t     barX;
    int32_t     barY;
    int32_t     firstThreshold;
    int32_t     secondThreshold;
};

// The entity shows the frame image; its child quad shows the bar image at (bar x, bar y),
// tinted green while more than the first threshold remains, orange while more than the second
// remains, then red. The bar is cropped (not squeezed) to the remaining fraction of the total,
// held within [0, 1]; a total of 0 or less shows no bar. The value belongs to the caller.
class IxoTimeBarEntity : public IxoQuadEntity {
public:
    IxoTimeBarEntity(const int32_t* value, const IxoTimeBarDesc& desc);
    ~IxoTimeBarEntity() override;

    void update(float dt) override;

    // The bar's share of its full length after the last update.
    float            fraction() const { return mFraction; }
    IxoQuadEntity*   bar() const { return mBar; }
    IxoTextureState* barState() const { return mBarState; }

    const int32_t* mValue;
    IxoTimeBarDesc mDesc;
    float          mBarWidth  = 0.0f;
    float          mBarHeight = 0.0f;

private:
    IxoQuadEntity*   mBar      = nullptr; // a child: the tree owns it
    IxoTextureState* mBarState = nullptr; // shared with the bar
    float            mFraction = 1.0f;
};
