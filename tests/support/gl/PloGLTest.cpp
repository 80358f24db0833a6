// PloGLTest: the fixture of drawing tests, with a PNG of the frame of every failing test.
#include "PloGLTest.h"

#include <cstdlib>
#include <filesystem>

void PloGLTest::SetUp()
{
    ASSERT_TRUE(mGL.ok()) << mGL.error();
    mGL.beginPixelFrame();
}

void PloGLTest::TearDown()
{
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
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::error_code ignored;
    std::filesystem::create_directories("gl-frames", ignored);
    const std::string path = (std::filesystem::absolute("gl-frames") / (name + ".png")).string();
    mGL.writePNG(path);
    return path;
}
