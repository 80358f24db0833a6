// KorPloMemoryReader: a KorPloInputStream over a block of bytes already in memory.
#pragma once

#include "rules/format/KorPloInputStream.h"

#include <cstdint>
#include <memory>

// Reads big-endian values from a block it does not own; the block must outlive the reader.
class KorPloMemoryReader : public KorPloInputStream {
public:
    // A null block reads as an empty one.
    KorPloMemoryReader(const void* data, uint32_t size);

    int8_t   readS8() override;
    uint8_t  readU8() override;
    int16_t  readS16() override;
    uint16_t readU16() override;
    int32_t  readS32() override;
    uint32_t readU32() override;
    float    readFloat() override;
    bool     readBool() override;
    bool     readBytes(void* destination, uint32_t count) override;
    // Requires capacity bytes (not L) to remain after the length byte; advances by the whole L
    // even when only capacity bytes are copied, so the position may pass the end.
    bool                    readString8(char* destination, uint32_t capacity) override;
    std::unique_ptr<char[]> readString8Alloc() override;
    // Requires L bytes to remain.
    bool                    readString16(char* destination, uint32_t capacity) override;
    std::unique_ptr<char[]> readString16Alloc() override;
    void                    seekBack(uint32_t count) override;
    void                    skip(uint32_t count) override;
    void                    rewind() override;
    uint32_t                length() override;

    uint32_t position() const { return mPosition; }

private:
    // Bytes left; 0 once the position has passed the end.
    uint32_t remaining() const { return mPosition < mSize ? mSize - mPosition : 0; }
    void     advance(uint32_t count);
    // Reads count (at most 4) bytes big-endian, or gives 0 and stays when they are not there.
    uint32_t                readBigEndian(uint32_t count);
    std::unique_ptr<char[]> readAllocated(uint32_t textLength);
    bool                    readLimited(char* destination, uint32_t capacity, uint32_t textLength);

    const uint8_t* mData;
    uint32_t       mSize;
    uint32_t       mPosition;
};
