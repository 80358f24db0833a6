// IxoBlankApp: the application the program runs until the game's own application exists.
#pragma once

#include "engine/core/IxoApp.h"

// One empty screen under the bottom screen's name, cleared to black every frame; the window's
// menu, F1, closing the window and the platform's shutdown all work as in the game.
class IxoBlankApp : public IxoApp {
public:
    IxoBlankApp();

    IxoFactory* createFactory(IxoResourceMgr* manager) override;
    void        registerHandlers() override;
    void        shutdown() override;
};
