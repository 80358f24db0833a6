// IxoFramesEntity: a sprite that shows one frame of a strip (or one of several textures).
#pragma once

#include "engine/scene/IxoEntity.h"

#include <cstdint>

class IxoTextureState;
class IxoTexturedMesh;

// The frame float is written by animations; the frame shown is its integer part (toward zero)
// modulo the frame count, so a tween from 0 to count x cycles ends on frame 0 again, and a
// negative frame shows frame 0. With no frames it draws nothing. Holds references to its state
// and its mesh (both shared, see their classes).
class IxoFramesEntity : public IxoEntity {
public:
    static constexpr int32_t kFrameAnimationId = 0;
    static constexpr int32_t kFadeAnimationId  = 1;

    explicit IxoFramesEntity(IxoTextureState* state);
    ~IxoFramesEntity() override;

    void draw() override;

    // A tween on the frame from 0 to count x cycles (or back), under id 0, not started.
    void addFrameAnimation(float duration, float cycles, bool reverse);
    // The same, plus a tween under id 1 of the state's alpha from its current value to 0.
    void addFrameFadeAnimation(float duration, float cycles, bool reverse);
    // The frame index the current frame value selects (before the fall-back to frame 0).
    int32_t frameIndex() const;

    IxoTextureState* textureState() const { return mState; }
    IxoTexturedMesh* mesh() const { return mMesh; }

    int32_t mFrameCount   = 0;
    float   mFrame        = 0.0f;
    bool    mMultiTexture = false;

private:
    IxoTextureState* mState = nullptr;
    IxoTexturedMesh* mMesh  = nullptr;
};
