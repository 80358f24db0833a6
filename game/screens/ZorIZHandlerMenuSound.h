// ZorIZHandlerMenuSound: the main menu's sound tab: the music and effects volumes in steps 0..9.
#pragma once

#include "game/screens/ZorIZHandlerMenu.h"

// Each volume is a slider of a minus button, a bar with a dot at the step and a plus button.
// An effects step plays the button sound at the new volume; a music step plays the volume
// preview on the music channel, in place of whatever played there.
class ZorIZHandlerMenuSound : public ZorIZHandlerMenu {
public:
    enum Command : int32_t {
        kEffectsDown = 4000,
        kEffectsUp   = 4001,
        kMusicDown   = 4002,
        kMusicUp     = 4003,
        kDefaults    = 4004,
    };
    static constexpr int32_t kPreviewMusic = 3;
    // The dot's left edge at step 0, and the width of a step.
    static constexpr float kDotX    = 139.0f;
    static constexpr float kDotStep = 12.0f;

    explicit ZorIZHandlerMenuSound(const ZorIZScreenContext& context);

    bool command(int32_t id) override;
    void refresh() override;
    void placeDots();

    IxoEntity* musicDot() const { return mMusicDot; }
    IxoEntity* effectsDot() const { return mEffectsDot; }

protected:
    void buildTab(IxoEntity* content) override;

private:
    IxoEntity* buildSlider(IxoEntity* content, int32_t slider);

    IxoEntity* mMusicDot   = nullptr;
    IxoEntity* mEffectsDot = nullptr;
};
