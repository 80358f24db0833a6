// IxoRecordScramble: the scramble and the built-in recorded game file's byte order.
#include "engine/core/IxoRecordScramble.h"

#include "engine/core/IxoByteOrder.h"

namespace {

constexpr size_t kSwappedWords[] = {
    offsetof(GameRecord, level),      offsetof(GameRecord, timeStamp),   offsetof(GameRecord, qpm),
    offsetof(GameRecord, lpm),        offsetof(GameRecord, lines),       offsetof(GameRecord, duration),
    offsetof(GameRecord, score),      offsetof(GameRecord, replay),      offsetof(GameRecord, replay) + 4,
    offsetof(GameRecord, replay) + 8, offsetof(GameRecord, replay) + 12, offsetof(GameRecord, replay) + 16,
};

} // namespace

void ixoScramble(void* buffer, int32_t length)
{
    if (buffer == nullptr || length < 1)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    uint32_t key   = kIxoScrambleSeed;
    for (int32_t i = 0; i < length; ++i) {
        bytes[i] ^= static_cast<uint8_t>(key & 0xFFu);
        key += static_cast<uint32_t>(i) % kIxoScramblePeriod + kIxoScrambleStep;
    }
}

void IxoRecordFile::swapByteOrder(uint8_t* record)
{
    for (size_t offset : kSwappedWords)
        ::swapByteOrder(record + offset, 4);
}

bool IxoRecordFile::open(uint8_t* file, size_t size)
{
    if (file == nullptr || size != kBytes || file[0] > 1)
        return false;
    ixoScramble(file + kRecord, int32_t(sizeof(GameRecord)));
    ixoScramble(file + kName, int32_t(kNameBytes));
    if ((file[0] == 1) != isBigEndian())
        swapByteOrder(file + kRecord);
    return true;
}
