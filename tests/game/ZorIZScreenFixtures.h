// Screen fixtures: the game's application headless on the fake platform, with stand-ins for the
// online screens when they are not part of the build.
#pragma once

#include "engine/core/IxoHandler.h"
#include "game/app/ZorIZApp.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerGame.h"
#include "game/screens/ZorIZHandlerMenu.h"
#include "game/screens/ZorIZHandlerSplash.h"
#include "game/session/ZorIZGameSession.h"
#include "tests/game/ZorIZFactoryFixtures.h"
#include "tests/support/PloFakeOS.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    static constexpr const char* kOnlineScreens[3] = {"ZorIZHandlerLogin2", "ZorIZHandlerNewVersion",
                                                      "ZorIZHandlerMenuViewGames"};
    void                         registerHandlers() override
    {
        ZorIZApp::registerHandlers();
        for (const char* name : kOnlineScreens) {
            if (findHandler(name) == nullptr)
                registerHandler(std::make_unique<StandIn>(), name);
        }
        menu = findHandler("ZorIZHandlerMenuGame");
    }
    // The game-mode tab of the main menu.
    IxoHandler* menu = nullptr;
};

// The application on a fake platform that holds the run folder's files, stepped in 16 ms
// frames. The platform may outlive it, as a second run's does.
class ScreensRigOn {
public:
    static constexpr float kDt = 0.016f;

    // A screen message waiting in the application's ring.
    struct Posted {
        int32_t     type;
        std::string screen; // "" for none
        bool        operator==(const Posted&) const = default;
    };

    explicit ScreensRigOn(PloFakeOS& fake) : os(fake)
    {
        // A new run: its timers and built-in recorded games start as the program's do.
        ZorIZHandlerSplash::resetTimers();
        ZorIZHandlerMenu::resetVersionCheckTimer();
        ZorIZProfile::resetBuiltInRecords();
    }

    // Starts the application, loads through the splash screen and changes to the menu with a
    // key; false when it does not get there.
    // eachFrame, when given, is called after each of the splash screen's frames with its number.
    bool loadToMenu(const std::function<void(int)>& eachFrame = {})
    {
        app.startInitialize();
        for (int n = 0; n < 1000; ++n) {
            auto* splash = static_cast<ZorIZHandlerSplash*>(app.findHandler("ZorIZHandlerSplash"));
            if (splash != nullptr && splash->loaded())
                break;
            app.update(kDt);
            if (eachFrame)
                eachFrame(n);
        }
        app.update(kDt);
        app.keyDown(30);
        frames(2);
        game = app.gameScreen();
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
    // Hard drops through the profile's key until the game in play ends; false when it does not.
    bool dropToTheEnd()
    {
        const int32_t hard = app.ownProfile()->block().keys[kZorIZKeyHardDrop];
        for (int n = 0; n < 3000 && !game->session()->over(); ++n) {
            app.keyDown(hard);
            frames(2);
            app.keyUp(hard);
            frames(2);
        }
        return game->session()->over();
    }
    int uploads() const { return count("IxoOSApp_vektServerUploadGame"); }
    int count(const std::string& call) const { return os.count(call); }

    // The messages waiting in the ring, oldest first; they stay waiting.
    std::vector<Posted> posted()
    {
        std::vector<IxoMessage> waiting;
        while (IxoMessage* message = app.ring()->popGetOutPtr())
            waiting.push_back(*message);
        std::vector<Posted> answer;
        for (const IxoMessage& message : waiting) {
            const char* name = reinterpret_cast<const char*>(message.b);
            answer.push_back({message.type, name != nullptr ? name : ""});
            app.postMessage(message.type, message.a, message.b);
        }
        return answer;
    }
    // Logs the player in as the service would answer.
    void logIn(const char* name = "Mira", const char* password = "secret7")
    {
        ZorIZProfile* own = app.ownProfile();
        own->userName().setText(name);
        own->password().setText(password);
        own->login(nullptr);
        IxoOSAuthAnswer* answer = os.serviceCalls().back().auth;
        answer->accountId       = 4711;
        answer->status          = kIxoOSAnswerSuccess;
        own->onServerAnswer(kZorIZRequestLogin);
    }

    PloFakeOS&        os;
    AppWithStandIns   app;
    ZorIZHandlerGame* game = nullptr;
};

// Adds the run folder's files to a platform.
inline void addRunFolderFiles(PloFakeOS& os)
{
    for (const std::string& name : factoryFileNames())
        os.addFile(name, runFolderBytes(name.c_str()));
}

// The platform of the rig's own, made before the application.
struct OwnFakeOS {
    PloFakeOS fakeOS;
};

// The application on a platform of its own.
class ScreensRig : private OwnFakeOS, public ScreensRigOn {
public:
    ScreensRig() : ScreensRigOn(fakeOS) { addRunFolderFiles(fakeOS); }
};
