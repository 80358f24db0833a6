// The program against the tests' own web service on 127.0.0.1: its online.cfg points it there
// and trusts the service's certificate through the tests' CA.
#include "engine/core/GameRecord.h"
#include "game/profile/ZorIZProfileConstants.h"
#include "game/session/KorPloReplay.h"
#include "tests/platform/e2e/PloProgramTest.h"
#include "tests/support/net/PloLoopbackService.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;

using PlomirVektOnline = PloProgramTest;

namespace fs = std::filesystem;

// The menu's foot; the game-over panel's labels.
constexpr PloArea kMenuButtons    = {20, 20, 445, 28};
constexpr PloArea kGameOverLabels = {150, 148, 75, 150};

// The number in <NAME ...>N</NAME> of a request; -1 when there is none.
long field(const std::string& request, const std::string& name)
{
    const std::regex pattern("<" + name + "[^>]*>(-?[0-9]+)</" + name + ">");
    std::smatch      found;
    return std::regex_search(request, found, pattern) ? std::stol(found[1]) : -1;
}

// The text of <NAME ...>TEXT</NAME>, its XML escapes undone.
std::string text(const std::string& request, const std::string& name)
{
    const std::regex pattern("<" + name + "[^>]*>([^<]*)</" + name + ">");
    std::smatch      found;
    if (!std::regex_search(request, found, pattern))
        return "";
    std::string value = found[1];
    for (const auto& [escaped, plain] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
        for (size_t at = value.find(escaped); at != std::string::npos; at = value.find(escaped, at + 1))
            value.replace(at, escaped.size(), plain);
    return value;
}

// The game an upload carries, played again by the headless match runner from its recording:
// the runner's summary line.
std::string replayedByTheRunner(const std::string& upload, const std::string& folder)
{
    auto record = std::make_unique<GameRecord>();
    std::memset(record.get(), 0, sizeof(GameRecord));
    const std::string recording = text(upload, "qvr");
    if (recording.empty() || recording.size() >= sizeof(record->replay))
        return "no recording in the upload";
    std::memcpy(record->replay, recording.data(), recording.size());
    if (!KorPloReplay::decodeText(*record))
        return "the recording does not decode";
    const size_t      length = KorPloReplay::usedLength(record->replay, sizeof(record->replay));
    const std::string file   = folder + "/uploaded.rec";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(record->replay), long(length));
    return PloProgramRun::output(std::string(PLO_QERUN) + " " + PloProgramTest::runDir() +
                                 "/rsrc/QPF/QPF_m.gvr --limit 3600000 --replay " + file + " 2>&1");
}

// The version check the menu makes once a run: the probe over plain HTTP, then the SOAP call over
// HTTPS with the key, the platform and the version; a current version leaves the menu as it is.
TEST_F(PlomirVektOnline, TheMenuChecksTheVersionWithTheServiceOverHttps)
{
    PloLoopbackService service({PloLoopbackService::currentVersion(kZorIZClientVersion)});
    ASSERT_TRUE(service.ok());
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(service.writeSettings(folder.path()));

    PloProgramRun game(options("version", &folder));
    ASSERT_FALSE(game.waitForWindow(10s).empty()) << game.errors();
    ASSERT_TRUE(waitForScreen(game, "splash", 60, 30s, PloArea(), 6000));
    game.movePointer(242, 254);
    game.key("space");
    ASSERT_TRUE(waitForScreen(game, "menu-game", 150, 10s, kMenuButtons));
    PloProgramRun::waitUntil("the version check", 10s, [&] { return !service.serviceRequests().empty(); });
    ASSERT_EQ(service.serviceRequests().size(), 1u) << game.errors();
    const std::string request = service.serviceRequests().front();
    EXPECT_EQ(request.rfind("POST /backend/api ", 0), 0u) << request;
    for (const char* part : {"CheckVersion", PloLoopbackService::kApiKey, ">win<", kZorIZClientVersion})
        EXPECT_NE(request.find(part), std::string::npos) << part << " in " << request;
    ASSERT_EQ(service.probeRequests().size(), 1u);
    EXPECT_EQ(service.probeRequests().front().rfind("GET / HTTP/1.1\r\n", 0), 0u);
    // Nothing newer: the menu stays.
    PloPace::pause(500ms);
    EXPECT_TRUE(waitForScreen(game, "menu-game", 150, 5s, kMenuButtons));
    game.closeWindow();
    EXPECT_EQ(game.waitExit(10s), 0) << game.errors();
}

// A player logs in with the menu's entries, plays a marathon to its end, and the service
// receives the game, which the headless runner plays again from its recording to the score the
// upload names. The next start downloads that game as the player's best and watches it. With
// the service gone the next start still plays.
TEST_F(PlomirVektOnline, ALoggedInPlayersGameReachesTheServiceAndReplaysToItsScore)
{
    PloLoopbackService service({PloLoopbackService::currentVersion(kZorIZClientVersion),
                                PloLoopbackService::account(4711, "player"),
                                PloLoopbackService::gameSaved()});
    ASSERT_TRUE(service.ok());
    PloRunFolder folder(runDir());
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(service.writeSettings(folder.path()));
    {
        PloProgramRun game(options("login", &folder));
        ASSERT_FALSE(game.waitForWindow(10s).empty()) << game.errors();
        ASSERT_TRUE(waitForScreen(game, "splash", 60, 30s, PloArea(), 6000));
        game.movePointer(242, 254);
        game.key("space");
        ASSERT_TRUE(waitForScreen(game, "menu-game", 150, 10s, kMenuButtons));
        const PloPicture guest = game.picture("guest");

        const PloPicture in = logIn(game, "player", "secret", guest);
        ASSERT_GE(service.serviceRequests().size(), 2u);
        const std::string login = service.serviceRequests()[1];
        EXPECT_NE(login.find("Authenticate"), std::string::npos);
        EXPECT_NE(login.find(">player<"), std::string::npos) << login;
        EXPECT_GT(in.differing(guest, kLoginArea.x, kLoginArea.y, kLoginArea.w, kLoginArea.h), 2000)
            << "the login area shows the player";

        // A marathon dropped to the top.
        game.click(410, 34);
        PloPace::pause(4s);
        const PloPicture over = PloPicture::load(reference("game-over"));
        for (int n = 0;
             n < 80 && over.differing(game.picture("playing"), kGameOverLabels.x, kGameOverLabels.y,
                                      kGameOverLabels.w, kGameOverLabels.h) > 150;
             ++n)
            game.key("space");
        ASSERT_TRUE(waitForScreen(game, "game-over", 150, 10s, kGameOverLabels));
        PloProgramRun::waitUntil("the upload", 10s, [&] { return service.serviceRequests().size() >= 3; });
        ASSERT_EQ(service.serviceRequests().size(), 3u);
        game.key("Return");
        EXPECT_TRUE(waitForScreen(game, "menu-game", 150, 10s, kMenuButtons));
        game.closeWindow();
        EXPECT_EQ(game.waitExit(10s), 0) << game.errors();
    }
    const std::string upload = service.serviceRequests()[2];
    EXPECT_NE(upload.find("SaveGame"), std::string::npos);
    EXPECT_EQ(field(upload, "zivodadozi_id"), 4711) << upload.substr(0, 2000);
    EXPECT_EQ(text(upload, "mode"), "marathon");
    const long score = field(upload, "score");
    EXPECT_GT(score, 0);
    const std::string replayed = replayedByTheRunner(upload, folder.path());
    EXPECT_NE(replayed.find(" score " + std::to_string(score) + " "), std::string::npos) << replayed;

    // The next start is logged in from the stored profile; the player's best game, as the
    // service now has it, downloads and plays on the watch screen.
    service.stop();
    const size_t gameStart = upload.find("<lpm");
    const size_t gameEnd   = upload.find("</level>");
    ASSERT_TRUE(gameStart != std::string::npos && gameEnd != std::string::npos);
    const std::string best = upload.substr(gameStart, gameEnd + 8 - gameStart);
    {
        PloLoopbackService again(
            {PloLoopbackService::currentVersion(kZorIZClientVersion),
             PloLoopbackServer::answer(
                 200, PloLoopbackService::envelope("<n1:FindBestGameByZivodadoziIdResponse><return>" + best +
                                                   "</return></n1:FindBestGameByZivodadoziIdResponse>"))});
        ASSERT_TRUE(again.ok());
        ASSERT_TRUE(again.writeSettings(folder.path()));
        PloProgramRun game(options("best", &folder));
        ASSERT_FALSE(game.waitForWindow(10s).empty()) << game.errors();
        ASSERT_TRUE(waitForScreen(game, "splash", 60, 30s, PloArea(), 6000));
        game.key("space");
        ASSERT_TRUE(waitForScreen(game, "menu-game", 150, 10s, kMenuButtons));
        game.click(410, 65); // WATCH
        PloPace::pause(300ms);
        game.click(123, 193); // the player's best
        game.movePointer(2, 2);
        ASSERT_TRUE(waitForScreen(game, "game-marathon", 150, 15s, {372, 482, 96, 20}));
        ASSERT_EQ(again.serviceRequests().size(), 2u);
        EXPECT_NE(again.serviceRequests()[1].find("FindBestGameByZivodadoziId"), std::string::npos);
        EXPECT_EQ(field(again.serviceRequests()[1], "zivodadozi_id"), 4711);
        // After the count-down the recorded game plays by itself. The count-down runs on the
        // game's clock, which keeps to real time on any machine, and the recorded game is short:
        // this pause is not stretched.
        std::this_thread::sleep_for(3500ms);
        const PloPicture first = game.picture("watching");
        const PloPicture later = game.waitForPicture("watching on", 5s, [&](const PloPicture& p) {
            return p.differing(first, 130, 18, 225, 450) > 300;
        });
        EXPECT_GT(later.differing(first, 130, 18, 225, 450), 300) << "the downloaded game plays";
        game.closeWindow();
        EXPECT_EQ(game.waitExit(10s), 0) << game.errors();
        again.stop();
    }

    // The service is gone: the game starts, plays and ends as before.
    PloProgramRun game(options("offline", &folder));
    ASSERT_FALSE(game.waitForWindow(10s).empty()) << game.errors();
    ASSERT_TRUE(waitForScreen(game, "splash", 60, 30s, PloArea(), 6000));
    game.key("space");
    ASSERT_TRUE(waitForScreen(game, "menu-game", 150, 10s, kMenuButtons));
    game.click(410, 34);
    EXPECT_TRUE(waitForScreen(game, "game-marathon", 150, 10s, {372, 482, 96, 20}));
    game.closeWindow();
    EXPECT_EQ(game.waitExit(10s), 0) << game.errors();
}

} // namespace
