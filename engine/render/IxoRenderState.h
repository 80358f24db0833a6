// IxoRenderState: how a mesh is coloured, textured and blended (colour and texture states).
#pragma once

#include "engine/core/IxoObject.h"
#include "engine/core/IxoObjectList.h"

#include <cstdint>

class IxoTexture;

// Ownership: render states are shared by reference counting (a font state serves several text
// entities); each holder keeps a reference and lets go with IxoShared::letGo, and the last one
// deletes the state. Blend settings linger after unapply until the next state is applied.
class IxoRenderState : public IxoObject {
public:
    static constexpr int32_t kBlendNone  = 0;
    static constexpr int32_t kBlendAlpha = 1;
    static constexpr int32_t kBlendAdd   = 2;

    explicit IxoRenderState(int32_t blendMode);

    virtual bool isVisible();
    virtual void applyState()   = 0;
    virtual void restoreState() = 0;

    // applyState, then the blend mode.
    void apply();
    // restoreState only.
    void unapply();

    int32_t mBlendMode;
};

// A state whose alpha is 0.01 or less is not drawn.
constexpr float kIxoMinVisibleAlpha = 0.01f;

// A flat colour.
class IxoColorState : public IxoRenderState {
public:
    IxoColorState(float r, float g, float b, float a, int32_t blendMode);

    bool isVisible() override { return mA > kIxoMinVisibleAlpha; }
    void applyState() override;
    void restoreState() override;

    float mR, mG, mB, mA;
};

// A colour that tints (modulates) the current texture of a list. The list does not own its
// textures; with no texture the state draws untextured.
class IxoTextureState : public IxoRenderState {
public:
    IxoTextureState(float r, float g, float b, float a, IxoTexture* texture, int32_t blendMode);
    IxoTextureState(float r, float g, float b, float a, int32_t blendMode);

    bool isVisible() override { return mA > kIxoMinVisibleAlpha; }
    void applyState() override;
    void restoreState() override;

    // Null is ignored.
    void addTexture(IxoTexture* texture);
    // Entry n (below 1 the first) becomes current and n the frame index; an n past the list is
    // ignored.
    void        selectTexture(int32_t n);
    int32_t     textureCount() const { return mTextures.count(); }
    IxoTexture* texture(int32_t n) const;
    IxoTexture* currentTexture() const { return mCurrent; }

    // The current texture's values; 0 without one.
    float imageWidth() const;
    float imageHeight() const;
    float usedFractionX() const;
    float usedFractionY() const;

    float mR, mG, mB, mA;
    float mFrameIndex = 0.0f;

private:
    IxoTexture*   mCurrent = nullptr;
    IxoObjectList mTextures;
};
