// Screen fixtures: stand-ins for the screens that are not part of this build, and the game's
// application with them registered.
#pragma once

#include "engine/core/IxoHandler.h"
#include "game/ZorIZApp.h"
#include "game/ZorIZHandlerGame.h"
#include "game/ZorIZHandlerSplash.h"
#include "game/ZorIZProfile.h"
#include "tests/game/ZorIZFactoryFixtures.h"
#include "tests/support/PloFakeOS.h"

#include <string>

// Stands for a screen that is not part of this build: counts its activations.
class StandIn : public IxoHandler {
public:
    StandIn() : IxoHandler(false, true, 1) {}
    void onAppEvent(int32_t) override {}
    void update(float) override {}
    void buildScene() override {}
    void hook15() override {}
    void onActivate() override { ++activations; }
    void onExit() override {}
    void onCovered() override {}
    void onRevealed() override {}
    int  activations = 0;
};

class AppWithStandIns : public ZorIZApp {
public:
    void registerHandlers() override
    {
        ZorIZApp::registerHandlers();
        registerHandler(menu = new StandIn(), "ZorIZHandlerMenuGame");
    }
    StandIn* menu = nullptr;
};

// The fake platform (PloFakeOS or one made from it) with the run folder's files and the
// application on it, stepped in 16 ms frames.
template <class OS> class ScreensRigOn {
public:
    static constexpr float kDt = 0.016f;

    ScreensRigOn()
    {
        // A new run: its timers and built-in recorded games start as the program's do.
        ZorIZHandlerSplash::resetTimers();
        ZorIZProfile::resetBuiltInRecords();
        for (const std::string& name : factoryFileNames())
            os.addFile(name, runFolderBytes(name.c_str()));
    }

    // Starts the application, loads through the splash screen and changes to the menu with a
    // key; false when it does not get there.
    bool loadToMenu()
    {
        app.startInitialize();
        for (int n = 0; n < 1000; ++n) {
            auto* splash = static_cast<ZorIZHandlerSplash*>(app.findHandler("ZorIZHandlerSplash"));
            if (splash != nullptr && splash->loaded())
                break;
            app.update(kDt);
        }
        app.update(kDt);
        app.keyDown(30);
        frames(2);
        game = ZorIZHandlerGame::cInstance;
        return app.currentHandler() == app.menu && game != nullptr && game->mBuilt;
    }
    // Changes from the menu to the game screen with a profile in the selected mode, as the menu
    // does; answers after the frame that made the change.
    void startIn(int32_t mode, ZorIZProfile* profile = nullptr)
    {
        app.setSelectedMode(mode);
        game->setProfile(profile != nullptr ? profile : app.ownProfile());
        app.postScreenMessage(kIxoMsgSwapHandler, "ZorIZHandlerGame");
        app.update(kDt);
    }
    void backToMenu()
    {
        app.postScreenMessage(kIxoMsgSwapHandler, "ZorIZHandlerMenuGame");
        app.update(kDt);
    }
    void frames(int n)
    {
        for (int k = 0; k < n; ++k)
            app.update(kDt);
    }
    int count(const std::string& call) const { return os.count(call); }

    OS                os;
    AppWithStandIns   app;
    ZorIZHandlerGame* game = nullptr;
};

using ScreensRig = ScreensRigOn<PloFakeOS>;
