// The login, new-version and watch screens on the real application headless, pushed over the menu
// (a stand-in here), their service calls made by the platform's own calls and answer poll and
// answered by scripted links.
#include "engine/core/IxoByteOrder.h"
#include "engine/core/IxoKeys.h"
#include "engine/core/IxoMessageRing.h"
#include "engine/scene/IxoEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "game/profile/ZorIZProfile.h"
#include "game/screens/ZorIZHandlerLogin2.h"
#include "game/screens/ZorIZHandlerMenuViewGames.h"
#include "game/screens/ZorIZHandlerNewVersion.h"
#include "game/screens/ZorIZScreenNames.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameMode.h"
#include "game/session/ZorIZGameSession.h"
#include "online/IxoWIN32AsyncClient.h"
#include "platform/IxoWIN32App.h"
#include "platform/IxoWIN32ServiceCalls.h"
#include "tests/game/ZorIZScreenFixtures.h"
#include "tests/support/PloScriptedServiceLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lines       = std::vector<std::string>;
using ServiceCall = PloFakeOS::ServiceCall;

// The fake platform whose service calls go out through the platform's calls to scripted links.
class ServiceOS : public PloFakeOS {
public:
    ServiceOS()
        : script(std::make_shared<PloServiceScript>()), service([s = script] {
              return new IxoWIN32AsyncClient(std::make_unique<PloScriptedServiceLink>(s));
          })
    {
    }
    void IxoOSApp_vektServerCheckVersion(const char* key, const char* platform, const char* version,
                                         IxoOSVersionAnswer* answer) override
    {
        PloFakeOS::IxoOSApp_vektServerCheckVersion(key, platform, version, answer);
        service.vektServerCheckVersion(key, platform, version, answer);
    }
    void IxoOSApp_vektServerAuthenticate(const char* key, const char* user, const char* password,
                                         const char* version, IxoOSAuthAnswer* answer) override
    {
        PloFakeOS::IxoOSApp_vektServerAuthenticate(key, user, password, version, answer);
        service.vektServerAuthenticate(key, user, password, version, answer);
    }
    void IxoOSApp_vektServerUploadGame(const char* key, int32_t accountId, const GameRecord* record,
                                       int32_t* status) override
    {
        PloFakeOS::IxoOSApp_vektServerUploadGame(key, accountId, record, status);
        service.vektServerUploadGame(key, accountId, record, status);
    }
    void IxoOSApp_vektServerDownloadMyBestGame(const char* key, int32_t accountId, const char* mode,
                                               const char* period, IxoOSGameAnswer* answer) override
    {
        PloFakeOS::IxoOSApp_vektServerDownloadMyBestGame(key, accountId, mode, period, answer);
        service.vektServerDownloadMyBestGame(key, accountId, mode, period, answer);
    }
    void IxoOSApp_vektServerDownloadBestGame(const char* key, const char* mode, const char* period,
                                             IxoOSGameAnswer* answer) override
    {
        PloFakeOS::IxoOSApp_vektServerDownloadBestGame(key, mode, period, answer);
        service.vektServerDownloadBestGame(key, mode, period, answer);
    }

    std::shared_ptr<PloServiceScript> script;
    IxoWIN32ServiceCalls              service;
};

// Scripted answers.
SoapTextArray messages(const char* text)
{
    if (text == nullptr)
        return std::nullopt;
    return std::vector<SoapText>{soapTextFromLatin1(text)};
}
PloCallScript versionAnswer(const char* message, const char* url = "https://plomirvekt.example/get")
{
    PloCallScript call;
    call.version.messages = messages(message);
    if (url != nullptr)
        call.version.url = soapTextFromLatin1(url);
    return call;
}
PloCallScript accepted()
{
    PloCallScript call;
    call.auth.account                = AccountStruct{};
    call.auth.account->zivodadozi_id = 4711;
    return call;
}
PloCallScript refused(const char* message)
{
    PloCallScript call;
    call.auth.messages = messages(message);
    return call;
}
PloCallScript serviceError()
{
    PloCallScript call;
    call.result = -1;
    return call;
}
PloCallScript offline()
{
    PloCallScript call;
    call.probeStatus = -1;
    return call;
}
PloCallScript noGame()
{
    return PloCallScript{};
}

// A whole game of the mode as the service sends it: the built-in all-time game of the run folder.
struct ServiceGame {
    PloCallScript call;
    int32_t       score    = 0;
    int32_t       duration = 0;
};
ServiceGame serviceGame(int32_t mode)
{
    std::vector<uint8_t> file = runFolderBytes(ZorIZFactory::dataFileName(1008 + mode));
    ServiceGame          game;
    if (file.size() != size_t(ZorIZProfile::kBuiltInRecordBytes))
        return game;
    uint8_t* bytes = file.data() + 1;
    ZorIZProfile::scramble(bytes, int32_t(sizeof(GameRecord)));
    if ((file[0] == 1) != isBigEndian())
        ZorIZProfile::swapRecordByteOrder(bytes);
    auto record = std::make_unique<GameRecord>();
    std::memcpy(record.get(), bytes, sizeof(GameRecord));
    game.score    = record->score;
    game.duration = record->duration;
    KorPloReplay::encodeText(*record);
    const char* text        = reinterpret_cast<const char*>(record->replay);
    game.call.game.qvr      = soapTextFromLatin1(text, std::strlen(text));
    game.call.game.score    = record->score;
    game.call.game.level    = record->level;
    game.call.game.duration = record->duration;
    game.call.game.mode     = soapTextFromLatin1(zorizModeName(mode));
    game.call.game.username = soapTextFromLatin1("zorka");
    game.call.game.time     = soapTextFromLatin1("2026-12-01T10:00:00Z");
    return game;
}

std::string messageLine(const IxoMessage& message)
{
    static const char* const kNames[] = {"push", "pop", "swap", "reset", "drawing on", "drawing off", "quit"};
    std::string line = message.type >= 0 && message.type <= kIxoMsgQuit ? kNames[message.type] : "?";
    if (const char* name = reinterpret_cast<const char*>(message.b))
        line += std::string(" ") + name;
    return line;
}

// The rig's platform, made before the application.
struct OwnServiceOS {
    ServiceOS net;
};

class ZorIZOnlineScreensTest : public ::testing::Test, protected OwnServiceOS, public ScreensRigOn {
protected:
    ZorIZOnlineScreensTest() : ScreensRigOn(net) { addRunFolderFiles(net); }

    void SetUp() override
    {
        // Mode 1 has no built-in recorded games in this run: nothing to fall back on.
        for (int32_t id : {1005, 1009})
            os.file(ZorIZFactory::dataFileName(id)).bytes.clear();
        ASSERT_TRUE(loadToMenu());
        own    = app.ownProfile();
        holder = app.replayHolder();
        // The menu's own version check, once per run, answered before anything else is asked.
        ASSERT_TRUE(until([&] { return own->versionCheckStarted(); }));
        ASSERT_TRUE(settle());
        menuStack = stack();
    }
    void TearDown() override { app.shutdown(); }

    // One frame as the platform runs it: the application's update, then the answer poll.
    void frame()
    {
        app.update(kDt);
        net.service.PollServerCalls();
    }
    // Frames until the condition holds, giving the calls' threads time; false after 5 s.
    bool until(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Until every call has ended and its answer has been handed over.
    bool settle()
    {
        const bool ended = until([&] {
            ZorIZProfile* p = app.pendingProfile();
            return net.service.CallsInFlight() == 0 &&
                   (p == nullptr || (p->versionAnswer().status != 1 && p->loginAnswer().status != 1 &&
                                     p->downloadAnswer().status != 1));
        });
        frame();
        return ended;
    }

    // The screens on the stack, bottom first, by name.
    Lines stack()
    {
        Lines names;
        for (int32_t i = 0; i < app.stack().count(); ++i) {
            IxoHandler* handler = app.stack().at(i);
            std::string name    = handler == app.menu ? "menu" : "?";
            for (const char* screen : kZorIZScreenNames)
                if (app.findHandler(screen) == handler && handler != app.menu)
                    name = screen;
            names.push_back(name);
        }
        return names;
    }
    Lines stackWith(const char* top)
    {
        Lines names = menuStack;
        names.push_back(top);
        return names;
    }
    // Takes the messages the screens have posted and not yet handled; apply() handles them
    // (all but quit, which would end the program).
    Lines takePosted()
    {
        taken.clear();
        Lines lines;
        while (IxoMessage* message = app.ring()->popGetOutPtr()) {
            taken.push_back(*message);
            lines.push_back(messageLine(*message));
        }
        return lines;
    }
    void apply()
    {
        for (IxoMessage& message : taken)
            if (message.type != kIxoMsgQuit)
                app.handleMessage(&message, 0);
        taken.clear();
    }

    template <class T> T*   screen(const char* name) { return static_cast<T*>(app.findHandler(name)); }
    ZorIZHandlerLogin2*     login() { return screen<ZorIZHandlerLogin2>("ZorIZHandlerLogin2"); }
    ZorIZHandlerNewVersion* newVersion() { return screen<ZorIZHandlerNewVersion>("ZorIZHandlerNewVersion"); }
    ZorIZHandlerMenuViewGames* watch()
    {
        return screen<ZorIZHandlerMenuViewGames>("ZorIZHandlerMenuViewGames");
    }

    // Pushes a screen over the menu, as the menu does, and runs the frame that does it.
    void open(const char* name)
    {
        app.postScreenMessage(kIxoMsgPushHandler, name);
        frame();
    }
    // Whether a named entity of the top screen is drawn (it and every parent visible).
    bool shown(const char* name) const
    {
        auto* entity = dynamic_cast<IxoEntity*>(app.currentHandler()->findEntity(name));
        return entity != nullptr && entity->isVisibleInTree(true);
    }
    // Presses and releases the left button on the middle of a widget of the top screen.
    void click(const char* name)
    {
        auto* entity = dynamic_cast<IxoEntity*>(app.currentHandler()->findEntity(name));
        ASSERT_NE(entity, nullptr) << name;
        float rect[4];
        entity->anchorOffset(rect, true);
        for (IxoSceneNode* node = entity->mNode.mParent; node != nullptr; node = node->mParent) {
            float outer[4];
            node->mOwner->anchorOffset(outer, true);
            rect[0] += outer[0];
            rect[1] += outer[1];
        }
        const int32_t x = int32_t(rect[0] + rect[2] / 2), y = int32_t(rect[1] + rect[3] / 2);
        ASSERT_GT(rect[2], 0.0f) << name;
        app.mouseDown(0, x, y);
        app.mouseUp(0, x, y);
    }

    // The last download asked of the platform: its operation, mode and period.
    std::string lastDownload()
    {
        const std::vector<ServiceCall>& calls = os.serviceCalls();
        if (calls.empty() || calls.back().args.size() < 2)
            return "";
        const std::vector<std::string>& args = calls.back().args;
        return calls.back().operation + " " + args[args.size() - 2] + " " + args.back();
    }

    // The version check as the menu runs it, answered; then the login state the case needs.
    void versionCheck(const PloCallScript& answer)
    {
        net.script->push(answer);
        own->checkVersion(nullptr);
        ASSERT_TRUE(settle());
    }
    // Logged in through the service: each time as a new player, so no stored profile answers.
    void logIn()
    {
        net.script->push(accepted());
        own->userName().setText(("player" + std::to_string(++players)).c_str());
        own->password().setText("secret");
        own->login(nullptr);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(own->isLoggedIn());
    }
    // Logged out, with a name and password typed for the next login.
    void logOut(const char* name = "zorka")
    {
        own->logout();
        own->userName().setText(name);
        own->password().setText("secret");
    }

    ZorIZProfile*           own    = nullptr;
    ZorIZProfile*           holder = nullptr;
    Lines                   menuStack;
    std::vector<IxoMessage> taken;
    int                     players = 0;
};

constexpr const char* kStateFrames[] = {"kZorIZStateConnecting", "kZorIZStateSuccess", "kZorIZStateFailed"};

// Every outcome of a login: the frame shown and its message, and where OK leads.
TEST_F(ZorIZOnlineScreensTest, LoginShowsEachOutcomeAndOKLeadsOn)
{
    using S = ZorIZHandlerLogin2;
    struct Case {
        const char*   name;
        PloCallScript version;
        PloCallScript answer;
        S::State      state;
        const char*   message; // of the failed frame
        bool          loggedIn;
        Lines         afterOK; // for the forced upgrade: posted at once, without OK
        // A player whose profile is stored under the name and password: no call is made.
        const char* stored = nullptr;
    };
    const Case cases[] = {
        {"accepted", versionAnswer(nullptr), accepted(), S::kSuccess, nullptr, true, {"pop"}},
        {"stored", versionAnswer(nullptr), offline(), S::kSuccess, nullptr, true, {"pop"}, "accepted"},
        {"refused",
         versionAnswer(nullptr),
         refused("InvalidCredentials"),
         S::kFailed,
         ZorIZProfile::kInvalidCredentialsText,
         false,
         {"pop"}},
        {"refused with a text of the service's own",
         versionAnswer(nullptr),
         refused("ACCOUNT LOCKED."),
         S::kFailed,
         "ACCOUNT LOCKED.",
         false,
         {"pop"}},
        {"service error",
         versionAnswer(nullptr),
         serviceError(),
         S::kFailed,
         ZorIZProfile::kNoResponseText,
         false,
         {"pop"}},
        {"offline",
         versionAnswer(nullptr),
         offline(),
         S::kFailed,
         ZorIZProfile::kNoResponseText,
         false,
         {"pop"}},
        {"accepted, new version",
         versionAnswer("SuggestUpgrade"),
         accepted(),
         S::kSuccessNewVersion,
         nullptr,
         true,
         {"swap ZorIZHandlerNewVersion"}},
        {"accepted, upgrade forced",
         versionAnswer("ForceUpgrade"),
         accepted(),
         S::kSuccessNewVersion,
         nullptr,
         true,
         {"swap ZorIZHandlerNewVersion"}},
        {"offline, upgrade forced",
         versionAnswer("ForceUpgrade"),
         offline(),
         S::kForcedUpgrade,
         nullptr,
         false,
         {"swap ZorIZHandlerNewVersion"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        versionCheck(c.version);
        logOut(c.stored != nullptr ? c.stored : c.name);
        if (c.stored == nullptr)
            net.script->push(c.answer);
        const int32_t calls = os.count("IxoOSApp_vektServerAuthenticate");

        // "CONNECTING..." is drawn once before the login starts.
        open("ZorIZHandlerLogin2");
        ASSERT_EQ(stack(), stackWith("ZorIZHandlerLogin2"));
        EXPECT_EQ(login()->state(), S::kConnecting);
        EXPECT_TRUE(shown("connecting"));
        EXPECT_FALSE(shown("kZorIZStateSuccess"));
        EXPECT_FALSE(shown("kZorIZStateFailed"));
        EXPECT_EQ(os.count("IxoOSApp_vektServerAuthenticate"), calls);
        frame();
        EXPECT_EQ(os.count("IxoOSApp_vektServerAuthenticate"), calls + (c.stored != nullptr ? 0 : 1));
        if (c.stored != nullptr) {
            EXPECT_EQ(login()->state(), c.state);
        }

        ASSERT_TRUE(until([&] { return login()->state() != S::kConnecting; }));
        EXPECT_EQ(login()->state(), c.state);
        EXPECT_EQ(own->isLoggedIn(), c.loggedIn);
        if (c.state == S::kForcedUpgrade) {
            EXPECT_EQ(takePosted(), c.afterOK);
        } else {
            const int shownFrame = c.state == S::kFailed ? 2 : 1;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(shown(kStateFrames[k]), k == shownFrame) << kStateFrames[k];
            if (c.message != nullptr) {
                auto* box = static_cast<IxoStringEntity*>(login()->findEntity("failedMessage"));
                EXPECT_STREQ(box->text()->getText(), c.message);
                EXPECT_EQ(box->mLetterSpacing, -2.0f);
            }
            EXPECT_TRUE(takePosted().empty());
            click(c.state == S::kFailed ? "uiFailedOK" : "uiSuccessOK");
            EXPECT_EQ(takePosted(), c.afterOK);
        }
        apply();
        if (c.afterOK.front() == "pop") {
            EXPECT_EQ(stack(), menuStack);
        } else {
            // The new-version screen takes the login screen's place over the menu.
            EXPECT_EQ(stack(), stackWith("ZorIZHandlerNewVersion"));
            EXPECT_EQ(shown("download"), own->isForcedUpgrade());
            app.postScreenMessage(kIxoMsgPopHandler);
            frame();
        }
        ASSERT_EQ(stack(), menuStack);
    }
}

// A login whose screen was closed before the answer came changes the profile and nothing else,
// whatever the answer is.
TEST_F(ZorIZOnlineScreensTest, ALateLoginAnswerChangesOnlyTheProfile)
{
    struct Case {
        const char*   name;
        PloCallScript version;
        PloCallScript answer;
        bool          loggedIn;
        const char*   message;
    };
    const Case cases[] = {
        {"accepted", versionAnswer(nullptr), accepted(), true, ""},
        {"refused", versionAnswer(nullptr), refused("InvalidCredentials"), false,
         ZorIZProfile::kInvalidCredentialsText},
        {"service error", versionAnswer(nullptr), serviceError(), false, ZorIZProfile::kNoResponseText},
        {"offline", versionAnswer(nullptr), offline(), false, ZorIZProfile::kNoResponseText},
        {"accepted, new version", versionAnswer("SuggestUpgrade"), accepted(), true, ""},
        {"offline, upgrade forced", versionAnswer("ForceUpgrade"), offline(), false,
         ZorIZProfile::kNoResponseText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        versionCheck(c.version);
        logOut(c.name);
        PloCallScript answer = c.answer;
        answer.hang          = true;
        net.script->letGo    = false;
        net.script->push(answer);
        open("ZorIZHandlerLogin2");
        frame();
        ASSERT_EQ(net.service.CallsInFlight(), 1u);

        // Enter while connecting closes the screen.
        app.keyDown(kIxoKeyEnter);
        EXPECT_EQ(takePosted(), Lines{"pop"});
        apply();
        ASSERT_EQ(stack(), menuStack);

        net.script->letGo = true;
        ASSERT_TRUE(settle());
        EXPECT_EQ(own->isLoggedIn(), c.loggedIn);
        EXPECT_STREQ(own->serverMessage().getText(), c.message);
        for (int k = 0; k < 5; ++k) {
            EXPECT_TRUE(takePosted().empty());
            frame();
        }
        EXPECT_EQ(stack(), menuStack);
    }
}

// Later goes back, or ends the program when the upgrade is forced; download (its button, Enter or
// Escape) hands the service's address to the platform and ends the program.
TEST_F(ZorIZOnlineScreensTest, NewVersionLaterOrDownload)
{
    struct Case {
        const char* version;
        const char* action; // a button, or "enter" / "esc"
        Lines       posted;
        bool        opens;
    };
    const Case cases[] = {
        {"SuggestUpgrade", "uiLater", {"pop"}, false},    {"ForceUpgrade", "uiLater", {"quit"}, false},
        {"SuggestUpgrade", "uiDownload", {"quit"}, true}, {"ForceUpgrade", "uiDownload", {"quit"}, true},
        {"SuggestUpgrade", "enter", {"quit"}, true},      {"ForceUpgrade", "esc", {"quit"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.action);
        versionCheck(versionAnswer(c.version));
        os.clearCalls();
        open("ZorIZHandlerNewVersion");
        ASSERT_EQ(stack(), stackWith("ZorIZHandlerNewVersion"));
        EXPECT_TRUE(shown("newVersion"));
        EXPECT_EQ(shown("download"), std::string(c.version) == "ForceUpgrade");
        if (std::string(c.action) == "enter" || std::string(c.action) == "esc")
            app.keyDown(std::string(c.action) == "enter" ? kIxoKeyEnter : kIxoKeyEsc);
        else
            click(c.action);
        EXPECT_EQ(takePosted(), c.posted);
        EXPECT_EQ(os.count("IxoOSApp_shellOpen"), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(os.calls().back(), "IxoOSApp_shellOpen https://plomirvekt.example/get");
        }
        // Input is off until the program ends or the screen is gone.
        app.keyDown(kIxoKeyEnter);
        EXPECT_TRUE(takePosted().empty());
        app.postScreenMessage(kIxoMsgPopHandler);
        frame();
        ASSERT_EQ(stack(), menuStack);
    }
}

// The address comes from the service: it reaches the platform as it came, and the platform opens
// only a plain web address.
TEST_F(ZorIZOnlineScreensTest, TheDownloadAddressIsOpenedOnlyWhenItIsAPlainWebAddress)
{
    struct Case {
        const char* url;
        const char* received;
        bool        opened;
    };
    const Case cases[] = {
        {"https://plomirvekt.example/get", "https://plomirvekt.example/get", true},
        {"http://plomirvekt.example/get", "http://plomirvekt.example/get", true},
        {"javascript:alert(1)", "javascript:alert(1)", false},
        {"file:///etc/passwd", "file:///etc/passwd", false},
        {"--help=https://x/", "--help=https://x/", false},
        {"https://x/\nrm -rf", "https://x/\nrm -rf", false},
        {nullptr, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        versionCheck(versionAnswer("ForceUpgrade", c.url));
        os.clearCalls();
        open("ZorIZHandlerNewVersion");
        app.keyDown(kIxoKeyEnter);
        ASSERT_EQ(os.count("IxoOSApp_shellOpen"), 1);
        EXPECT_EQ(os.calls().back(), std::string("IxoOSApp_shellOpen ") + c.received);
        EXPECT_EQ(IxoWIN32App::IsSafeWebAddress(own->downloadAddress().getText()), c.opened);
        takePosted();
        app.postScreenMessage(kIxoMsgPopHandler);
        frame();
    }
}

// Every outcome of a watch request: the game screen watching the record, or the reason and OK.
TEST_F(ZorIZOnlineScreensTest, WatchPlaysADownloadOrTellsWhy)
{
    enum Outcome { kWatch, kNotPlayed, kNoGame, kError };
    struct Case {
        const char*   name;
        bool          loggedIn;
        int32_t       mode;
        const char*   button;
        PloCallScript answer;
        Outcome       outcome;
        const char*   call;
    };
    const Case cases[] = {
        {"personal best", true, 0, "uiPersonalButton", serviceGame(0).call, kWatch,
         "DownloadMyBestGame marathon alltime"},
        {"no personal best on the service", true, 3, "uiPersonalButton", noGame(), kNotPlayed,
         "DownloadMyBestGame master alltime"},
        {"personal best, offline", true, 3, "uiPersonalButton", offline(), kNotPlayed,
         "DownloadMyBestGame master alltime"},
        {"today", false, 0, "uiTodayButton", serviceGame(0).call, kWatch, "DownloadBestGame marathon today"},
        {"today offline: the built-in game", false, 2, "uiTodayButton", offline(), kWatch,
         "DownloadBestGame sprint today"},
        {"all time, none and nothing built in", false, 1, "uiAllTimeButton", noGame(), kNoGame,
         "DownloadBestGame challenge alltime"},
        {"all time offline, nothing built in", false, 1, "uiAllTimeButton", offline(), kError,
         "DownloadBestGame challenge alltime"},
        {"today: a game of another mode is not played", false, 1, "uiTodayButton", serviceGame(0).call,
         kError, "DownloadBestGame challenge today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loggedIn)
            logIn();
        else
            logOut();
        app.setSelectedMode(c.mode);
        open("ZorIZHandlerMenuViewGames");
        ASSERT_EQ(stack(), stackWith("ZorIZHandlerMenuViewGames"));
        EXPECT_TRUE(shown("message"));
        EXPECT_EQ(shown("uiPersonalButton"), c.loggedIn);
        EXPECT_EQ(shown("uiPersonalButtonGray"), !c.loggedIn);
        for (const char* name : {"connecting", "nogame", "noplayed", "error", "uiOKButton"})
            EXPECT_FALSE(shown(name)) << name;

        net.script->push(c.answer);
        click(c.button);
        EXPECT_TRUE(shown("connecting"));
        EXPECT_FALSE(shown("buttonsGroup"));
        EXPECT_FALSE(watch()->mKeyInputEnabled);
        EXPECT_EQ(watch()->personal(), std::string(c.button) == "uiPersonalButton");
        ASSERT_TRUE(settle());
        EXPECT_EQ(lastDownload(), c.call);

        if (c.outcome == kWatch) {
            EXPECT_EQ(takePosted(), (Lines{"drawing off", "pop", "swap ZorIZHandlerGame", "drawing on"}));
            apply();
            EXPECT_EQ(stack(), (Lines{"ZorIZHandlerBG", "ZorIZHandlerGame"}));
            EXPECT_TRUE(app.mDrawingOn);
            EXPECT_EQ(game->profile(), holder);
            ASSERT_NE(game->session(), nullptr);
            EXPECT_TRUE(game->replaying());
            EXPECT_EQ(game->session()->mode(), c.mode);
            backToMenu();
            game->setProfile(own);
        } else {
            EXPECT_TRUE(takePosted().empty());
            EXPECT_EQ(stack(), stackWith("ZorIZHandlerMenuViewGames"));
            EXPECT_FALSE(shown("connecting"));
            EXPECT_FALSE(shown("buttonsGroup"));
            EXPECT_EQ(shown("noplayed"), c.outcome == kNotPlayed);
            EXPECT_EQ(shown("nogame"), c.outcome == kNoGame);
            EXPECT_EQ(shown("error"), c.outcome == kError);
            EXPECT_TRUE(shown("uiOKButton"));
            click("uiOKButton");
            EXPECT_EQ(takePosted(), Lines{"pop"});
            apply();
        }
        ASSERT_EQ(stack(), menuStack);
    }
}

// A download answer that comes after the watch screen was closed fills the holder and the caches
// and changes no screen, whatever it is.
TEST_F(ZorIZOnlineScreensTest, ALateDownloadAnswerChangesOnlyTheHolder)
{
    struct Case {
        const char*   name;
        int32_t       mode;
        PloCallScript answer;
        bool          watched; // the holder has a record to show afterwards
        int32_t       failed;
    };
    const Case cases[] = {
        {"a game", 0, serviceGame(0).call, true, 0},           {"no game", 1, noGame(), false, 0},
        {"service error", 1, serviceError(), false, 1},        {"offline", 1, offline(), false, 1},
        {"offline: the built-in game", 2, offline(), true, 1},
    };
    logOut();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.setSelectedMode(c.mode);
        PloCallScript answer = c.answer;
        answer.hang          = true;
        net.script->letGo    = false;
        net.script->push(answer);
        open("ZorIZHandlerMenuViewGames");
        click("uiTodayButton");
        ASSERT_EQ(net.service.CallsInFlight(), 1u);
        // Closed while connecting, by whatever closes it.
        app.postScreenMessage(kIxoMsgPopHandler);
        frame();
        ASSERT_EQ(stack(), menuStack);

        net.script->letGo = true;
        ASSERT_TRUE(settle());
        EXPECT_EQ(holder->watchedRecord() != nullptr, c.watched);
        EXPECT_EQ(holder->downloadFailed(), c.failed);
        for (int k = 0; k < 5; ++k) {
            EXPECT_TRUE(takePosted().empty());
            frame();
        }
        EXPECT_EQ(stack(), menuStack);
    }
}

// The screen plays only a whole game of the mode asked for, whatever the holder points at.
TEST_F(ZorIZOnlineScreensTest, ARecordThatIsNotAGameOfTheModeIsNotPlayed)
{
    logOut();
    app.setSelectedMode(0);
    open("ZorIZHandlerMenuViewGames");
    net.script->push(noGame());
    click("uiTodayButton");
    ASSERT_TRUE(settle());
    ASSERT_EQ(takePosted().size(), 4u); // the built-in game of the mode
    apply();
    backToMenu();

    std::vector<uint8_t> record(holder->watchedRecord(), holder->watchedRecord() + KorPloReplay::kDataBytes);
    ASSERT_TRUE(ZorIZHandlerMenuViewGames::watchable(*holder, 0));
    EXPECT_FALSE(ZorIZHandlerMenuViewGames::watchable(*holder, 1));
    struct Case {
        const char* name;
        int         word;
        uint32_t    value;
    };
    const Case cases[] = {
        {"not a replay", KorPloReplay::kWordMagic, 8},
        {"another mode", KorPloReplay::kWordMode, 1},
        {"no mode", KorPloReplay::kWordMode, 7},
        {"a stream longer than the replay", KorPloReplay::kWordStreamLength, 200000},
    };
    open("ZorIZHandlerMenuViewGames");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = record;
        KorPloReplay::setWord(bad.data(), c.word, c.value);
        holder->setWatchedRecord(bad.data());
        watch()->command(kZorIZCommandDownloadAnswer);
        EXPECT_TRUE(takePosted().empty());
        EXPECT_TRUE(shown("uiOKButton"));
        EXPECT_EQ(stack(), stackWith("ZorIZHandlerMenuViewGames"));
    }
    // Escape, like Enter and OK, closes the screen.
    app.keyDown(kIxoKeyEsc);
    EXPECT_EQ(takePosted(), Lines{"pop"});
    holder->setWatchedRecord(record.data());
    watch()->command(ZorIZHandlerMenuViewGames::kDownloadFinished);
    EXPECT_EQ(takePosted().size(), 4u);
    holder->setWatchedRecord(nullptr);
}

// A downloaded game is played from its recorded input to its recorded score; the watcher's keys
// change nothing.
TEST_F(ZorIZOnlineScreensTest, ADownloadedGamePlaysToItsRecordedScore)
{
    const ServiceGame download = serviceGame(3);
    ASSERT_GT(download.score, 0);
    logOut();
    app.setSelectedMode(3);
    open("ZorIZHandlerMenuViewGames");
    net.script->push(download.call);
    click("uiAllTimeButton");
    ASSERT_TRUE(settle());
    takePosted();
    apply();
    ASSERT_EQ(game->profile(), holder);
    ASSERT_NE(game->session(), nullptr);
    EXPECT_STREQ(holder->displayName().getText(), "zorka");
    const int32_t drop = own->block().keys[kZorIZKeyHardDrop];
    for (int n = 0; n < 60000 && !game->session()->over(); ++n) {
        if (n % 50 == 0)
            app.keyDown(drop);
        app.update(kDt);
    }
    ASSERT_TRUE(game->session()->over());
    EXPECT_EQ(game->session()->stats().score, download.score);
    EXPECT_EQ(game->session()->match()->gameTimeMs(), download.duration);
}

} // namespace

// Through the real menu: its login button opens the login screen with what was typed, and the menu
// shows the player logged in after OK; its watch button opens the watch screen, whose game
// replaces the menu.
TEST_F(ZorIZOnlineScreensTest, TheMenuOpensLoginAndWatch)
{
    logOut("menuplayer");
    net.script->push(accepted());
    click("loginBtn");
    EXPECT_EQ(takePosted(), Lines{"push ZorIZHandlerLogin2"});
    apply();
    ASSERT_EQ(stack(), stackWith("ZorIZHandlerLogin2"));
    ASSERT_TRUE(until([&] { return login()->state() == ZorIZHandlerLogin2::kSuccess; }));
    app.keyDown(kIxoKeyEnter);
    EXPECT_EQ(takePosted(), Lines{"pop"});
    apply();
    ASSERT_EQ(stack(), menuStack);
    EXPECT_TRUE(own->isLoggedIn());
    EXPECT_TRUE(shown("authFrame"));
    EXPECT_FALSE(shown("unauthFrame"));

    app.setSelectedMode(0);
    click("uiWatch");
    EXPECT_EQ(takePosted(), Lines{"push ZorIZHandlerMenuViewGames"});
    apply();
    ASSERT_EQ(stack(), stackWith("ZorIZHandlerMenuViewGames"));
    EXPECT_TRUE(shown("uiPersonalButton"));
    net.script->push(serviceGame(0).call);
    click("uiPersonalButton");
    ASSERT_TRUE(settle());
    EXPECT_EQ(takePosted(), (Lines{"drawing off", "pop", "swap ZorIZHandlerGame", "drawing on"}));
    apply();
    EXPECT_EQ(stack(), (Lines{"ZorIZHandlerBG", "ZorIZHandlerGame"}));
    EXPECT_TRUE(game->replaying());
}

// A menu whose version check reports a new client opens the new-version screen over itself.
class ZorIZOnlineScreensNewClientTest : public ZorIZOnlineScreensTest {
protected:
    ZorIZOnlineScreensNewClientTest() { net.script->push(versionAnswer("SuggestUpgrade")); }
};

TEST_F(ZorIZOnlineScreensNewClientTest, TheMenusVersionAnswerOpensTheNewVersionScreen)
{
    EXPECT_TRUE(own->hasNewVersion());
    EXPECT_EQ(takePosted(), Lines{"push ZorIZHandlerNewVersion"});
    apply();
    ASSERT_EQ(stack(), stackWith("ZorIZHandlerNewVersion"));
    EXPECT_FALSE(shown("download"));
    click("uiLater");
    EXPECT_EQ(takePosted(), Lines{"pop"});
}
