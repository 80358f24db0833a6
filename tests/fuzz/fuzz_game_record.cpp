// Fuzz target: a record's replay field from outside, decoded, checked and encoded again.
#include "game/session/KorPloReplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input fills the field, as a downloaded or damaged text may; the rest is filler that
    // the first byte picks, so texts without a terminating zero are tried too.
    // Both records live across runs: two fresh 160 KB records a run cost more than the decoding.
    static const auto record  = std::make_unique<GameRecord>();
    static const auto decoded = std::make_unique<GameRecord>();
    std::memset(record.get(), size > 0 ? data[0] : 0, sizeof(GameRecord));
    std::memcpy(record->replay, data, std::min(size, sizeof record->replay));

    if (!KorPloReplay::decodeText(*record)) {
        // A refused text leaves a cleared field (compared whole: a byte-wise loop would be most of
        // the run's time under the coverage hooks).
        static const uint8_t kZeros[sizeof record->replay] = {};
        require(std::memcmp(record->replay, kZeros, sizeof kZeros) == 0);
        return 0;
    }
    for (int mode = 0; mode < KorPloReplay::kModeCount; ++mode)
        KorPloReplay::accepts(record->replay, sizeof record->replay, mode);

    // The decoded first L bytes survive a trip through the text form.
    const size_t length = KorPloReplay::usedLength(record->replay, sizeof record->replay);
    *decoded            = *record;
    require(KorPloReplay::encodeText(*record));
    require(KorPloReplay::decodeText(*record));
    require(std::memcmp(record->replay, decoded->replay, length) == 0);
    return 0;
}
