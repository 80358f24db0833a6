// The plobot command: a bot game's summary line and key timeline, which replays to that game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "ModeRuleFiles.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/input/qeInputTimeline.h"

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PlobotCommand, WritesAKeyTimelineThatReplaysToItsGame)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("plobot-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string           rules = std::string(PLO_RUN_DIR) + "/rsrc/QPF/QPF_s.gvr";
    const std::filesystem::path keys = folder / "keys.txt", out = folder / "out.txt";
    const std::string           command =
        std::string(PLO_PLOBOT) + " " + rules + " --seed 9 --keys " + keys.string() + " >" + out.string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string line = readFile(out);
    EXPECT_EQ(line.rfind("won score ", 0), 0u) << line;
    EXPECT_NE(line.find(" lines 40 "), std::string::npos) << line;

    qeInputTimeline timeline;
    std::string     error;
    ASSERT_TRUE(timeline.parse(readFile(keys), error)) << error;
    std::vector<uint8_t> plain = qeHeadlessMatch::unpack(modeRuleBytes("QPF_s.gvr"));
    qeHeadlessMatch      match;
    ASSERT_TRUE(match.load(plain.data(), plain.size()));
    qeHeadlessMatch::Summary replay = match.play(9, 0, timeline, 3600000);
    // The runner's line holds the bot's game up to its trace, and a state hash after it; the
    // bot's line goes on with the special clears.
    const size_t trace = line.find(" trace ");
    ASSERT_NE(trace, std::string::npos) << line;
    const std::string game = line.substr(0, trace + 7 + 16);
    EXPECT_EQ(replay.line().rfind(game, 0), 0u) << replay.line() << "\n" << line;
    EXPECT_NE(line.find(" plomires "), std::string::npos) << line;
    EXPECT_NE(line.find(" ppm "), std::string::npos) << line;

    // Arguments it cannot use end with status 1 and a usage text.
    const int bad = std::system((std::string(PLO_PLOBOT) + " --seed x 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(bad));
    EXPECT_EQ(WEXITSTATUS(bad), 1);
    std::filesystem::remove_all(folder);
}

} // namespace
