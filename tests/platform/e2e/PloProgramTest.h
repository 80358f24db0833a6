// PloProgramTest: the fixture of the program's end-to-end tests: a display of the test's own,
// the run's options, and screens compared with the pictures kept in reference/.
#pragma once

#include "tests/support/PloPace.h"
#include "tests/support/PloProgramRun.h"
#include "tests/support/PloXvfbDisplay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// A part of the game area: x and y its lower left corner, as the game places things.
struct PloArea {
    int x = 0, y = 0, w = PloProgramRun::kWidth, h = PloProgramRun::kHeight;
};

// A channel may differ by this much before a pixel counts as different (6 %).
constexpr int kPloChannelTolerance = 15;

class PloProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDisplay.ok()) << "Xvfb did not start"; }

    // A run on the test's display, in its own folder or in the one given.
    PloProgramRun::Options options(const std::string& what, PloRunFolder* folder = nullptr) const
    {
        PloProgramRun::Options o;
        o.runFolder = runDir();
        o.lockName  = "PlomirVekt.e2e." + what + "." + std::to_string(getpid());
        o.display   = mDisplay.name();
        o.folder    = folder;
        return o;
    }

public:
    // The build's run folder: the program and its resources.
    static const char* runDir() { return PLO_RUN_DIR; }

protected:
    static std::string reference(const std::string& name)
    {
        return std::string(PLO_SOURCE_DIR) + "/tests/platform/e2e/reference/" + name + ".png";
    }

    // Waits until the area of the window shows the same area of the reference picture, with at
    // most maxPixels pixels different, within the limit at the machine's pace; answers whether it
    // did. With PLO_GL_UPDATE_REFERENCES set,
    // the picture taken after settleMs becomes the new reference instead.
    static bool waitForScreen(PloProgramRun& run, const std::string& name, long maxPixels,
                              std::chrono::milliseconds limit, PloArea area = PloArea(), int settleMs = 1500)
    {
        if (std::getenv("PLO_GL_UPDATE_REFERENCES") != nullptr) {
            PloPace::pause(std::chrono::milliseconds(settleMs));
            return run.writePicture(run.picture(name), reference(name));
        }
        const PloPicture expected = PloPicture::load(reference(name));
        EXPECT_FALSE(expected.empty()) << "no reference picture " << reference(name);
        if (expected.empty())
            return false;
        long       best  = -1;
        const auto start = std::chrono::steady_clock::now();
        run.waitForPicture(name, limit, [&](const PloPicture& picture) {
            const long differing =
                picture.differing(expected, area.x, area.y, area.w, area.h, kPloChannelTolerance);
            if (differing >= 0 && (best < 0 || differing < best))
                best = differing;
            return differing >= 0 && differing <= maxPixels;
        });
        EXPECT_LE(best, maxPixels)
            << "the screen never matched " << reference(name) << " (best " << best << " pixels differ) in "
            << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s; limit "
            << PloPace::describe(limit);
        return best >= 0 && best <= maxPixels;
    }

    // The menu's login area; the login screen's panel with its message.
    static constexpr PloArea kLoginArea  = {190, 383, 280, 90};
    static constexpr PloArea kLoginPanel = {30, 198, 430, 80};

    // Logs in from the menu (its name entry has the keys; the password entry takes them once
    // clicked), past the login screen's success; answers the menu as it then shows, which the
    // caller checks against the guest's picture of it.
    static PloPicture logIn(PloProgramRun& game, const std::string& name, const std::string& password,
                            const PloPicture& guest)
    {
        const auto spaced = [](const std::string& word) {
            std::string keys;
            for (char c : word)
                keys += std::string(keys.empty() ? "" : " ") + c;
            return keys;
        };
        game.key(spaced(name));
        game.click(365, 433);
        PloPace::pause(std::chrono::milliseconds(200));
        game.key(spaced(password));
        game.click(410, 397);
        PloPace::pause(std::chrono::milliseconds(200));
        game.movePointer(2, 2);
        if (!waitForScreen(game, "login-successful", 150, std::chrono::seconds(15), kLoginPanel))
            return PloPicture();
        game.click(396, 143);
        PloPace::pause(std::chrono::milliseconds(250));
        game.movePointer(2, 2);
        return game.waitForPicture("logged in", std::chrono::seconds(10), [&](const PloPicture& p) {
            return p.differing(guest, kLoginArea.x, kLoginArea.y, kLoginArea.w, kLoginArea.h) > 2000;
        });
    }

    PloXvfbDisplay mDisplay;
};
