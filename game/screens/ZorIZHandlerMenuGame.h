// ZorIZHandlerMenuGame: the main menu's game-mode tab: marathon, challenge, sprint and master.
#pragma once

#include "game/screens/ZorIZHandlerMenu.h"

class IxoButtonEntity;
class IxoStringEntity;

// The selected mode is the application's; its button is marked and its label and description
// are drawn in full, the others dimmed.
class ZorIZHandlerMenuGame : public ZorIZHandlerMenu {
public:
    static constexpr int32_t kFirstMode = 2000; // 2000..2003: modes 0..3
    static constexpr int32_t kModeCount = 4;
    static constexpr float   kDimmed    = 0.6f;

    explicit ZorIZHandlerMenuGame(const ZorIZScreenContext& context);

    bool command(int32_t id) override;
    void refresh() override;

    IxoButtonEntity* modeButton(int32_t mode) const { return mButtons[mode]; }
    IxoStringEntity* modeLabel(int32_t mode) const { return mLabels[mode]; }
    IxoStringEntity* modeDescription(int32_t mode) const { return mDescriptions[mode]; }

protected:
    void buildTab(IxoEntity* content) override;

private:
    IxoButtonEntity* mButtons[kModeCount]      = {};
    IxoStringEntity* mLabels[kModeCount]       = {};
    IxoStringEntity* mDescriptions[kModeCount] = {};
};
