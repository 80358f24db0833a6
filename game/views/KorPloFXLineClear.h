// KorPloFXLineClear: one cleared row shown, flashing, sliding down and bursting into blocks.
#pragma once

#include "engine/scene/IxoEntity.h"

#include <cstdint>
#include <memory>
#include <vector>

class IxoInertialMover;
class IxoTexture;
class IxoTextureState;
class IxoTexturedMesh;
class IxoTween;
class KorPloFXLineClearBlock;
class KorPloGame;

// The timeline values of a showing block, apart from drawing: at a phase time of p of the show
// duration the locked mino fades out as the translucent one fades in, and the flash peaks at
// half time.
namespace KorPloLineClearGeometry {
// p in [0, 1]; a show duration that is not positive counts as over.
float showProgress(float phaseSeconds, float showSeconds);
float flashAlpha(float progress);
// The flash frame of a strip of count frames; -1 when the strip has none.
int32_t flashFrame(float progress, int32_t count);
// The slide speed of a falling block: one cell over the fall duration, at least 0.05 s.
float fallVelocity(int32_t cell, float fallSeconds);
} // namespace KorPloLineClearGeometry

// Watches the match's phase: when a clear animation starts it takes the (index + 1)-th cleared
// row from the bottom, shows its cells as blocks, slides them down during the elimination and
// bursts them afterwards. It keeps updating while hidden. The session is observed; the blocks
// are its children.
class KorPloFXLineClear : public IxoEntity {
public:
    enum State { kIdle = 0, kShowing = 1, kFalling = 2, kBursting = 3 };
    struct Desc {
        int32_t     index            = 0;
        int32_t     columns          = 10;
        int32_t     rows             = 20;
        IxoTexture* lockedMinos      = nullptr;
        IxoTexture* flash            = nullptr;
        IxoTexture* translucentMinos = nullptr;
    };
    // The three states and meshes the blocks draw with.
    enum Look { kLocked = 0, kFlash = 1, kTranslucent = 2 };

    explicit KorPloFXLineClear(const Desc& desc);
    ~KorPloFXLineClear() override;

    void setGame(KorPloGame* game);
    void setState(int32_t state);
    void update(float dt) override;

    int32_t                 state() const { return mState; }
    int32_t                 index() const { return mIndex; }
    int32_t                 columns() const { return mColumns; }
    int32_t                 cell() const { return mCell; }
    float                   rowY() const { return mRowY; }
    float                   phaseSeconds() const { return mPhaseSeconds; }
    float                   showSeconds() const { return mShowSeconds; }
    float                   fallSeconds() const { return mFallSeconds; }
    IxoTextureState*        look(int32_t k) const { return mStates[k]; }
    IxoTexturedMesh*        mesh(int32_t k) const { return mMeshes[k]; }
    KorPloFXLineClearBlock* block(int32_t column) const { return mBlocks[size_t(column)]; }

private:
    bool takeClearedRow();

    int32_t                              mIndex;
    int32_t                              mColumns;
    int32_t                              mRows;
    std::vector<KorPloFXLineClearBlock*> mBlocks;            // children
    IxoTextureState*                     mStates[3]    = {}; // shared
    IxoTexturedMesh*                     mMeshes[3]    = {}; // shared
    int32_t                              mCell         = 0;
    KorPloGame*                          mGame         = nullptr;
    int32_t                              mState        = kIdle;
    float                                mPhaseSeconds = 0.0f;
    float                                mRowY         = 0.0f;
    float                                mFallSeconds  = 0.0f;
    float                                mShowSeconds  = 0.0f;
};

// One cell of the cleared row.
class KorPloFXLineClearBlock : public IxoEntity {
public:
    enum State { kHidden = 0, kPlaced = 1, kWaiting = 2, kFalling = 3, kBursting = 4 };
    static constexpr float kFadeSeconds  = 3.0f;
    static constexpr float kBurstGravity = -300.0f;
    static constexpr float kGoneBelow    = -35.0f;

    KorPloFXLineClearBlock(int32_t column, KorPloFXLineClear* owner);

    void setGame(KorPloGame* game) { mGame = game; }
    void setState(int32_t state);
    void setMino(int64_t minoId, float rowY);
    void update(float dt) override;
    void draw() override;

    int32_t           state() const { return mState; }
    int32_t           minoFrame() const { return mMinoFrame; }
    IxoInertialMover* mover(int32_t k) const { return mMovers[k]; }

private:
    void burst();

    KorPloFXLineClear* mOwner;
    int32_t            mMinoFrame = 0;
    int32_t            mColumn;
    int32_t            mCell;
    float              mFlashOffset = 0.0f;
    KorPloGame*        mGame        = nullptr;
    int32_t            mState       = kHidden;
    float              mRowY        = 0.0f;
    IxoInertialMover*  mMovers[3]   = {};      // x, y, z rotation; in the animation list
    IxoTween*          mFade        = nullptr; // in the animation list
};
