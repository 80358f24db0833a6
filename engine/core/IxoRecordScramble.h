// IxoRecordScramble: the byte scramble of stored profile blocks and of the built-in recorded game files.
#pragma once

#include "engine/core/GameRecord.h"

#include <cstddef>
#include <cstdint>

// Chosen once, and part of the stored format: every stored profile block and built-in recorded
// game is scrambled with these values, so changing one orphans every file made before. The running
// key starts at the seed and grows by (i mod period) + step after byte i. It hides the bytes from
// a casual look only; anyone with the program can undo it, and nothing secret is stored with it.
constexpr uint32_t kIxoScrambleSeed   = 0x5A17C3E9u;
constexpr uint32_t kIxoScramblePeriod = 7u;
constexpr uint32_t kIxoScrambleStep   = 13u;

// The reversible scramble: the same call scrambles and unscrambles. Nothing for a null buffer or
// a length under 1.
void ixoScramble(void* buffer, int32_t length);

// A built-in recorded game file: the byte-order flag (1: the integers are big-endian, 0: little),
// a GameRecord with its replay field decoded, and a 16-byte player name; record and name are
// each scrambled on their own (the running key starts again for the name).
struct IxoRecordFile {
    static constexpr size_t kRecord    = 1;
    static constexpr size_t kNameBytes = 16;
    static constexpr size_t kName      = kRecord + sizeof(GameRecord);
    static constexpr size_t kBytes     = kName + kNameBytes;

    // Reverses the bytes of the record's integers that a file of the other byte order holds the
    // other way round: level, time stamp, qpm, lpm, lines, duration, score and the five replay
    // header words. `record` is the record's first byte (it need not be aligned).
    static void swapByteOrder(uint8_t* record);
    // The file as stored, in place: record and name unscrambled and the integers put in the
    // host's order. False, with nothing changed, unless the file has exactly its size and a flag
    // of 0 or 1.
    static bool open(uint8_t* file, size_t size);
};
