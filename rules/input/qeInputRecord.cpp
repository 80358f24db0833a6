// qeInputRecord: header, events and the bit cursor.
#include "rules/input/qeInputRecord.h"

#include "engine/core/IxoDebug.h"

qeInputRecord::qeInputRecord(uint8_t* buffer, size_t capacity, int rate, uint16_t seed)
    : mMode(kRecording), mStart(buffer), mWrite(buffer), mCapacity(buffer ? capacity : 0), mVersion(kVersion),
      mRate(rate), mChannels(kChannelInput), mTimeWidth(kTimeWidth), mSeed(seed)
{
    writeBits(8, kMagic);
    writeBits(8, kVersion);
    writeBits(8, static_cast<uint32_t>(rate) & 0xFF);
    writeBits(8, kTimeWidth);
    writeBits(16, seed);
    writeBits(8, kChannelInput);
    // A buffer too small for the header cannot hold an event either.
    mFull = mBit > capacityBits();
}

qeInputRecord qeInputRecord::fromBuffer(const uint8_t* buffer, size_t size)
{
    qeInputRecord record;
    record.mMode     = kPlayback;
    record.mStart    = buffer;
    record.mCapacity = buffer ? size : 0;
    record.readHeader();
    return record;
}

qeInputRecord qeInputRecord::fromRecord(const qeInputRecord& other)
{
    return fromBuffer(other.mStart, other.mCapacity);
}

bool qeInputRecord::readHeader()
{
    const uint32_t magic   = readBits(8);
    const uint32_t version = readBits(8);
    mChannels              = 0;
    if (magic != kMagic || version != kVersion)
        return false;
    const uint32_t rate      = readBits(8);
    const uint32_t timeWidth = readBits(8);
    const uint32_t seed      = readBits(16);
    const uint32_t channels  = readBits(8);
    // Only 32 is ever written; a wider time cannot be compared with the game's clock.
    if (timeWidth > kTimeWidth)
        return false;
    mVersion   = static_cast<int>(version);
    mRate      = static_cast<int>(rate);
    mTimeWidth = static_cast<int>(timeWidth);
    mSeed      = static_cast<uint16_t>(seed);
    mChannels  = static_cast<int>(channels);
    return true;
}

void qeInputRecord::writeInput(uint32_t timeMs, uint8_t input)
{
    if (!(mChannels & kChannelInput) || input == mLastInput || mFull)
        return;
    // A part of an event would replay as a false change; past this point nothing is recorded.
    if (bitsLeft() < static_cast<uint64_t>(kKindBits + mTimeWidth + kInputBits)) {
        mFull = true;
        return;
    }
    mLastInput = input;
    writeBits(kKindBits, kKindInput);
    writeBits(mTimeWidth, timeMs);
    writeBits(kInputBits, input);
}

bool qeInputRecord::readInput(Event& event, uint32_t nowMs)
{
    if (!(mChannels & kChannelInput)) {
        event = Event{};
        return false;
    }
    // A playback stream never changes, so the event found ahead of its time last tick is known.
    if (!mWrite && mBit == mAheadAt && mAheadTimeMs > nowMs) {
        event.kind   = kKindInput;
        event.timeMs = mAheadTimeMs;
        return false;
    }
    if (bitsLeft() < static_cast<uint64_t>(kKindBits))
        return false;
    const uint64_t before = mBit;
    event.kind            = readBits(kKindBits);
    if (event.kind != kKindInput)
        return true;
    // An event cut short by the end of the buffer ends the stream.
    if (bitsLeft() < static_cast<uint64_t>(mTimeWidth + kInputBits)) {
        mBit = capacityBits();
        return false;
    }
    event.timeMs = readBits(mTimeWidth);
    if (event.timeMs > nowMs) {
        mBit         = before;
        mAheadAt     = before;
        mAheadTimeMs = event.timeMs;
        return false;
    }
    event.input = static_cast<uint8_t>(readBits(kInputBits));
    return true;
}

void qeInputRecord::writeBits(int count, uint32_t value)
{
    if (!IxoDebug_assert(count >= 0 && count <= 32, "writeBits( ): count >= 0 && count <= 32"))
        return;
    for (int k = count - 1; k >= 0; --k, ++mBit) {
        if (!mWrite || mBit >= capacityBits())
            continue;
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (mBit % 8));
        uint8_t&      byte = mWrite[mBit / 8];
        byte = ((value >> k) & 1u) ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    }
}

uint32_t qeInputRecord::readBits(int count)
{
    // Whole bytes at a time while the bits lie inside the buffer (at most five bytes).
    if (count >= 0 && count <= 32 && mBit + static_cast<uint64_t>(count) <= capacityBits()) {
        const size_t first  = static_cast<size_t>(mBit / 8);
        const int    skip   = static_cast<int>(mBit % 8);
        const int    bytes  = (skip + count + 7) / 8;
        uint64_t     window = 0;
        for (int k = 0; k < bytes; ++k)
            window = window << 8 | mStart[first + static_cast<size_t>(k)];
        mBit += static_cast<uint64_t>(count);
        return static_cast<uint32_t>((window >> (bytes * 8 - skip - count)) & ((uint64_t(1) << count) - 1));
    }
    // Unsigned throughout: a count above 32 keeps the low 32 bits and never shifts too far.
    uint32_t value = 0;
    for (int k = 0; k < count; ++k, ++mBit) {
        uint32_t bit = 0;
        if (mBit < capacityBits())
            bit = (mStart[mBit / 8] >> (7 - mBit % 8)) & 1u;
        value = (value << 1) | bit;
    }
    return value;
}

size_t qeInputRecord::bytesUsed() const
{
    const uint64_t bytes = (mBit + 7) / 8;
    return bytes < mCapacity ? static_cast<size_t>(bytes) : mCapacity;
}
