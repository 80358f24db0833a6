// KorPloReplay: header words, the playable test and the two forms of a record's replay field.
#include "game/session/KorPloReplay.h"

#include "engine/core/IxoTextCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace KorPloReplay {

namespace {

// Checks replay data and moves it between the two forms a record's replay field can hold: raw
// bytes with little-endian header words, and text that encodes the same bytes with big-endian
// header words. Storing and decoding work from a temporary copy, because source and destination
// may be the same field, and clear the field before writing. The assertion's extra byte leaves
// room for the text's terminator.
static_assert(encodeText6Length(kDataBytes) + 1 <= GameRecord::kReplayBytes,
              "the largest replay's text fits the field");

uint32_t readBigEndian(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void writeBigEndian(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

void clearField(GameRecord& record)
{
    std::memset(record.replay, 0, sizeof record.replay);
}

} // namespace

uint32_t word(const uint8_t* data, int k)
{
    return qeReplayData::word(data, k);
}

void setWord(uint8_t* data, int k, uint32_t value)
{
    qeReplayData::setWord(data, k, value);
}

// Takes the length word but keeps it between the header size and the bytes at hand: with size 100,
// a word of 500 gives 100 and a word of 3 gives the 20-byte header. The caller must have checked
// that a whole header is present, since the word is read from it.
size_t usedLength(const uint8_t* data, size_t size)
{
    const size_t limit = std::min(size, kDataBytes);
    return std::clamp<size_t>(word(data, kWordLength), kHeaderBytes, std::max(limit, kHeaderBytes));
}

bool accepts(const uint8_t* data, size_t size, int mode)
{
    if (data == nullptr || size < kHeaderBytes)
        return false;
    const uint32_t length = word(data, kWordLength);
    // The mode's range is tested before the cast, so a negative mode cannot equal a large stored
    // word.
    return word(data, kWordMagic) == kMagic && mode >= 0 && mode < kModeCount &&
           word(data, kWordMode) == uint32_t(mode) && length >= kHeaderBytes && length <= kDataBytes;
}

bool playable(const uint8_t* data, size_t size, int mode)
{
    // accepts() runs first and guarantees a length of at least the header, so the subtraction
    // cannot wrap. A length of 520 needs a stream length of 500.
    return accepts(data, size, mode) &&
           word(data, kWordStreamLength) == word(data, kWordLength) - uint32_t(kHeaderBytes);
}

bool storeBytes(GameRecord& record, const uint8_t* data, size_t size)
{
    // Refused input also empties the field, so an earlier replay does not survive a failed store.
    if (data == nullptr || size < kHeaderBytes) {
        clearField(record);
        return false;
    }
    const size_t         length = usedLength(data, size);
    std::vector<uint8_t> copy(data, data + length); // the data may lie in the field itself
    clearField(record);
    std::memcpy(record.replay, copy.data(), length);
    return true;
}

bool storeText(GameRecord& record, const uint8_t* data, size_t size)
{
    if (data == nullptr || size < kHeaderBytes) {
        clearField(record);
        return false;
    }
    const size_t         length = usedLength(data, size);
    std::vector<uint8_t> copy(data, data + length);
    // The words are read from the source and swapped in the copy, so this must come before the
    // field is cleared.
    for (int k = 0; k < kWordCount; ++k)
        writeBigEndian(copy.data() + 4 * k, word(data, k));
    clearField(record);
    return encodeText6(copy.data(), int(length), reinterpret_cast<char*>(record.replay),
                       sizeof record.replay);
}

bool decodeText(GameRecord& record)
{
    const char*  text       = reinterpret_cast<const char*>(record.replay);
    const size_t textLength = strnlen(text, sizeof record.replay);
    // No terminator within the field means it holds no complete text; the copy below, which takes
    // one byte more than the text, would read past the end.
    if (textLength == sizeof record.replay) {
        clearField(record);
        return false;
    }
    std::vector<char> copy(text, text + textLength + 1);
    clearField(record);
    const int got = decodeText6(copy.data(), record.replay, sizeof record.replay);
    if (got == kText6Failure || size_t(got) < kHeaderBytes) {
        clearField(record);
        return false;
    }
    // Each word is read whole before it is written back, so the swap can be done in place.
    for (int k = 0; k < kWordCount; ++k)
        setWord(record.replay, k, readBigEndian(record.replay + 4 * k));
    return true;
}

bool encodeText(GameRecord& record)
{
    return storeText(record, record.replay, sizeof record.replay);
}

bool isEmpty(const GameRecord& record)
{
    // The score alone marks an empty record; the replay bytes are not looked at.
    return record.score == -1;
}

bool isPlayable(const GameRecord& record)
{
    // Tests the first word alone and expects the raw form; mode and lengths are left to
    // playable().
    return word(record.replay, kWordMagic) == kMagic;
}

} // namespace KorPloReplay
