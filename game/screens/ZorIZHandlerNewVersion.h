// ZorIZHandlerNewVersion: tells the player that a newer client exists and offers to download it.
#pragma once

#include "game/screens/ZorIZHandlerBase.h"

#include <cstdint>

// Pushed by the main menu after a version answer that reports a new client, or swapped in by the
// login screen. Downloading opens the address of the version answer and ends the program; so does
// "later" when the upgrade is forced. The platform opens only plain web addresses.
class ZorIZHandlerNewVersion : public ZorIZHandlerBase {
public:
    enum Command : int32_t {
        kLater    = 1000,
        kDownload = 1001,
    };

    explicit ZorIZHandlerNewVersion(const ZorIZScreenContext& context);

    void buildScene() override;
    void onActivate() override;
    void onRevealed() override;
    void keyDown(int32_t key) override;
    bool command(int32_t id) override;

private:
    bool forcedUpgrade() const;
};
