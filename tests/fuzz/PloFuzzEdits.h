// PloFuzzEdits: a fuzz input read as a short list of field edits applied to a valid structure, so
// the fuzzer spends its runs on the values the readers look at instead of on megabytes of filler.
#pragma once

#include "engine/core/GameRecord.h"
#include "game/session/KorPloReplay.h"
#include "rules/harness/qeDemoRules.h"
#include "rules/harness/qeHeadlessMatch.h"
#include "rules/input/qeInputTimeline.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// One editable field: count elements of size bytes (1, 2 or 4), stride bytes apart.
struct PloFuzzField {
    size_t offset;
    size_t size;
    size_t count  = 1;
    size_t stride = 0;
};

// Each edit is 8 bytes: the field (a byte, taken modulo the table), the element (three bytes,
// taken modulo the count) and the value (four bytes, little-endian, cut to the field's size).
// A trailing part shorter than an edit is ignored. Calls apply(offset, value, size) for each edit.
template <typename Apply>
inline size_t ploForEachEdit(const uint8_t* data, size_t size, const PloFuzzField* fields, size_t fieldCount,
                             Apply apply)
{
    constexpr size_t kEditBytes = 8;
    size_t           applied    = 0;
    for (size_t at = 0; at + kEditBytes <= size; at += kEditBytes, ++applied) {
        const uint8_t*      e       = data + at;
        const PloFuzzField& f       = fields[e[0] % fieldCount];
        const size_t        element = (size_t(e[1]) | size_t(e[2]) << 8 | size_t(e[3]) << 16) % f.count;
        apply(f.offset + element * (f.stride != 0 ? f.stride : f.size), e + 4, f.size);
    }
    return applied;
}

// Applies the edits to target. Answers the number of edits applied.
inline size_t ploApplyEdits(const uint8_t* data, size_t size, const PloFuzzField* fields, size_t fieldCount,
                            uint8_t* target)
{
    return ploForEachEdit(
        data, size, fields, fieldCount,
        [target](size_t offset, const uint8_t* value, size_t n) { std::memcpy(target + offset, value, n); });
}

// Takes back the same edits from target: every byte they touched as it is in pristine, the
// structure target was a copy of. A run that edits a large structure in place then costs only
// its edits, not a copy of the whole.
inline void ploUndoEdits(const uint8_t* data, size_t size, const PloFuzzField* fields, size_t fieldCount,
                         uint8_t* target, const uint8_t* pristine)
{
    ploForEachEdit(data, size, fields, fieldCount,
                   [target, pristine](size_t offset, const uint8_t*, size_t n) {
                       std::memcpy(target + offset, pristine + offset, n);
                   });
}

// The fields of a game record at base: its numbers, its names and its replay header words and
// stream bytes (the stream as far as the three-byte element reaches).
inline void ploRecordFields(size_t base, std::vector<PloFuzzField>& fields)
{
    const size_t replay = base + offsetof(GameRecord, replay);
    fields.push_back({base + offsetof(GameRecord, level), 4});
    fields.push_back({base + offsetof(GameRecord, timeStamp), 4});
    fields.push_back({base + offsetof(GameRecord, lines), 4});
    fields.push_back({base + offsetof(GameRecord, ruleSetName), 1, GameRecord::kNameBytes});
    fields.push_back({replay, 4, size_t(KorPloReplay::kWordCount)});
    fields.push_back({replay + KorPloReplay::kHeaderBytes, 1, 1u << 16});
    fields.push_back({replay, 1, GameRecord::kReplayBytes});
    fields.push_back({base + offsetof(GameRecord, duration), 4});
    fields.push_back({base + offsetof(GameRecord, modeName), 1, GameRecord::kNameBytes});
    fields.push_back({base + offsetof(GameRecord, score), 4});
}

// The demo rules, played from the seed with random keys for a few seconds: replay data of the
// mode as a game session keeps it (header and stream), a whole, playable game record's field.
inline std::vector<uint8_t> ploDemoReplay(int mode, uint16_t seed)
{
    const std::vector<uint8_t> rules = qeDemoRules::ruleFile(qeDemoRules::paced());
    qeHeadlessMatch            match;
    std::vector<uint8_t>       data(KorPloReplay::kDataBytes, 0);
    if (!match.load(rules.data(), rules.size()))
        return data;
    const qeHeadlessMatch::Summary played =
        match.play(seed, 0, qeInputTimeline::random(seed, 8000), 8000,
                   data.data() + KorPloReplay::kHeaderBytes, KorPloReplay::kStreamBytes);
    const uint32_t n = uint32_t(played.recordBytes);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordMagic, KorPloReplay::kMagic);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordLength, uint32_t(KorPloReplay::kHeaderBytes) + n);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordMode, uint32_t(mode));
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordSeed, seed);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordStreamLength, n);
    return data;
}
