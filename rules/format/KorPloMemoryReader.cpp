// KorPloMemoryReader: a KorPloInputStream over a block of bytes already in memory.
#include "rules/format/KorPloMemoryReader.h"

#include <bit>
#include <cstring>
#include <limits>

KorPloMemoryReader::KorPloMemoryReader(const void* data, uint32_t size)
    : mData(static_cast<const uint8_t*>(data)), mSize(data != nullptr ? size : 0), mPosition(0)
{
}

void KorPloMemoryReader::advance(uint32_t count)
{
    // A long string read near the end of a very large block could pass 2^32: hold the position
    // at the largest offset, which still reads as the end.
    constexpr uint32_t kLast = std::numeric_limits<uint32_t>::max();
    mPosition                = count > kLast - mPosition ? kLast : mPosition + count;
}

uint32_t KorPloMemoryReader::readBigEndian(uint32_t count)
{
    if (remaining() < count)
        return 0;
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i)
        value = (value << 8) | mData[mPosition + i];
    mPosition += count;
    return value;
}

uint8_t KorPloMemoryReader::readU8()
{
    return static_cast<uint8_t>(readBigEndian(1));
}
uint16_t KorPloMemoryReader::readU16()
{
    return static_cast<uint16_t>(readBigEndian(2));
}
uint32_t KorPloMemoryReader::readU32()
{
    return readBigEndian(4);
}
int8_t KorPloMemoryReader::readS8()
{
    return static_cast<int8_t>(readU8());
}
int16_t KorPloMemoryReader::readS16()
{
    return static_cast<int16_t>(readU16());
}
int32_t KorPloMemoryReader::readS32()
{
    return static_cast<int32_t>(readU32());
}

float KorPloMemoryReader::readFloat()
{
    return std::bit_cast<float>(readBigEndian(4));
}

bool KorPloMemoryReader::readBool()
{
    return readU8() != 0;
}

bool KorPloMemoryReader::readBytes(void* destination, uint32_t count)
{
    if (remaining() < count)
        return false;
    if (count > 0)
        std::memcpy(destination, mData + mPosition, count);
    mPosition += count;
    return true;
}

bool KorPloMemoryReader::readLimited(char* destination, uint32_t capacity, uint32_t textLength)
{
    uint32_t copied = textLength < capacity ? textLength : capacity;
    if (copied > 0)
        std::memcpy(destination, mData + mPosition, copied);
    destination[copied] = '\0';
    advance(textLength);
    return true;
}

bool KorPloMemoryReader::readString8(char* destination, uint32_t capacity)
{
    uint32_t textLength = readU8();
    // The check is against the capacity, not L: stored rule files keep padding after their end
    // for this reason.
    if (remaining() < capacity)
        return false;
    return readLimited(destination, capacity, textLength);
}

bool KorPloMemoryReader::readString16(char* destination, uint32_t capacity)
{
    uint32_t textLength = readU16();
    if (remaining() < textLength)
        return false;
    return readLimited(destination, capacity, textLength);
}

std::unique_ptr<char[]> KorPloMemoryReader::readAllocated(uint32_t textLength)
{
    if (textLength == 0 || remaining() < textLength)
        return nullptr;
    std::unique_ptr<char[]> text(new char[textLength + 1]);
    std::memcpy(text.get(), mData + mPosition, textLength);
    text[textLength] = '\0';
    mPosition += textLength;
    return text;
}

std::unique_ptr<char[]> KorPloMemoryReader::readString8Alloc()
{
    return readAllocated(readU8());
}

std::unique_ptr<char[]> KorPloMemoryReader::readString16Alloc()
{
    return readAllocated(readU16());
}

void KorPloMemoryReader::seekBack(uint32_t count)
{
    mPosition = count > mPosition ? 0 : mPosition - count;
}

void KorPloMemoryReader::skip(uint32_t count)
{
    // From past the end (after a long string read) any skip lands on the end.
    mPosition = remaining() < count || mPosition > mSize ? mSize : mPosition + count;
}

void KorPloMemoryReader::rewind()
{
    mPosition = 0;
}

uint32_t KorPloMemoryReader::length()
{
    return mSize;
}
