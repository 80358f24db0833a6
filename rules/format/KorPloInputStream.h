// KorPloInputStream: the big-endian byte stream that rule files are read through.
#pragma once

#include <cstdint>
#include <memory>

// Reads past the end never fail loudly: numbers give zero, blocks and strings report failure,
// and the position stays. These defaults give zero, false or null, report block and string
// reads as done without copying, and do not move.
class KorPloInputStream {
public:
    virtual ~KorPloInputStream() = default;

    virtual int8_t   readS8() { return 0; }
    virtual uint8_t  readU8() { return 0; }
    virtual int16_t  readS16() { return 0; }
    virtual uint16_t readU16() { return 0; }
    virtual int32_t  readS32() { return 0; }
    virtual uint32_t readU32() { return 0; }
    virtual float    readFloat() { return 0.0f; }
    virtual bool     readBool() { return false; }
    // Copies count bytes.
    virtual bool readBytes(void* /*destination*/, uint32_t /*count*/) { return true; }
    // An 8-bit length L, then L bytes; copies at most capacity of them and a NUL, so the
    // destination holds capacity + 1 bytes.
    virtual bool readString8(char* /*destination*/, uint32_t /*capacity*/) { return true; }
    // An 8-bit length L, then L bytes, as a new NUL-terminated text owned by the caller; null
    // for L = 0 or when the bytes are not there.
    virtual std::unique_ptr<char[]> readString8Alloc() { return nullptr; }
    // As readString8 with a 16-bit length.
    virtual bool readString16(char* /*destination*/, uint32_t /*capacity*/) { return true; }
    // As readString8Alloc with a 16-bit length.
    virtual std::unique_ptr<char[]> readString16Alloc() { return nullptr; }
    virtual void                    seekBack(uint32_t /*count*/) {}
    virtual void                    skip(uint32_t /*count*/) {}
    virtual void                    rewind() {}
    virtual uint32_t                length() { return 0; }
};
