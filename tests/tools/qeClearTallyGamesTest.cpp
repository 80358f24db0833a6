// The special clears of real games: the tally of the events agrees with the figures the rule
// files keep for the game-over screen, and the runner reads a built-in recorded game file
// itself and replays it to the result recorded in it.
#include "ModeRuleFiles.h"

#include "engine/core/IxoRecordScramble.h"
#include "rules/harness/qeClearTally.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/lang/qeScriptContext.h"
#include "rules/match/qePlayfield.h"
#include "tools/plobot/qePlacementBot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Also keeps the largest combo count the rules put in their own counter (d31) when a piece
// continues a combo.
class ComboWatch : public qeClearTally::Listener {
public:
    int  longest = 0;
    void onScriptEvent(const char* text, const qeScriptContext* context) override
    {
        // The base listener has to see each event as well: the test reads the inherited tally and
        // expects the replay's trace hash to match the bot's, so this override only adds to what
        // the base does.
        qeClearTally::Listener::onScriptEvent(text, context);
        // Text, context or playfield may be null, and such events are passed over. The counter is
        // read at the moment of the event and the maximum kept, so readings of 1, 2, 1 leave 2,
        // and a game without combos leaves 0.
        if (text && std::strcmp(text, "evt:spc:cmb") == 0 && context && context->playfield)
            longest = std::max(longest, int(context->playfield->getD(31)));
    }
};

// Returns what the command writes to standard output, or an empty string when the pipe cannot be
// opened. The exit status is dropped, so a failed command shows only through text that does not
// parse.
std::string run(const std::string& command)
{
    std::string out;
    FILE*       pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    ::pclose(pipe);
    return out;
}

} // namespace

TEST(qeClearTallyGames, AgreesWithTheFiguresTheRuleFilesKeep)
{
    for (const ModeRuleFile& mode : kModeRuleFiles) {
        SCOPED_TRACE(mode.name);
        qePlacementBot bot;
        ASSERT_TRUE(bot.load(modeRuleBytes(mode.file)));
        // The replay below must use this same seed and time limit, or its hash and counts would
        // belong to another game.
        const qePlacementBot::Result played = bot.play(3, 600000);
        // The bot loads the packed bytes as they are, while the match needs them unpacked first.
        std::vector<uint8_t>         plain  = qeHeadlessMatch::unpack(modeRuleBytes(mode.file));
        qeHeadlessMatch              match;
        ASSERT_TRUE(match.load(plain.data(), plain.size()));
        ComboWatch watch;
        match.setListener(&watch);
        const qeHeadlessMatch::Summary replayed = match.play(3, 0, played.keys, 600000);
        EXPECT_EQ(replayed.traceHash, played.traceHash) << "the listener hashes as the match's own";
        // The figures come from the playfield as the replay left it, so they must be read before
        // the match plays again.
        const qeClearTally::Figures figures = qeClearTally::figures(*match.match());
        const qeClearTally&         tally   = watch.tally;
        EXPECT_EQ(tally.fourLineClears(), figures.fourLineClears);
        EXPECT_EQ(tally.tSpins(), figures.tSpins);
        EXPECT_EQ(tally.combos(), figures.combos);
        EXPECT_EQ(tally.longestCombo(), watch.longest);
        EXPECT_EQ(tally.linesCleared(), replayed.lines);
        EXPECT_EQ(played.clears.text(0, 0), tally.text(0, 0)) << "the bot counts the same";
        EXPECT_GT(tally.combos(), 0) << "a game long enough to have combos";
    }
}

TEST(qeClearTallyGames, TheRunnerReplaysEachBuiltInGameFileToItsRecordedResult)
{
    const char* const rules[] = {"QPF_m.gvr", "QPF_c.gvr", "QPF_s.gvr", "QPF_ms.gvr"};
    // The mode number picks both the rule file and the last digit of the name: period 3 with mode
    // 2 replays pv32.qvr under QPF_s.gvr.
    for (int mode = 0; mode < 4; ++mode)
        for (const char* period : {"0", "3"}) {
            const std::string name = std::string("pv") + period + std::to_string(mode) + ".qvr";
            SCOPED_TRACE(name);
            const std::string    path = std::string(PLO_RUN_DIR) + "/rsrc/QVR/" + name;
            std::ifstream        in(path, std::ios::binary);
            // The extra parentheses keep this from being parsed as a function declaration.
            std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_TRUE(IxoRecordFile::open(file.data(), file.size()));
            GameRecord record;
            // Copying avoids reading a GameRecord through a pointer that may not be aligned for
            // it.
            std::memcpy(&record, file.data() + IxoRecordFile::kRecord, sizeof record);
            const std::string line       = run(std::string(PLO_QERUN) + " " + PLO_RUN_DIR + "/rsrc/QPF/" +
                                               rules[mode] + " --limit 3600000 --replay " + path);
            // The width of 15 in the scan leaves room for the terminating zero.
            char              result[16] = {};
            int               score = -1, lines = -1, level = -1, pieces = -1, time = -1;
            ASSERT_EQ(std::sscanf(line.c_str(), "%15s score %d lines %d level %d pieces %d time %d", result,
                                  &score, &lines, &level, &pieces, &time),
                      6)
                << line;
            EXPECT_EQ(score, record.score) << line;
            EXPECT_EQ(lines, record.lines) << line;
            EXPECT_EQ(level, record.level) << line;
            EXPECT_NE(line.find(" plomires "), std::string::npos) << line;
            if (mode == 2) {
                EXPECT_STREQ(result, "won");
            }
        }
}
