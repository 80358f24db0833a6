// qeReplayData: writing and checking the stored form.
#include "rules/harness/qeReplayData.h"

#include "rules/input/qeInputRecord.h"
#include "rules/match/qeRandomState.h"

#include <algorithm>

// Packs a replay into one flat buffer and unpacks it again: bytes() writes five header words and
// then the raw stream, and parse() tests that layout before reading it back. They go through
// setWord() and word(), which handle values byte by byte, so neither the host's byte order nor the
// buffer's alignment matters.
uint32_t qeReplayData::word(const uint8_t* data, int k)
{
    const uint8_t* p = data + 4 * k;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void qeReplayData::setWord(uint8_t* data, int k, uint32_t value)
{
    uint8_t* p = data + 4 * k;
    for (int b = 0; b < 4; ++b)
        p[b] = static_cast<uint8_t>(value >> (8 * b));
}

std::vector<uint8_t> qeReplayData::bytes() const
{
    const uint32_t       n = static_cast<uint32_t>(stream.size());
    std::vector<uint8_t> out(kHeaderBytes + n);
    setWord(out.data(), 0, kTag);
    setWord(out.data(), 1, static_cast<uint32_t>(kHeaderBytes) + n);
    setWord(out.data(), 2, mode);
    setWord(out.data(), 3, seed);
    setWord(out.data(), 4, n);
    std::copy(stream.begin(), stream.end(), out.begin() + kHeaderBytes);
    return out;
}

bool qeReplayData::parse(const uint8_t* data, size_t size)
{
    // The size is tested before any word is read, since word() has no bounds check of its own.
    if (!data || size < kHeaderBytes || word(data, 0) != kTag)
        return false;
    const uint32_t total = word(data, 1);
    const uint32_t n     = word(data, 4);
    // Each count is checked before it is used, the sum without overflow.
    if (n > qeInputRecord::kSessionCapacity || total != kHeaderBytes + n || size - kHeaderBytes < n)
        return false;
    // Fields change only after every test has passed, so refused data leaves the object as it was.
    mode = word(data, 2);
    seed = static_cast<uint16_t>(word(data, 3) & qeRandomState::kSeedMask);
    stream.assign(data + kHeaderBytes, data + kHeaderBytes + n);
    return true;
}
