// qvrmake: makes the two built-in recorded games of one mode from the champion bot's games.
//
//   qvrmake RULES MODE OUTDIR
//
// RULES is the mode's rule file as the build wrote it, MODE 0 marathon, 1 challenge, 2 sprint or
// 3 master. The bot plays the mode's candidate seeds in its champion style; the best game becomes
// the best of all time ("pv3M.qvr"), the second the best of today ("pv0M.qvr"), so the two are
// different games and the all-time one is the better. Won games come before lost ones, and a
// sprint must be won. Both must be worth watching (four-line clears, T-spins and combos; see
// KorPloRecordedGameMaker::worthWatching), and each is reported with its special clears. Every run
// makes the same bytes from the same rule file. Exit status: 0 done, 1 bad arguments, files or games.
#include "tools/qvrmake/KorPloRecordedGameMaker.h"

#include "game/profile/ZorIZProfile.h"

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

// Candidate seeds of each mode, seeds whose champion games on the current rules are won (the
// challenge's run its ten minutes) and worth watching; no seed serves two modes.
constexpr uint16_t kSeeds[kModes][kCandidates] = {
    {182, 126, 183},
    {222, 260, 224},
    {43, 31, 25},
    {305, 336, 319},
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
            std::fprintf(stderr, "qvrmake: %s seed %u: %s\n", ZorIZProfile::modeName(m),
                         unsigned(kSeeds[m][k]), error.c_str());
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
    if (!KorPloRecordedGameMaker::better(m, *games[0].record, *games[1].record))
        return usage("the two best games are as good as each other; choose other seeds");
    for (int k = 0; k < 2; ++k) {
        std::string why;
        if (!KorPloRecordedGameMaker::worthWatching(m, games[k], why)) {
            std::fprintf(stderr, "qvrmake: %s: %s: %s; choose other seeds\n", ZorIZProfile::modeName(m),
                         KorPloRecordedGameMaker::summary(games[k]).c_str(), why.c_str());
            return 1;
        }
    }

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
        std::printf("%s: %s %s by %s\n", path.c_str(), record.modeName,
                    KorPloRecordedGameMaker::summary(slot.game).c_str(), slot.player);
    }
    return 0;
}
