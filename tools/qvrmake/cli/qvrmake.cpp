// qvrmake: makes the two built-in recorded games of one mode from the placement bot's games.
//
//   qvrmake RULES MODE OUTDIR
//
// RULES is the mode's rule file as the build wrote it, MODE 0 marathon, 1 challenge, 2 sprint or
// 3 master. The bot plays the mode's candidate seeds; the best game becomes the best of all time
// ("pv3M.qvr"), the second the best of today ("pv0M.qvr"), so the two are different games and
// the all-time one is never the worse. Won games come before lost ones, and a sprint must be won. Every run
// makes the same bytes from the same rule file. Exit status: 0 done, 1 bad arguments, files or games.
#include "tools/qvrmake/KorPloRecordedGameMaker.h"

#include "game/profile/ZorIZProfile.h"
#include "game/session/ZorIZGameMode.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using KorPloRecordedGameMaker::Game;

constexpr int    kModes       = 4;
constexpr int    kCandidates  = 3;
constexpr size_t kMaxRuleFile = 64u << 20;

// Candidate seeds of each mode, seeds the bot wins with on the current rules; no seed serves
// two modes.
constexpr uint16_t kSeeds[kModes][kCandidates] = {
    {58960, 10453, 3734},
    {1000, 40227, 3000},
    {7014, 4000, 50104},
    {41969, 28986, 2000},
};
constexpr int kWon    = 1;
constexpr int kSprint = 2;

// The players of the recorded games, today's and the all-time best of each mode. They are made up.
constexpr const char* kTodayPlayers[kModes]   = {"Vesna Korlid", "Tamsin Oberhale", "Ruxo Pellandri",
                                                 "Idra Venmark"};
constexpr const char* kAllTimePlayers[kModes] = {"Oskar Mirvaldt", "Lyse Amberthorn", "Cato Brennivar",
                                                 "Hedda Quillon"};

// Fixed days, so the files do not change from build to build: 2026-11-02 and 2026-03-14, noon UTC.
constexpr uint32_t kTodayStamp   = 1793620800u;
constexpr uint32_t kAllTimeStamp = 1773489600u;

int usage(const char* message)
{
    std::fprintf(stderr, "qvrmake: %s\nusage: qvrmake RULES MODE OUTDIR\n", message);
    return 1;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return usage("three arguments");
    const std::string mode = argv[2];
    if (mode.size() != 1 || mode[0] < '0' || mode[0] >= '0' + kModes)
        return usage("MODE is 0, 1, 2 or 3");
    const int            m = mode[0] - '0';
    std::ifstream        in(argv[1], std::ios::binary);
    std::vector<uint8_t> rules;
    if (in)
        rules.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (rules.empty() || rules.size() > kMaxRuleFile)
        return usage("the rule file cannot be read");

    std::vector<Game> games(kCandidates);
    for (int k = 0; k < kCandidates; ++k) {
        std::string error;
        if (!KorPloRecordedGameMaker::playGame(rules, m, kSeeds[m][k], 0, games[k], error)) {
            std::fprintf(stderr, "qvrmake: %s seed %u: %s\n", zorizModeName(m), unsigned(kSeeds[m][k]),
                         error.c_str());
            return 1;
        }
    }
    // Won games first: a lost sprint is no sprint time at all.
    std::stable_sort(games.begin(), games.end(), [m](const Game& a, const Game& b) {
        if ((a.result == kWon) != (b.result == kWon))
            return a.result == kWon;
        return KorPloRecordedGameMaker::better(m, *a.record, *b.record);
    });
    if (m == kSprint && games[1].result != kWon)
        return usage("fewer than two won sprints among the candidates; choose other seeds");

    struct Slot {
        const Game& game;
        const char* player;
        uint32_t    stamp;
        int         prefix;
    } slots[] = {{games[0], kAllTimePlayers[m], kAllTimeStamp, 3},
                 {games[1], kTodayPlayers[m], kTodayStamp, 0}};
    for (const Slot& slot : slots) {
        GameRecord& record     = *slot.game.record;
        record.timeStamp       = slot.stamp;
        const std::string path = std::string(argv[3]) + "/pv" + std::to_string(slot.prefix) + mode + ".qvr";
        if (!writeFile(path, KorPloRecordedGameMaker::fileBytes(record, slot.player, false)))
            return usage(("cannot write " + path).c_str());
        std::printf("%s: %s score %d lines %d level %d time %d by %s\n", path.c_str(), record.modeName,
                    record.score, record.lines, record.level, record.duration, slot.player);
    }
    return 0;
}
