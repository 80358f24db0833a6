// PloGLTest: the fixture of drawing tests, with a PNG of the frame of every failing test.
#include "PloGLTest.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Each test gets a context that SetUp checks and puts into its pixel frame, and whose picture
// TearDown saves when the test has failed. dumpFrame turns the running test's name into a file
// path and writes the image there. expectMatchesReference starts from such a file, because
// ImageMagick compares files and not memory. Its findings are ordinary gtest failures, so a
// mismatch also makes TearDown write the frame under the plain test name.
void PloGLTest::SetUp()
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    mGL.beginPixelFrame();
}

void PloGLTest::TearDown()
{
    // gtest runs TearDown even after the assertion in SetUp has failed, so a context that never
    // came up has to be skipped before its pixels are read.
    if (!mGL.ok())
        return;
    if (HasFailure() || std::getenv("PLO_GL_DUMP") != nullptr) {
        const std::string path = dumpFrame();
        if (HasFailure())
            std::printf("frame written to %s\n", path.c_str());
    }
}

std::string PloGLTest::dumpFrame(const std::string& suffix) const
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string                name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
    // Parameterised tests have slashes in their names, which would point into folders that do not
    // exist: Suite/0.Draws/1 becomes Suite_0.Draws_1.
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::error_code ignored;
    std::filesystem::create_directories("gl-frames", ignored);
    const std::string path = (std::filesystem::absolute("gl-frames") / (name + ".png")).string();
    mGL.writePNG(path);
    return path;
}

void PloGLTest::expectMatchesReference(const std::string& reference, const std::string& suffix,
                                       long maxPixels, double fuzzPercent) const
{
    const std::string frame = dumpFrame(suffix);
    std::error_code   error;
    if (std::getenv("PLO_GL_UPDATE_REFERENCES") != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(reference).parent_path(), error);
        std::filesystem::copy_file(frame, reference, std::filesystem::copy_options::overwrite_existing,
                                   error);
        EXPECT_FALSE(error) << "cannot write " << reference << ": " << error.message();
        return;
    }
    if (!std::filesystem::exists(reference)) {
        ADD_FAILURE() << "no reference image " << reference << " (frame in " << frame << ")";
        return;
    }
    // The paths are the build's and the source tree's own; they never hold a quote.
    const std::string diff = frame.substr(0, frame.size() - 4) + "-diff.png";
    char              fuzz[32];
    std::snprintf(fuzz, sizeof fuzz, "%g%%", fuzzPercent);
    // compare prints its pixel count on stderr, so stderr is merged into the stream that popen
    // reads.
    const std::string command = "compare -metric AE -fuzz " + std::string(fuzz) + " '" + reference + "' '" +
                                frame + "' '" + diff + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << command;
    std::string output;
    char        chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
        output += chunk;
    const int    status    = pclose(pipe);
    char*        end       = nullptr;
    const double differing = std::strtod(output.c_str(), &end);
    // The exit status is only reported, not tested, since compare also exits with a nonzero status
    // when the images merely differ. Output that does not start with a number, such as a shell's
    // message about a missing tool, leaves end at the start.
    ASSERT_NE(end, output.c_str()) << "compare failed (" << status << "): " << output;
    EXPECT_LE(differing, double(maxPixels))
        << frame << " differs from " << reference << " in " << differing << " pixels; difference in " << diff;
    // The limit itself still passes: with maxPixels 10, a count of 10 removes the difference image
    // and 11 keeps it.
    if (differing <= double(maxPixels))
        std::filesystem::remove(diff, error);
}
