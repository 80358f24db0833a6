// plobot: lets the placement bot play one match of a rule file and prints how it went.
//
//   plobot RULES [--seed N] [--limit MS] [--keys FILE] [--champion] [--time]
//
// RULES is a rule file, plain or packed (".gvr"). The summary line gives the result, score,
// lines, level, pieces and game time, then the special clears as the runner counts them; --keys writes the
// bot's input timeline ("<time ms> <byte>" per line), which the match runner replays to the same game; --time
// writes the compute time of the match and the peak memory of the process to standard error. Exit status: 0
// done, 1 bad arguments or files.
#include "tools/plobot/qePlacementBot.h"

#include "rules/match/qeRandomState.h"
#include "rules/match/qeRuleSet.h"
#include "tools/common/qeToolFile.h"
#include "tools/common/qeToolNumber.h"
#include "tools/common/qeToolTimer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kDefaultLimitMs = 3600000;

// A fault of the input or the output: one line.
int fail(const std::string& reason)
{
    std::fprintf(stderr, "plobot: %s\n", reason.c_str());
    return 1;
}

int usage(const char* message)
{
    std::fprintf(
        stderr,
        "plobot: %s\nusage: plobot RULES [--seed N] [--limit MS] [--keys FILE] [--champion] [--time]\n",
        message);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* rulesPath = nullptr;
    const char* keysPath  = nullptr;
    uint64_t    seed = 1, limit = kDefaultLimitMs;
    bool        timed = false, champion = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--seed" || arg == "--limit") && i + 1 < argc) {
            const uint64_t max  = arg == "--seed" ? qeRandomState::kSeedMask : 0xFFFFFFFF;
            const char*    text = argv[++i];
            if (!qeToolNumber::parse(text, 0, max, arg == "--seed" ? seed : limit))
                return fail(qeToolNumber::refusal(arg, text, 0, max));
        } else if (arg == "--time") {
            timed = true;
        } else if (arg == "--champion") {
            champion = true;
        } else if (arg == "--keys" && i + 1 < argc) {
            keysPath = argv[++i];
        } else if (!rulesPath && arg.size() > 0 && arg[0] != '-') {
            rulesPath = argv[i];
        } else {
            return usage(("unknown argument " + arg).c_str());
        }
    }
    if (!rulesPath)
        return usage("no rule file");
    std::vector<uint8_t> bytes;
    std::string          error;
    if (!qeToolFile::read(rulesPath, qeRuleSet::kMaxFileBytes, bytes, error))
        return fail(error);
    if (bytes.empty())
        return fail(std::string(rulesPath) + " is empty");
    qePlacementBot bot(champion ? qePlacementBot::Style::kChampion : qePlacementBot::Style::kPlacement);
    if (!bot.load(bytes))
        return fail(std::string(rulesPath) + ": not a rule file the rules engine loads");
    qeToolTimer timer;
    timer.start();
    qePlacementBot::Result r = bot.play(uint16_t(seed), uint32_t(limit));
    timer.stop();
    static const char* const kResults[] = {"running", "won", "lost"};
    std::printf("%s score %d lines %d level %d pieces %d time %d steps %d trace %016llx %s\n",
                kResults[r.result >= 0 && r.result <= 2 ? r.result : 0], r.score, r.lines, r.level, r.pieces,
                r.gameTimeMs, r.steps, static_cast<unsigned long long>(r.traceHash),
                r.clears.text(r.pieces, r.gameTimeMs).c_str());
    // The standard error itself may be a full disk: there is nowhere to say so, only the status.
    if (timed && !timer.report("plobot"))
        return 1;
    if (!qeToolFile::flushStandardOutput(error) ||
        (keysPath && !qeToolFile::write(keysPath, r.keys.text(), error)))
        return fail(error);
    return 0;
}
