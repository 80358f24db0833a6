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
// makes the same bytes from the same rule file. The rule file must be the one the game plays the
// mode with (its name is the mode's rule-set name, "QPF_m.gvr" for marathon), since the record
// names it and the game replays it on that file. Both files are written or, on any failure,
// neither. Exit status: 0 done, 1 bad arguments, files or games.
#include "tools/qvrmake/KorPloRecordedGameMaker.h"

#include "game/profile/ZorIZProfile.h"
#include "game/session/ZorIZGameMode.h"
#include "rules/match/qeRuleSet.h"
#include "tools/common/qeToolFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using KorPloRecordedGameMaker::Game;

constexpr int kModes      = 4;
constexpr int kCandidates = 3;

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

int fail(const std::string& reason)
{
    std::fprintf(stderr, "qvrmake: %s\n", reason.c_str());
    return 1;
}

// The last part of a path.
const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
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
    std::vector<uint8_t> rules;
    std::string          error;
    if (!qeToolFile::read(argv[1], qeRuleSet::kMaxFileBytes, rules, error))
        return fail(error);
    if (rules.empty())
        return fail(std::string(argv[1]) + " is empty");
    const char* expected = zorizRuleSetName(m);
    if (std::strcmp(baseName(argv[1]), expected) != 0)
        return fail(std::string(argv[1]) + " is not the rule file of " + zorizModeName(m) + " (" + expected +
                    ")");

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
    if (!KorPloRecordedGameMaker::better(m, *games[0].record, *games[1].record))
        return fail("the two best games are as good as each other; choose other seeds");
    for (int k = 0; k < 2; ++k) {
        std::string why;
        if (!KorPloRecordedGameMaker::worthWatching(m, games[k], why)) {
            std::fprintf(stderr, "qvrmake: %s: %s: %s; choose other seeds\n", zorizModeName(m),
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
    std::vector<std::string>          paths;
    std::vector<std::vector<uint8_t>> files;
    std::vector<qeToolFile::Output>   outputs;
    for (const Slot& slot : slots) {
        slot.game.record->timeStamp = slot.stamp;
        paths.push_back(std::string(argv[3]) + "/pv" + std::to_string(slot.prefix) + mode + ".qvr");
        files.push_back(KorPloRecordedGameMaker::fileBytes(*slot.game.record, slot.player, false));
    }
    for (size_t k = 0; k < files.size(); ++k)
        outputs.push_back({paths[k], files[k].data(), files[k].size()});
    if (!qeToolFile::write(outputs, error))
        return fail(error);
    for (size_t k = 0; k < files.size(); ++k) {
        const GameRecord& record = *slots[k].game.record;
        std::printf("%s: %s %s by %s\n", paths[k].c_str(), record.modeName,
                    KorPloRecordedGameMaker::summary(slots[k].game).c_str(), slots[k].player);
    }
    if (!qeToolFile::flushStandardOutput(error))
        return fail(error);
    return 0;
}
