// Fuzz target: a key timeline text ("<time ms> <byte>" per line, as qerun --keys and plobot --keys
// read and write it), parsed, walked and played on the demo rules.
#include "rules/harness/qeDemoRules.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/input/qeInputTimeline.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> kRules = qeDemoRules::ruleFile(qeDemoRules::paced());
    qeInputTimeline                   timeline;
    std::string                       error;
    if (!timeline.parse(std::string(reinterpret_cast<const char*>(data), size), error)) {
        require(!error.empty());
        return 0;
    }
    // A cursor passes every entry it peeks at.
    qeInputTimeline::Cursor cursor(timeline);
    qeInputTimeline::Entry  entry{};
    uint8_t                 held = 0;
    for (int k = 0; k < 10000 && cursor.peek(entry); ++k)
        require(cursor.advance(entry.timeMs, held));
    // The text round-trips, and plays a short match.
    qeInputTimeline again;
    require(again.parse(timeline.text(), error));
    require(again.text() == timeline.text());
    qeHeadlessMatch match;
    require(match.load(kRules.data(), kRules.size()));
    match.play(1, 0, timeline, 3000, nullptr, 0);
    return 0;
}
