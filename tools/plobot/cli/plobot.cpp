// plobot: lets the placement bot play one match of a rule file and prints how it went.
//
//   plobot RULES [--seed N] [--limit MS] [--keys FILE]
//
// RULES is a rule file, plain or packed (".gvr"). The summary line gives the result, score,
// lines, level, pieces and game time; --keys writes the bot's input timeline ("<time ms> <byte>"
// per line), which the match runner replays to the same game. Exit status: 0 done, 1 bad
// arguments or files.
#include "tools/plobot/qePlacementBot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kDefaultLimitMs = 3600000;
constexpr size_t kMaxRuleFile = 64u << 20;

int usage(const char* message) {
    std::fprintf(stderr, "plobot: %s\nusage: plobot RULES [--seed N] [--limit MS] [--keys FILE]\n", message);
    return 1;
}

bool number(const char* text, unsigned long max, unsigned long& out) {
    errno = 0;
    char* end = nullptr;
    out = std::strtoul(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && out <= max && text[0] != '-';
}

} // namespace

int main(int argc, char** argv) {
    const char* rulesPath = nullptr;
    const char* keysPath = nullptr;
    unsigned long seed = 1, limit = kDefaultLimitMs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            if (!number(argv[++i], 0xFFFF, seed))
                return usage("--seed takes 0 to 65535");
        } else if (arg == "--limit" && i + 1 < argc) {
            if (!number(argv[++i], 0xFFFFFFFFul, limit))
                return usage("--limit takes milliseconds");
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
    std::ifstream in(rulesPath, std::ios::binary);
    std::vector<uint8_t> bytes;
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > kMaxRuleFile)
        return usage("the rule file cannot be read");
    qePlacementBot bot;
    if (!bot.load(bytes))
        return usage("the rule file does not load");
    qePlacementBot::Result r = bot.play(uint16_t(seed), uint32_t(limit));
    static const char* const kResults[] = {"running", "won", "lost"};
    std::printf("%s score %d lines %d level %d pieces %d time %d steps %d trace %016llx\n",
                kResults[r.result >= 0 && r.result <= 2 ? r.result : 0], r.score, r.lines, r.level,
                r.pieces, r.gameTimeMs, r.steps, static_cast<unsigned long long>(r.traceHash));
    if (keysPath) {
        std::ofstream out(keysPath, std::ios::binary);
        out << r.keys.text();
        if (!out)
            return usage("the key timeline cannot be written");
    }
    return 0;
}
