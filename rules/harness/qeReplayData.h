// qeReplayData: the replay header and input stream as the game session keeps and stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Five 32-bit words in the machine's byte order (little-endian) in front of the stream:
// {9, 20 + n, mode, seed, n}, n being the stream bytes the recorder wrote into. The game record
// carries it; the runner reads and writes it as a file.
struct qeReplayData {
    static constexpr uint32_t kTag         = 9;
    static constexpr size_t   kHeaderBytes = 20;

    uint32_t             mode = 0;
    uint16_t             seed = 0;
    std::vector<uint8_t> stream; // the n stream bytes

    // Header word k (0..4) of stored replay data, little-endian whatever the host's order.
    static uint32_t word(const uint8_t* data, int k);
    static void     setWord(uint8_t* data, int k, uint32_t value);

    // Header and stream as stored.
    std::vector<uint8_t> bytes() const;
    // Reads stored replay data: false unless the tag is 9, the lengths agree with each other
    // and with the bytes there, and the stream fits the session's stream area.
    bool parse(const uint8_t* data, size_t size);
};
