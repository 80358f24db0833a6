// Fuzz target: a rule file from the input, then a match on it: start, steps and input bytes.
// Input: seed (2 bytes), step count byte, then the rule-file bytes.
#include "rules/format/KorPloMemoryReader.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qePlayfield.h"
#include "rules/match/qeRuleSet.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kMaxQueue = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int            seed  = (data[0] << 8) | data[1];
    const int            steps = data[2];
    std::vector<uint8_t> file(data + 3, data + size);
    KorPloMemoryReader   reader(file.data(), static_cast<uint32_t>(file.size()));
    qeRuleSet            rules;
    // The session refuses broken rules, so only a rule set that loads is played.
    if (!rules.load(reader, nullptr))
        return 0;
    // Every match start copies a piece definition into each place of the queue: a queue of the
    // format's 65535 places costs seconds under the sanitizers and finds nothing a shorter one
    // does not.
    rules.mGameData.mQueueLength       = std::min<uint16_t>(rules.mGameData.mQueueLength, kMaxQueue);
    std::unique_ptr<qePlayfield> match = rules.createPlayfield();
    qePlayer                     player;
    for (int game = 0; game < 2; ++game) {
        match->startMatch(&player, nullptr, seed, false, game);
        for (int k = 0; k < steps && match->endState() == qePlayfield::kRunning; ++k) {
            player.setPolledInput(static_cast<uint8_t>(k * 37));
            match->step(16);
        }
    }
    return 0;
}
