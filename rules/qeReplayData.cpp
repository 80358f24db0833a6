// qeReplayData: writing and checking the stored form.
#include "rules/qeReplayData.h"

#include "rules/qeInputRecord.h"

namespace {

// Stores a replay as five little-endian 32-bit words followed by the input stream: tag, total
// size, mode, seed and stream length. bytes writes this form and parse accepts it only when the
// tag and both counts agree.
uint32_t readLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeLE32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

} // namespace

std::vector<uint8_t> qeReplayData::bytes() const
{
    std::vector<uint8_t> out;
    const uint32_t n = static_cast<uint32_t>(stream.size());
    writeLE32(out, cTag);
    writeLE32(out, static_cast<uint32_t>(cHeaderBytes) + n);
    writeLE32(out, mode);
    writeLE32(out, seed);
    writeLE32(out, n);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// The fields change only after every check has passed, so a refused input leaves the object as it
// was. Bytes after the stream are ignored. The size test comes first, which keeps size -
// cHeaderBytes from wrapping.
bool qeReplayData::parse(const uint8_t* data, size_t size)
{
    if (!data || size < cHeaderBytes || readLE32(data) != cTag)
        return false;
    const uint32_t total = readLE32(data + 4);
    const uint32_t n = readLE32(data + 16);
    // Each count is checked before it is used, the sum without overflow.
    if (n > qeInputRecord::cSessionCapacity || total != cHeaderBytes + n || size - cHeaderBytes < n)
        return false;
    mode = readLE32(data + 8);
    seed = static_cast<uint16_t>(readLE32(data + 12) & 0xFFFF);
    stream.assign(data + cHeaderBytes, data + cHeaderBytes + n);
    return true;
}
