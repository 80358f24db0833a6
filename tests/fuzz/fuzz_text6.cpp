// Fuzz target: decoding any text, and encoding any bytes and decoding them back.
#include "engine/core/IxoTextCodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    // The input as a text, with a destination whose size the first byte picks.
    std::string          text(reinterpret_cast<const char*>(data), size);
    size_t               capacity = size > 0 ? data[0] : 0;
    std::vector<uint8_t> destination(capacity);
    const std::string    original = text;
    int                  count    = decodeText6(text.c_str(), destination.data(), destination.size());
    require(count == kText6Failure || (count >= 0 && static_cast<size_t>(count) <= capacity));
    require(text == original);

    // The input as bytes: the text is printable and decodes back to them.
    std::vector<char> encoded(encodeText6Length(size) + 1);
    require(encodeText6(data, static_cast<int>(size), encoded.data(), encoded.size()));
    require(std::strlen(encoded.data()) == encodeText6Length(size));
    require(std::strpbrk(encoded.data(), "\\\" ") == nullptr);
    std::vector<uint8_t> back(decodeText6Length(encodeText6Length(size)));
    int                  decoded = decodeText6(encoded.data(), back.data(), back.size());
    require(decoded == static_cast<int>(back.size()));
    require(size == 0 || std::memcmp(back.data(), data, size) == 0);
    for (size_t i = size; i < back.size(); ++i)
        require(back[i] == 0);
    return 0;
}
