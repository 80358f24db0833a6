// KorPloReplay: the replay data of a game (header and input stream) and its forms in a GameRecord.
#pragma once

#include "engine/core/GameRecord.h"
#include "rules/harness/qeReplayData.h"
#include "rules/input/qeInputRecord.h"

#include <cstddef>
#include <cstdint>

// Replay data is a 20-byte header of five 32-bit words followed by the input stream:
//   word 0  9 (a playable replay)
//   word 1  the total length L of header and stream in use (20 + n)
//   word 2  the mode, 0..3
//   word 3  the seed, low 16 bits
//   word 4  the stream length n
// The words are little-endian wherever the data is held as bytes (the session, the caches, the
// built-in records); they are read and written byte by byte here, so no host order leaks in.
// (qeReplayData is the same data as a value, for the match runner's files.)
//
// A GameRecord's replay field holds the data in one of two forms: as bytes (caches, decoded
// downloads, built-in records), or as six-bit text of its first L bytes with the header words
// big-endian (upload records and the wire).
namespace KorPloReplay {

constexpr uint32_t kMagic       = qeReplayData::kTag;
constexpr int      kWordCount   = 5;
constexpr size_t   kHeaderBytes = qeReplayData::kHeaderBytes;
constexpr size_t   kStreamBytes = qeInputRecord::kSessionCapacity; // 122,880
constexpr size_t   kDataBytes   = kHeaderBytes + kStreamBytes;     // 122,900: what a session plays
constexpr int      kModeCount   = 4;

enum Word { kWordMagic = 0, kWordLength = 1, kWordMode = 2, kWordSeed = 3, kWordStreamLength = 4 };

static_assert(kDataBytes <= GameRecord::kReplayBytes);

// Header word k (0..4) of replay data, little-endian.
uint32_t word(const uint8_t* data, int k);
void     setWord(uint8_t* data, int k, uint32_t value);

// The length word limited to what a replay can hold: 20 .. 122,900, and no more than size.
size_t usedLength(const uint8_t* data, size_t size);

// True when a session of this mode may play the data: at least the header is there, word 0 is 9,
// word 2 is the mode (0..3) and 20 <= word 1 <= 122,900.
bool accepts(const uint8_t* data, size_t size, int mode);

// What a profile may watch or keep: accepted for the mode, and the stream length word agrees
// with the length word (word 4 = word 1 - 20), as every played game leaves them.
bool playable(const uint8_t* data, size_t size, int mode);

// Decoded form: the field gets the first L bytes of the data (header little-endian), the rest
// zero. False, with a zeroed field, when the data is null or shorter than a header.
bool storeBytes(GameRecord& record, const uint8_t* data, size_t size);
// Text form: the field gets the six-bit text of the first L bytes of the data with the header
// words big-endian, zero-terminated, the rest zero. The data may be the record's own field.
// False, with a zeroed field, when the data is null or shorter than a header.
bool storeText(GameRecord& record, const uint8_t* data, size_t size);

// Turns a field in text form into the decoded form, in place. The text must end inside the
// field and decode to at least a header; otherwise the field is zeroed (and so not playable)
// and the answer is false. Bytes after the decoded ones are zero.
bool decodeText(GameRecord& record);
// Turns a field in decoded form into the text form, in place.
bool encodeText(GameRecord& record);

// A cache record with score -1 is empty, whatever else it holds.
bool isEmpty(const GameRecord& record);
// A record whose decoded field starts with word 0 = 9.
bool isPlayable(const GameRecord& record);

} // namespace KorPloReplay
