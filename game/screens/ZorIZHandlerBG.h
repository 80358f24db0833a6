// ZorIZHandlerBG: the bottom screen: the background image and its waves in the level's colour.
#pragma once

#include "game/screens/ZorIZHandlerBase.h"

#include <memory>

class IxoAdditiveLayers;
class IxoQuadEntity;
class ZorIZWaveEntity;

// It stays at the bottom of the stack for the whole run and clears the frame to black; the other
// screens draw over it. Hidden until the splash screen has loaded the game.
class ZorIZHandlerBG : public ZorIZHandlerBase {
public:
    static constexpr int32_t kBackgroundImage = 1026;

    explicit ZorIZHandlerBG(const ZorIZScreenContext& context);
    ~ZorIZHandlerBG() override;

    void buildScene() override;
    void onActivate() override;

    void setBackgroundColour(float r, float g, float b);
    // Shows the background with its waves moving, or hides it.
    void showBackground(bool shown);

    IxoEntity*         root() const { return mRoot; }
    IxoQuadEntity*     background() const { return mBackground; }
    ZorIZWaveEntity*   wave() const { return mWave; }
    IxoAdditiveLayers* layers() const { return mLayers.get(); }

private:
    // Parts of the scene, which the view owns.
    IxoEntity*       mRoot       = nullptr;
    IxoQuadEntity*   mBackground = nullptr;
    ZorIZWaveEntity* mWave       = nullptr;
    // The image and the waves summed in one pass.
    std::unique_ptr<IxoAdditiveLayers> mLayers;
};
