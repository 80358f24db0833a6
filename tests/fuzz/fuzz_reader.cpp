// Fuzz target: every read of the memory reader, in an order the input chooses.
// Input: one count byte k, then k operation bytes, then the block the reader walks.
#include "rules/format/KorPloMemoryReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    if (size < 1)
        return 0;
    size_t opCount = data[0];
    if (opCount > size - 1)
        opCount = size - 1;
    const uint8_t* ops = data + 1;
    // An exactly sized copy, so any read past the block's end is caught.
    std::vector<uint8_t> block(data + 1 + opCount, data + size);
    KorPloMemoryReader   reader(block.data(), static_cast<uint32_t>(block.size()));
    KorPloInputStream&   stream = reader;
    const uint32_t       length = static_cast<uint32_t>(block.size());
    char                 text[260];

    for (size_t i = 0; i < opCount; ++i) {
        uint32_t before   = reader.position();
        uint32_t left     = before < length ? length - before : 0;
        uint32_t argument = ops[i] >> 5; // 0..7
        // A numeric read of this width takes its bytes when they are all there, else none.
        auto stepped = [&](uint32_t width) {
            return reader.position() == (left >= width ? before + width : before);
        };
        // The value a read of this width must give: the bytes big-endian, or 0 when they are not there.
        auto expected = [&](uint32_t width) {
            uint32_t value = 0;
            for (uint32_t k = 0; left >= width && k < width; ++k)
                value = (value << 8) | block[before + k];
            return value;
        };
        // A string read consumes its length prefix when the prefix is all there.
        auto afterPrefix = [&](uint32_t width) { return left >= width ? before + width : before; };
        switch (ops[i] % 18) {
        case 0:
            stream.readS8();
            require(stepped(1));
            break;
        case 1:
            require(stream.readU8() == expected(1));
            require(stepped(1));
            break;
        case 2:
            stream.readS16();
            require(stepped(2));
            break;
        case 3:
            require(stream.readU16() == expected(2));
            require(stepped(2));
            break;
        case 4:
            stream.readS32();
            require(stepped(4));
            break;
        case 5:
            require(stream.readU32() == expected(4));
            require(stepped(4));
            break;
        case 6:
            stream.readFloat();
            require(stepped(4));
            break;
        case 7:
            stream.readBool();
            break;
        case 8: {
            uint8_t bytes[8];
            bool    done = stream.readBytes(bytes, argument);
            require(done == (left >= argument));
            require(reader.position() == (done ? before + argument : before));
            break;
        }
        case 9:
        case 10: {
            // Small and full capacities, the latter as the rule loaders use it.
            uint32_t capacity = ops[i] % 18 == 9 ? argument : 255;
            uint32_t stored   = left >= 1 ? block[before] : 0;
            std::memset(text, '#', sizeof text);
            if (stream.readString8(text, capacity)) {
                require(std::strlen(text) <= capacity);
                require(reader.position() == afterPrefix(1) + stored);
            } else {
                require(reader.position() == afterPrefix(1));
            }
            require(text[capacity + 1] == '#');
            break;
        }
        case 11: {
            uint32_t                stored = left >= 1 ? block[before] : 0;
            std::unique_ptr<char[]> s      = stream.readString8Alloc();
            if (s != nullptr) {
                require(stored > 0 && std::strlen(s.get()) <= stored);
                require(reader.position() == before + 1 + stored);
            } else {
                require(reader.position() == afterPrefix(1));
            }
            break;
        }
        case 12: {
            uint32_t stored = left >= 2 ? (uint32_t(block[before]) << 8) | block[before + 1] : 0;
            std::memset(text, '#', sizeof text);
            if (stream.readString16(text, argument))
                require(std::strlen(text) <= argument && reader.position() == afterPrefix(2) + stored);
            else
                require(reader.position() == afterPrefix(2));
            require(text[argument + 1] == '#');
            break;
        }
        case 13:
            stream.readString16Alloc();
            break;
        case 14:
            stream.seekBack(argument);
            require(reader.position() <= before);
            break;
        case 15:
            stream.skip(argument);
            require(reader.position() <= (before > length ? before : length));
            break;
        case 16:
            stream.rewind();
            require(reader.position() == 0);
            break;
        case 17:
            require(stream.length() == length);
            break;
        }
    }
    return 0;
}
