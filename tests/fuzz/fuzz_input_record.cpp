// Fuzz target: the input recording, read from hostile bytes and written at every capacity.
// Input: the first byte picks the clock step of the reader and the recorder's capacity; the
// rest is read as a recording and as stored replay data, and drives a recording whose replay
// must give back its changes.
#include "rules/harness/qeReplayData.h"
#include "rules/input/qeInputRecord.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

uint64_t cursor(const qeInputRecord& record)
{
    return static_cast<uint64_t>(record.bytePosition()) * 8 + static_cast<uint64_t>(record.bitPosition());
}

// Reads the bytes as a recording with a clock that advances by step per call.
void readHostile(const std::vector<uint8_t>& bytes, uint32_t step)
{
    qeInputRecord record = qeInputRecord::fromBuffer(bytes.data(), bytes.size());
    require(record.timeWidth() <= 32);
    qeInputRecord::Event event;
    const uint64_t       end = 8 * static_cast<uint64_t>(bytes.size());
    uint32_t             now = 0;
    // Every call consumes at least 2 bits or waits for its time, so this covers a whole pass.
    for (uint64_t k = 0; k < end + 64; ++k, now += step) {
        const uint64_t before = cursor(record);
        const bool     got    = record.readInput(event, now);
        const uint64_t after  = cursor(record);
        require(after <= (before > end ? before : end));
        if (got)
            require(after > before && (event.kind != qeInputRecord::kKindInput || event.timeMs <= now));
        else
            require(after == before || after == end);
    }
}

// Records the bytes as inputs at rising times into a buffer of the given capacity with guard
// bytes behind it, then replays: the replay gives every change that was kept, in order.
void roundTrip(const uint8_t* data, size_t size, size_t capacity)
{
    std::vector<uint8_t>                      buffer(capacity + 16, 0);
    qeInputRecord                             recorder(buffer.data(), capacity, qeInputRecord::kRate, 0x5A5A);
    std::vector<std::pair<uint32_t, uint8_t>> changes;
    uint8_t                                   last = 0;
    uint32_t                                  time = 0;
    for (size_t k = 0; k < size; ++k) {
        time += (data[k] & 0x80) ? 0 : 16 * (1 + (data[k] & 3));
        const uint8_t input   = data[k] & 0x7F;
        const bool    wasFull = recorder.full();
        recorder.writeInput(time, input);
        if (input != last && !recorder.full())
            changes.push_back({time, input});
        require(!wasFull || recorder.full());
        if (!recorder.full())
            last = input;
    }
    require(recorder.bytesUsed() <= capacity);
    for (size_t k = capacity; k < buffer.size(); ++k)
        require(buffer[k] == 0);

    qeInputRecord        record = qeInputRecord::fromRecord(recorder);
    qeInputRecord::Event event;
    size_t               next = 0;
    for (size_t guard = 0; guard < 8 * capacity + 64 && record.readInput(event, UINT32_MAX); ++guard) {
        if (event.kind != qeInputRecord::kKindInput)
            continue;
        require(next < changes.size());
        require(event.timeMs == changes[next].first && event.input == changes[next].second);
        ++next;
    }
    require(next == changes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t step     = 1u << (data[0] & 0x0F);
    const size_t   capacity = static_cast<size_t>(data[0] >> 4) * 7;
    // An exactly sized copy, so any read past the end is caught.
    std::vector<uint8_t> bytes(data + 1, data + size);
    readHostile(bytes, step);
    qeReplayData stored;
    if (stored.parse(bytes.data(), bytes.size())) {
        require(qeReplayData::kHeaderBytes + stored.stream.size() <= bytes.size());
        // Written again, it reads back the same (the seed word keeps its low 16 bits only).
        const std::vector<uint8_t> again = stored.bytes();
        qeReplayData               reread;
        require(reread.parse(again.data(), again.size()) && reread.stream == stored.stream &&
                reread.seed == stored.seed && reread.mode == stored.mode);
        readHostile(stored.stream, step);
    }
    roundTrip(data + 1, size - 1, capacity);
    return 0;
}
