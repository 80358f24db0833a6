// PloProgramTest: the fixture of the program's end-to-end tests: a display of the test's own,
// the run's options, and screens compared with the pictures kept in reference/.
#pragma once

#include "tests/support/PloProgramRun.h"
#include "tests/support/PloXvfbDisplay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

class PloProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mDisplay.ok()) << "Xvfb did not start"; }

    // A run on the test's display, in its own folder or in the one given.
    PloProgramRun::Options options(const std::string& what, PloRunFolder* folder = nullptr) const
    {
        PloProgramRun::Options o;
        o.runFolder = PLO_RUN_DIR;
        o.lockName  = "PlomirVekt.e2e." + what + "." + std::to_string(getpid());
        o.display   = mDisplay.name();
        o.folder    = folder;
        return o;
    }

    static std::string reference(const std::string& name)
    {
        return std::string(PLO_SOURCE_DIR) + "/tests/platform/e2e/reference/" + name + ".png";
    }

    // Waits until the window shows the reference picture within maxPixels pixels beyond the
    // fuzz; answers whether it did. With PLO_GL_UPDATE_REFERENCES set, the picture taken after
    // settleMs becomes the new reference instead.
    static bool waitForScreen(PloProgramRun& run, const std::string& name, long maxPixels,
                              std::chrono::milliseconds limit, int settleMs = 1500)
    {
        if (std::getenv("PLO_GL_UPDATE_REFERENCES") != nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
            return run.writePicture(run.picture(name), reference(name));
        }
        long       best  = -1;
        PloPicture shown = run.waitForPicture(name, limit, [&](const PloPicture& picture) {
            const long differing = PloProgramRun::differingFrom(reference(name), picture);
            if (differing >= 0 && (best < 0 || differing < best))
                best = differing;
            return differing >= 0 && differing <= maxPixels;
        });
        EXPECT_GE(best, 0) << "no picture could be compared with " << reference(name);
        EXPECT_LE(best, maxPixels) << "the screen never matched " << reference(name);
        return best >= 0 && best <= maxPixels;
    }

    PloXvfbDisplay mDisplay;
};
