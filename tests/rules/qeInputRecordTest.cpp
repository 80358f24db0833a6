// The input recording: byte-exact header and events, timing, capacity, hostile and cut streams.
#include "rules/input/qeInputRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using Event  = qeInputRecord::Event;
using Change = std::pair<uint32_t, uint8_t>; // (time, input)

// Header with seed 0x1234, then the events (32, 1) and (64, 0): 140 bits in 18 bytes.
const std::vector<uint8_t> kTwoEvents = {
    0x0B, 0x05, 0x3C, 0x20, 0x12, 0x34, 0x10, // magic, version, rate 60, width 32, seed, channels
    0x40, 0x00, 0x00, 0x08, 0x00, 0x50,       // 01 | time 32 | input 1 | 01 | ...
    0x00, 0x00, 0x04, 0x00, 0x00,             // ... time 64 | input 0 | 4 bits of padding
};

// Reads with a clock far in the future until the record answers false, at most limit calls.
std::vector<Change> drain(qeInputRecord& record, size_t limit = 1000000)
{
    std::vector<Change> out;
    Event               event;
    for (size_t k = 0; k < limit && record.readInput(event, UINT32_MAX); ++k)
        if (event.kind == qeInputRecord::kKindInput)
            out.push_back({event.timeMs, event.input});
    return out;
}

// Records one input per tick of 16 ms; answers the changes the record should hold.
std::vector<Change> recordTicks(qeInputRecord& record, const std::vector<uint8_t>& inputs)
{
    std::vector<Change> changes;
    uint8_t             last = 0;
    for (size_t k = 0; k < inputs.size(); ++k) {
        const uint32_t time = static_cast<uint32_t>(16 * k);
        record.writeInput(time, inputs[k]);
        if (inputs[k] != last)
            changes.push_back({time, inputs[k]});
        last = inputs[k];
    }
    return changes;
}

} // namespace

TEST(qeInputRecord, HeaderAndTwoEventsAreBitExact)
{
    std::vector<uint8_t> header(10, 0);
    qeInputRecord        fresh(header.data(), header.size(), qeInputRecord::kRate, 0x1234);
    EXPECT_EQ(header, (std::vector<uint8_t>{0x0B, 0x05, 0x3C, 0x20, 0x12, 0x34, 0x10, 0, 0, 0}));
    EXPECT_EQ(fresh.bytePosition(), 6u);
    EXPECT_EQ(fresh.bitPosition(), 8);
    EXPECT_EQ(fresh.bytesUsed(), 7u);
    EXPECT_EQ(fresh.mode(), qeInputRecord::kRecording);

    std::vector<uint8_t> stream(24, 0);
    qeInputRecord        recorder(stream.data(), stream.size(), qeInputRecord::kRate, 0x1234);
    const uint8_t        inputs[] = {0, 0, 1, 1, 0};
    for (int k = 0; k < 5; ++k)
        recorder.writeInput(16u * k, inputs[k]);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + 18), kTwoEvents);
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 18, stream.end()), std::vector<uint8_t>(6, 0));
    EXPECT_EQ(recorder.bytePosition(), 17u);
    EXPECT_EQ(recorder.bitPosition(), 4);
    EXPECT_EQ(recorder.bytesUsed(), 18u);
    EXPECT_EQ(recorder.lastInput(), 0);

    // Read back over the same bytes, from a copy of exactly the written size and from the recorder.
    const std::vector<uint8_t> exact(kTwoEvents);
    qeInputRecord              fromBytes    = qeInputRecord::fromBuffer(exact.data(), exact.size());
    qeInputRecord              fromRecorder = qeInputRecord::fromRecord(recorder);
    for (qeInputRecord* record : {&fromBytes, &fromRecorder}) {
        EXPECT_EQ(record->mode(), qeInputRecord::kPlayback);
        EXPECT_EQ(record->version(), 5);
        EXPECT_EQ(record->rate(), 60);
        EXPECT_EQ(record->timeWidth(), 32);
        EXPECT_EQ(record->seed(), 0x1234);
        EXPECT_EQ(record->channels(), 16);
        EXPECT_EQ(record->bytePosition(), 6u);
        EXPECT_EQ(drain(*record), (std::vector<Change>{{32, 1}, {64, 0}}));
    }
    // The replay only reads: the recorder's stream is as it was.
    EXPECT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + 18), kTwoEvents);
}

TEST(qeInputRecord, EventsWaitForTheirTime)
{
    std::vector<uint8_t> stream(32, 0);
    qeInputRecord        recorder(stream.data(), stream.size(), qeInputRecord::kRate, 7);
    recorder.writeInput(100, 0x21);
    recorder.writeInput(0x80000000u, 0x02); // beyond the signed range: must still compare as later

    qeInputRecord record = qeInputRecord::fromRecord(recorder);
    Event         event;
    const size_t  byteBefore = record.bytePosition();
    const int     bitBefore  = record.bitPosition();
    EXPECT_FALSE(record.readInput(event, 96));
    EXPECT_EQ(record.bytePosition(), byteBefore);
    EXPECT_EQ(record.bitPosition(), bitBefore);
    EXPECT_FALSE(record.readInput(event, 99));
    // An event at exactly now is applied.
    ASSERT_TRUE(record.readInput(event, 100));
    EXPECT_EQ(event.kind, 1u);
    EXPECT_EQ(event.timeMs, 100u);
    EXPECT_EQ(event.input, 0x21);

    EXPECT_FALSE(record.readInput(event, 112));
    EXPECT_FALSE(record.readInput(event, 0x7FFFFFFFu));
    ASSERT_TRUE(record.readInput(event, 0x80000000u));
    EXPECT_EQ(event.timeMs, 0x80000000u);
    EXPECT_EQ(event.input, 0x02);

    // Later: zero bits, read as kind 0, two bits per call.
    const size_t at = record.bytePosition() * 8 + record.bitPosition();
    ASSERT_TRUE(record.readInput(event, UINT32_MAX));
    EXPECT_EQ(event.kind, 0u);
    EXPECT_EQ(record.bytePosition() * 8 + record.bitPosition(), at + 2);
}

TEST(qeInputRecord, OtherKindsConsumeTwoBits)
{
    // After the header: kind 3, kind 2, then an input event (5, 9).
    std::vector<uint8_t> stream(16, 0);
    qeInputRecord        recorder(stream.data(), stream.size(), qeInputRecord::kRate, 0);
    recorder.writeBits(2, 3);
    recorder.writeBits(2, 2);
    recorder.writeBits(2, 1);
    recorder.writeBits(32, 5);
    recorder.writeBits(8, 9);

    qeInputRecord record = qeInputRecord::fromBuffer(stream.data(), stream.size());
    Event         event;
    ASSERT_TRUE(record.readInput(event, 0));
    EXPECT_EQ(event.kind, 3u);
    ASSERT_TRUE(record.readInput(event, 0));
    EXPECT_EQ(event.kind, 2u);
    EXPECT_FALSE(record.readInput(event, 4));
    ASSERT_TRUE(record.readInput(event, 5));
    EXPECT_EQ(event.kind, 1u);
    EXPECT_EQ(event.timeMs, 5u);
    EXPECT_EQ(event.input, 9);
}

TEST(qeInputRecord, RefusedAndShortHeaders)
{
    struct Case {
        const char*          name;
        std::vector<uint8_t> bytes;
        bool                 accepted;
        int                  channels;
    };
    // Each header is followed by one well-formed event, which only an accepted header may play.
    const std::vector<uint8_t> event = {0x40, 0x00, 0x00, 0x00, 0x05, 0x00}; // (0, 0x14)
    auto                       with  = [&](std::vector<uint8_t> header) {
        header.insert(header.end(), event.begin(), event.end());
        return header;
    };
    const Case cases[] = {
        {"good", with({0x0B, 0x05, 0x3C, 0x20, 0x00, 0x01, 0x10}), true, 16},
        {"bad magic", with({0x0C, 0x05, 0x3C, 0x20, 0x00, 0x01, 0x10}), false, 0},
        {"version 6", with({0x0B, 0x06, 0x3C, 0x20, 0x00, 0x01, 0x10}), false, 0},
        {"version 4", with({0x0B, 0x04, 0x3C, 0x20, 0x00, 0x01, 0x10}), false, 0},
        {"time width 33", with({0x0B, 0x05, 0x3C, 0x21, 0x00, 0x01, 0x10}), false, 0},
        {"time width 255", with({0x0B, 0x05, 0x3C, 0xFF, 0x00, 0x01, 0x10}), false, 0},
        {"no input channel", with({0x0B, 0x05, 0x3C, 0x20, 0x00, 0x01, 0x01}), true, 1},
        // Shorter than the header: the missing bits read as zeros, here the channels.
        {"cut before channels", {0x0B, 0x05, 0x3C, 0x20, 0x00, 0x01}, true, 0},
        {"cut in the magic", {0x0B}, false, 0},
        {"empty", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size heap copy, so the sanitizer build sees any read past the end.
        std::vector<uint8_t> bytes(c.bytes);
        qeInputRecord        record = qeInputRecord::fromBuffer(bytes.data(), bytes.size());
        EXPECT_EQ(record.channels(), c.channels);
        qeInputRecord again = qeInputRecord::fromBuffer(bytes.data(), bytes.size());
        again.readHeader(); // a second header read, past the first, stays in bounds too
        drain(again);
        const std::vector<Change> played = drain(record);
        if (c.accepted && c.channels & qeInputRecord::kChannelInput)
            EXPECT_EQ(played, (std::vector<Change>{{0, 0x14}}));
        else
            EXPECT_TRUE(played.empty());
    }
    qeInputRecord none = qeInputRecord::fromBuffer(nullptr, 100);
    EXPECT_EQ(none.channels(), 0);
    EXPECT_EQ(none.capacity(), 0u);
    EXPECT_TRUE(drain(none).empty());
}

TEST(qeInputRecord, CutStreamsEndAtTheLastWholeEvent)
{
    // The first event ends at bit 98 (13 bytes), the second at bit 140 (18 bytes).
    for (size_t size = 0; size <= kTwoEvents.size(); ++size) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(kTwoEvents.begin(), kTwoEvents.begin() + size);
        qeInputRecord        record = qeInputRecord::fromBuffer(bytes.data(), bytes.size());
        std::vector<Change>  expected;
        if (size >= 13)
            expected.push_back({32, 1});
        if (size >= 18)
            expected.push_back({64, 0});
        EXPECT_EQ(drain(record), expected);
        Event event;
        EXPECT_FALSE(record.readInput(event, UINT32_MAX)); // and stays ended
    }
}

TEST(qeInputRecord, RecordingAtCapacityKeepsWholeEvents)
{
    struct Case {
        size_t capacity;
        size_t events; // whole events after the 56-bit header
    };
    const Case cases[] = {
        {0, 0},  {3, 0},    {7, 0},
        {12, 0}, {13, 1},   {17, 1},
        {18, 2}, {100, 17}, {qeInputRecord::kSessionCapacity, 23404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // Guard bytes after the capacity must never change.
        std::vector<uint8_t> buffer(c.capacity + 8, 0);
        qeInputRecord        recorder(buffer.data(), c.capacity, qeInputRecord::kRate, 0xBEEF);
        std::vector<uint8_t> inputs;
        for (size_t k = 0; k < c.events + 6; ++k)
            inputs.push_back(static_cast<uint8_t>(1 + k % 127));
        const std::vector<Change> changes = recordTicks(recorder, inputs);
        EXPECT_LE(recorder.bytesUsed(), c.capacity);
        EXPECT_EQ(recorder.bytesUsed(), std::min(c.capacity, (56 + 42 * c.events + 7) / 8));
        EXPECT_TRUE(recorder.full());
        EXPECT_EQ(std::vector<uint8_t>(buffer.end() - 8, buffer.end()), std::vector<uint8_t>(8, 0));
        // Nothing of the dropped events: every bit after the last whole event is still zero.
        const size_t end = 56 + 42 * c.events;
        for (size_t bit = end; bit < 8 * c.capacity; ++bit)
            ASSERT_EQ((buffer[bit / 8] >> (7 - bit % 8)) & 1, 0) << "bit " << bit;

        qeInputRecord             record = qeInputRecord::fromBuffer(buffer.data(), c.capacity);
        const std::vector<Change> played = drain(record);
        EXPECT_EQ(played, std::vector<Change>(changes.begin(), changes.begin() + c.events));
    }
}

TEST(qeInputRecord, RoundTripOfRandomChanges)
{
    std::mt19937 random(20261219);
    for (int round = 0; round < 20; ++round) {
        // Runs of held keys over times that pass the signed 32-bit range in some rounds.
        std::vector<uint32_t> times;
        std::vector<uint8_t>  inputs;
        uint32_t              time = round % 4 == 3 ? 0x7FFFF000u : 0;
        uint8_t               held = 0;
        for (int k = 0; k < 400; ++k) {
            // Some ticks share a time (ticks that use no time); keys change only between steps,
            // so never between two ticks of one time.
            const uint32_t advance = random() % 5 == 0 ? 0 : 16 * (1 + random() % 3);
            time += advance;
            if (advance != 0 && random() % 4 == 0)
                held = static_cast<uint8_t>(random() % 128);
            times.push_back(time);
            inputs.push_back(held);
        }
        std::vector<uint8_t> stream(4096, 0);
        qeInputRecord        recorder(stream.data(), stream.size(), qeInputRecord::kRate,
                                      static_cast<uint16_t>(round));
        std::vector<Change>  written;
        uint8_t              last = 0;
        for (size_t k = 0; k < times.size(); ++k) {
            recorder.writeInput(times[k], inputs[k]);
            if (inputs[k] != last)
                written.push_back({times[k], inputs[k]});
            last = inputs[k];
        }
        ASSERT_FALSE(recorder.full());
        qeInputRecord record = qeInputRecord::fromRecord(recorder);
        EXPECT_EQ(record.seed(), round);
        // The tick that wrote an event reads it back: one read per tick, now = that tick's time.
        std::vector<Change> read;
        uint8_t             polled = 0;
        Event               event;
        for (size_t k = 0; k < times.size(); ++k) {
            if (record.readInput(event, times[k]) && event.kind == qeInputRecord::kKindInput) {
                read.push_back({event.timeMs, event.input});
                polled = event.input;
            }
            ASSERT_EQ(polled, inputs[k]) << "tick " << k;
        }
        EXPECT_EQ(read, written);
    }
}

TEST(qeInputRecord, EveryRecordingStartsFromNoKeys)
{
    std::vector<uint8_t> first(32, 0), second(32, 0);
    qeInputRecord        one(first.data(), first.size(), qeInputRecord::kRate, 1);
    one.writeInput(0, 0); // no key: nothing
    one.writeInput(16, 0x10);
    EXPECT_EQ(one.bytesUsed(), 13u);
    // The next game begins with the same key still held: it is recorded at its first tick.
    qeInputRecord two(second.data(), second.size(), qeInputRecord::kRate, 2);
    two.writeInput(0, 0x10);
    qeInputRecord record = qeInputRecord::fromRecord(two);
    EXPECT_EQ(drain(record), (std::vector<Change>{{0, 0x10}}));

    // A byte held by the replay without an event is the base for the next change.
    std::vector<uint8_t> third(32, 0);
    qeInputRecord        three(third.data(), third.size(), qeInputRecord::kRate, 3);
    three.writeInput(0, 0x21);
    three.holdInput(0x01);
    three.writeInput(16, 0x01); // the replay already holds it
    three.writeInput(32, 0x21); // pressed again: a change from what the replay holds
    qeInputRecord thirdRecord = qeInputRecord::fromRecord(three);
    EXPECT_EQ(drain(thirdRecord), (std::vector<Change>{{0, 0x21}, {32, 0x21}}));
}

// Reads of every width from every bit of a random buffer, running off its end: the bits in
// order, most significant first, zeros past the end, and the position moved by the width.
TEST(qeInputRecord, BitReadsMatchTheBitsOneByOne)
{
    std::mt19937         engine(5);
    std::vector<uint8_t> bytes(9);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(engine());
    bytes[0]   = 0; // not the magic: the header read stops after its first 16 bits
    auto bitAt = [&](size_t k) { return k < bytes.size() * 8 ? (bytes[k / 8] >> (7 - k % 8)) & 1u : 0u; };
    for (size_t start = 16; start <= bytes.size() * 8 + 2; ++start) {
        for (int count = 0; count <= 40; ++count) {
            qeInputRecord record = qeInputRecord::fromBuffer(bytes.data(), bytes.size());
            for (size_t k = 16; k < start; ++k)
                record.readBits(1);
            uint32_t expected = 0;
            for (int k = 0; k < count; ++k)
                expected = (expected << 1) | bitAt(start + size_t(k));
            EXPECT_EQ(record.readBits(count), expected) << start << " " << count;
            EXPECT_EQ(record.readBits(1), bitAt(start + size_t(count))) << start << " " << count;
        }
    }
}
