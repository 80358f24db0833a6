// ZorIZHandlerMenuMusic: the main menu's music tab: the player's choice of the three tracks.
#pragma once

#include "game/screens/ZorIZHandlerMenu.h"

class IxoButtonEntity;

// A choice stops the music; the chosen track starts with the next game, or when the paused game
// it was chosen over is revealed.
class ZorIZHandlerMenuMusic : public ZorIZHandlerMenu {
public:
    static constexpr int32_t kFirstTrack = 3000; // 3000..3002: tracks 0..2
    static constexpr int32_t kTrackCount = 3;

    explicit ZorIZHandlerMenuMusic(const ZorIZScreenContext& context);

    bool command(int32_t id) override;
    void refresh() override;

    IxoButtonEntity* trackButton(int32_t track) const { return mButtons[track]; }

protected:
    void buildTab(IxoEntity* content) override;

private:
    IxoButtonEntity* mButtons[kTrackCount] = {};
};
