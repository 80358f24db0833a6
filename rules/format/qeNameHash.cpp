// nameHash: the hash by which rules name their objects.
#include "rules/format/qeNameHash.h"

#include <array>

namespace {

// Computes CRC-32 a byte at a time from a table built at compile time. Raw data and names go
// through the same byte step; names are also lower-cased and closed with a NUL.
constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> makeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // One round per bit of the index; a 1 shifted out at the low end folds the polynomial in.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

uint32_t crcByte(uint32_t crc, uint8_t byte)
{
    return kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

uint8_t lowerAscii(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') ? uint8_t(c - 'A' + 'a') : c;
}

} // namespace

uint32_t qeCrc32(const void* data, size_t size, uint32_t previous)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Undoes the final inversion of the previous result, so a chained call resumes its register;
    // the default 0 becomes all ones.
    uint32_t       crc   = ~previous;
    for (size_t i = 0; i < size; ++i)
        crc = crcByte(crc, bytes[i]);
    return ~crc;
}

uint32_t nameHash(const char* name, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = crcByte(crc, lowerAscii(uint8_t(name[i])));
    return ~crcByte(crc, 0);
}

uint32_t nameHash(const char* name)
{
    size_t length = 0;
    if (name != nullptr)
        while (name[length] != '\0')
            ++length;
    return nameHash(name, length);
}
