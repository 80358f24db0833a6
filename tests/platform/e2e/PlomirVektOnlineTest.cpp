// The program against the tests' own web service on 127.0.0.1: its online.cfg points it there
// and trusts the service's certificate through the tests' CA.
#include "game/ZorIZProfileConstants.h"
#include "tests/platform/e2e/PloProgramTest.h"
#include "tests/support/net/PloLoopbackService.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

using PlomirVektOnline = PloProgramTest;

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
    ASSERT_TRUE(waitForScreen(game, "menu-game", 150, 10s, {20, 20, 445, 28}));
    for (int waited = 0; waited < 10000 && service.serviceRequests().empty(); waited += 50)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(service.serviceRequests().size(), 1u) << game.errors();
    const std::string request = service.serviceRequests().front();
    EXPECT_EQ(request.rfind("POST /backend/api ", 0), 0u) << request;
    for (const char* part : {"CheckVersion", PloLoopbackService::kApiKey, ">win<", kZorIZClientVersion})
        EXPECT_NE(request.find(part), std::string::npos) << part << " in " << request;
    ASSERT_EQ(service.probeRequests().size(), 1u);
    EXPECT_EQ(service.probeRequests().front().rfind("GET / HTTP/1.1\r\n", 0), 0u);
    // Nothing newer: the menu stays.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(waitForScreen(game, "menu-game", 150, 5s, {20, 20, 445, 28}));
    game.closeWindow();
    EXPECT_EQ(game.waitExit(10s), 0) << game.errors();
}

} // namespace
