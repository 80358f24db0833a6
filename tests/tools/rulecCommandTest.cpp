// The rulec command as the build runs it: a packed rule file out, or errors and no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "tools/rulec/qeRuleCompiler.h"

namespace {

// These tests start the built rulec program through the shell and look at its exit code, its error
// output and the files it leaves. The good case is compared with what qeRuleCompiler gives when
// called directly, so the command must add nothing of its own. Each test works in a temporary
// folder that the fixture makes before it and removes after it.
const std::string kFixtures = std::string(PLO_SOURCE_DIR) + "/tests/tools/fixtures";

// Reads bytes unchanged; a file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Result {
    int         exitCode = -1;
    std::string errors;
};

// The arguments reach the shell unquoted, so it splits them at blanks. The folder must exist, as
// stderr is collected there.
Result rulec(const std::string& arguments, const std::filesystem::path& folder)
{
    std::filesystem::path errors  = folder / "stderr.txt";
    std::string           command = std::string(PLO_RULEC) + " " + arguments + " 2>" + errors.string();
    int                   status  = std::system(command.c_str());
    Result                run;
    // system returns a wait status, not the exit code. The code can be taken out only after a
    // normal exit; otherwise -1 is kept.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors   = readFile(errors);
    return run;
}

class RulecCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run side by side out of each other's folder.
        mFolder = std::filesystem::temp_directory_path() / ("rulec-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void                  TearDown() override { std::filesystem::remove_all(mFolder); }
    std::filesystem::path mFolder;
};

TEST_F(RulecCommand, WritesThePackedFileAndThePlainOne)
{
    std::filesystem::path packed = mFolder / "QPF_m.gvr", plain = mFolder / "plain.qpf";
    Result run = rulec(kFixtures + "/records.rules " + packed.string() + " --qpf " + plain.string(), mFolder);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // A run without errors must also print no warnings.
    EXPECT_EQ(run.errors, "");
    qeDiagnostics          diagnostics;
    qeRuleCompiler::Output out;
    ASSERT_TRUE(qeRuleCompiler::compileFile(kFixtures + "/records.rules", out, diagnostics));
    std::vector<uint8_t> expected = qeRuleCompiler::pack(out.qpf);
    EXPECT_EQ(readFile(packed), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(readFile(plain), std::string(out.qpf.begin(), out.qpf.end()));
}

TEST_F(RulecCommand, ErrorsNameTheLineAndNothingIsWritten)
{
    std::filesystem::path source = mFolder / "bad.rules", packed = mFolder / "QPF_m.gvr";
    // The temporary stream closes at the end of this statement, so the command finds the file
    // complete.
    std::ofstream(source) << "# a bad source\nphase lock {\n  delay = lvel\n}\n";
    Result run = rulec(source.string() + " " + packed.string(), mFolder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find(source.string() + ":3: error: expression 'lvel': unknown name"),
              std::string::npos)
        << run.errors;
    EXPECT_FALSE(std::filesystem::exists(packed));
    // Wrong usage exits with 2, which tells it from a faulty source, which exits with 1.
    EXPECT_EQ(rulec("only-one-argument", mFolder).exitCode, 2);
}

} // namespace
