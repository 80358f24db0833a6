// qeInputRecord: the input recording, a most-significant-bit-first stream of input changes.
#pragma once

#include <cstddef>
#include <cstdint>

// A played game is its seed and its input: this stream holds each change of the polled input
// byte with the game time of the tick it was polled in. Layout: a 7-byte header (magic 11,
// version 5, rate, time width 32, 16-bit seed, channels 16), then 42-bit events (kind 2 bits,
// always 1; time 32 bits; input 8 bits) until the end of the buffer. Fields may cross bytes.
//
// The record never owns its buffer. A recorder writes only whole events and stops at its
// capacity; a reader treats an event that does not fit as the end, so no byte outside
// [buffer, buffer + capacity) is ever touched, whatever the stream holds.
class qeInputRecord {
public:
    static constexpr uint8_t  kMagic        = 11;
    static constexpr uint8_t  kVersion      = 5;
    static constexpr int      kRate         = 60; // written, never used by the replay
    static constexpr uint8_t  kTimeWidth    = 32; // the only width written; wider is refused
    static constexpr uint8_t  kChannelInput = 16; // channel bit of input events
    static constexpr uint32_t kKindInput    = 1;
    static constexpr int      kKindBits     = 2;
    static constexpr int      kInputBits    = 8;
    static constexpr int      kEventBits    = kKindBits + kTimeWidth + kInputBits; // 42
    static constexpr size_t   kHeaderBytes  = 7;
    // The game session's stream area; after the header it holds 23,404 events.
    static constexpr size_t kSessionCapacity = 0x1E000;

    enum Mode { kRecording = 0, kPlayback = 1 };

    struct Event {
        uint32_t kind   = 0;
        uint32_t timeMs = 0;
        uint8_t  input  = 0;
    };

    // A recorder over capacity bytes of buffer (the caller clears them first): writes the header.
    qeInputRecord(uint8_t* buffer, size_t capacity, int rate, uint16_t seed);
    // A playback record over size bytes, positioned after its header. A refused header leaves
    // the record without channels, so nothing is played from it.
    static qeInputRecord fromBuffer(const uint8_t* buffer, size_t size);
    // A playback record over another record's stream from its start (the replay of a game just
    // recorded). It reads that stream and never writes into it.
    static qeInputRecord fromRecord(const qeInputRecord& other);

    // Reads the header at the cursor: false (and no channels) unless magic and version are 11
    // and 5 and the time width is at most 32.
    bool readHeader();
    // Appends (time, input) when the input differs from the last one written and the whole
    // event fits; the first event that does not fit ends the recording.
    void writeInput(uint32_t timeMs, uint8_t input);
    // The byte a replay of this recording holds now, when it changed without an event (a lock
    // clears the hard-drop bit in the player's byte, in the game and in its replay alike);
    // later changes are measured from it.
    void holdInput(uint8_t input) { mLastInput = input; }
    // The next event when its time is not later than now (unsigned): true. A kind other than 1
    // answers true having consumed its 2 bits. False at the end, and for an event still in the
    // future, which is then read again by a later call.
    bool readInput(Event& event, uint32_t nowMs);

    // The bit cursor. Bits past the capacity are dropped when written and read as 0.
    void     writeBits(int count, uint32_t value);
    uint32_t readBits(int count);

    int            mode() const { return mMode; }
    int            version() const { return mVersion; }
    int            rate() const { return mRate; }
    int            channels() const { return mChannels; }
    int            timeWidth() const { return mTimeWidth; }
    uint16_t       seed() const { return mSeed; }
    uint8_t        lastInput() const { return mLastInput; }
    size_t         capacity() const { return mCapacity; }
    const uint8_t* start() const { return mStart; }
    // True once an event was dropped for want of room.
    bool full() const { return mFull; }
    // The cursor in bytes and bits; a bit position of 8 means the next bit opens the next byte.
    size_t bytePosition() const { return mBit == 0 ? 0 : static_cast<size_t>((mBit - 1) / 8); }
    int    bitPosition() const { return mBit == 0 ? 0 : static_cast<int>((mBit - 1) % 8) + 1; }
    // Bytes written into wholly or in part, never more than the capacity.
    size_t bytesUsed() const;

private:
    qeInputRecord() = default;
    uint64_t bitsLeft() const { return mBit < capacityBits() ? capacityBits() - mBit : 0; }
    uint64_t capacityBits() const { return static_cast<uint64_t>(mCapacity) * 8; }

    int            mMode      = kPlayback;
    const uint8_t* mStart     = nullptr; // the stream, from its header
    uint8_t*       mWrite     = nullptr; // the same bytes when recording; null for playback
    size_t         mCapacity  = 0;
    uint64_t       mBit       = 0; // bits consumed from the start
    int            mVersion   = 0;
    int            mRate      = 0;
    int            mChannels  = 0;
    int            mTimeWidth = 0;
    uint16_t       mSeed      = 0;
    uint8_t        mLastInput = 0;
    bool           mFull      = false;
    // The input event read last ahead of its time: where it starts, and its time.
    uint64_t mAheadAt     = UINT64_MAX;
    uint32_t mAheadTimeMs = 0;
};
