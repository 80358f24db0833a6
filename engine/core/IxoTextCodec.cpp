// IxoTextCodec: six-bit printable text for binary data (no backslash, double quote or blank).
#include "engine/core/IxoTextCodec.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr int kSixBitBase = 32; // six zero bits are the blank

// The three characters that must not appear in the text and the letters that stand for them.
constexpr char kBackslashStandIn = 'a';
constexpr char kQuoteStandIn     = 'b';
constexpr char kBlankStandIn     = 'c';

char encodeSixBits(unsigned bits)
{
    char c = static_cast<char>((bits & 63) + kSixBitBase);
    switch (c) {
    case '\\':
        return kBackslashStandIn;
    case '"':
        return kQuoteStandIn;
    case ' ':
        return kBlankStandIn;
    default:
        return c;
    }
}

// The six bits a character stands for, or -1 for a character outside the alphabet.
int decodeSixBits(char c)
{
    switch (c) {
    case kBackslashStandIn:
        return '\\' - kSixBitBase;
    case kQuoteStandIn:
        return '"' - kSixBitBase;
    case kBlankStandIn:
        return ' ' - kSixBitBase;
    case '\\':
    case '"':
        return -1;
    default:
        break;
    }
    int value = static_cast<unsigned char>(c) - kSixBitBase;
    return value > 0 && value < 64 ? value : -1;
}

} // namespace

void encodeText6(const void* source, int count, char* destination)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    char*          out   = destination;
    for (int i = 0; i < count; i += 3) {
        unsigned b0 = bytes[i];
        unsigned b1 = i + 1 < count ? bytes[i + 1] : 0;
        unsigned b2 = i + 2 < count ? bytes[i + 2] : 0;
        *out++      = encodeSixBits(b0 >> 2);
        *out++      = encodeSixBits((b0 << 4) | (b1 >> 4));
        *out++      = encodeSixBits((b1 << 2) | (b2 >> 6));
        *out++      = encodeSixBits(b2);
    }
    *out = '\0';
}

bool encodeText6(const void* source, int count, char* destination, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return false;
    size_t needed = encodeText6Length(count > 0 ? static_cast<size_t>(count) : 0) + 1;
    if (capacity < needed) {
        destination[0] = '\0';
        return false;
    }
    encodeText6(source, count, destination);
    return true;
}

int decodeText6(const char* text, void* destination, size_t capacity)
{
    if (text == nullptr)
        return kText6Failure;
    // Check the whole text first, so a refused text leaves the destination untouched.
    size_t length = std::strlen(text);
    if (length % 4 != 0)
        return kText6Failure;
    size_t count = decodeText6Length(length);
    if (count > capacity || count > static_cast<size_t>(std::numeric_limits<int>::max()))
        return kText6Failure;
    for (size_t i = 0; i < length; ++i) {
        if (decodeSixBits(text[i]) < 0)
            return kText6Failure;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < length; i += 4) {
        unsigned d0 = static_cast<unsigned>(decodeSixBits(text[i]));
        unsigned d1 = static_cast<unsigned>(decodeSixBits(text[i + 1]));
        unsigned d2 = static_cast<unsigned>(decodeSixBits(text[i + 2]));
        unsigned d3 = static_cast<unsigned>(decodeSixBits(text[i + 3]));
        *out++      = static_cast<uint8_t>((d0 << 2) | (d1 >> 4));
        *out++      = static_cast<uint8_t>((d1 << 4) | (d2 >> 2));
        *out++      = static_cast<uint8_t>((d2 << 6) | d3);
    }
    return static_cast<int>(count);
}
