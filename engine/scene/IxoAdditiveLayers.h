// IxoAdditiveLayers: textured quads over one rectangle, each added to what lies under it, in one pass.
#pragma once

#include "engine/scene/IxoEntity.h"

#include <cstdint>
#include <vector>

class IxoQuadEntity;
class IxoTextureState;

// A base quad and the quads of its subtree that cover the same rectangle with additive blending
// (the background and its waves): drawn one by one, each layer costs a software renderer a
// full pass over its pixels. Every layer's contribution to a pixel depends on its texel alone,
// and all of them are non-negative, so their saturated sum is the same in any order: each layer
// keeps a texture of its exact 8-bit contribution (texel times colour, then times alpha, rounded
// as the blend rounds them), made again only when its colour, alpha or texture changes, and the
// layers are summed by the fixed-function texture units (GL_COMBINE, GL_ADD), as many per pass
// as the context has units. Whenever the subtree holds something else, a layer is moved,
// scaled or not additive, or the context lacks combiners, the subtree draws as before.
//
// The owner keeps the object while the base exists and clears the base's mSubtreeDraw before
// deleting it; the object deletes its textures in the context that made them.
class IxoAdditiveLayers : public IxoSubtreeDraw {
public:
    static constexpr int32_t kMaxLayers = 8;

    explicit IxoAdditiveLayers(IxoQuadEntity* base);
    ~IxoAdditiveLayers() override;

    // A quad of the base's subtree; the entities between the two must draw nothing of their
    // own. Answers false for anything else, or when the stack is full.
    bool addLayer(IxoQuadEntity* layer);
    bool drawSubtree() override;
    // How many times the subtree was drawn this way, and how many of those by the processor
    // into a software renderer's frame image (IxoSoftFrame).
    int64_t drawsMerged() const { return mDrawsMerged; }
    int64_t drawsSoft() const { return mDrawsSoft; }

    // Off: the layers draw one by one (a test draws a frame both ways); on by default.
    static void setEnabled(bool enabled);
    static bool enabled();
    // At most this many texture units a pass, as on a smaller context (tests); kMaxLayers by
    // default. Below 2 the layers draw one by one.
    static void setUnitLimit(int32_t units);

private:
    struct Layer {
        IxoQuadEntity*                quad = nullptr;
        std::vector<const IxoEntity*> path;       // the entities from the layer up to the base, base excluded
        uint32_t                      name   = 0; // the texture of its contribution
        uint32_t                      source = 0; // the GL name it was made from
        int32_t                       width  = 0;
        int32_t                       height = 0;
        float                         key[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        // On the processor: the contribution, and the texel row each window row samples as the
        // renderer itself chose it (rows at half a texel are decided by its rounding).
        std::vector<uint32_t> soft;
        uint32_t              softSource = 0;
        float                 softKey[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        std::vector<int32_t>  rows;
        double                rowKey[4] = {};
    };
    struct Rect;

    bool shapeHolds() const;
    bool drawing(const Layer& layer) const;
    bool mergeable(const Layer& layer) const;
    bool contribution(const Layer& layer, std::vector<uint8_t>& pixels) const;
    bool prepare(Layer& layer);
    bool composeSoftly(Layer* const* layers, int32_t count);
    bool calibrateRows(Layer& layer, const Rect& rect);
    void drawPass(Layer* const* layers, int32_t count);
    void deleteTextures();

    IxoQuadEntity*                mBase;
    std::vector<Layer>            mLayers;
    std::vector<const IxoEntity*> mMembers; // the base, the layers and the entities between
    void*                         mContext     = nullptr;
    int32_t                       mUnits       = -1; // texture units with combiners, or 0
    int64_t                       mDrawsMerged = 0;
    int64_t                       mDrawsSoft   = 0;

    static bool    cEnabled;
    static int32_t cUnitLimit;
};
