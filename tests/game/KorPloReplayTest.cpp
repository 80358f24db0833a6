// Tests for the replay data's header words and the two forms of a record's replay field.
#include "game/session/KorPloReplay.h"

#include "engine/core/IxoTextCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace KorPloReplay;

// Replay data of kDataBytes: a header {9, 20 + n, mode, seed, n} and n stream bytes of a
// pattern that touches every byte value; the bytes after the stream stay zero.
std::vector<uint8_t> replayData(size_t n, int mode = 1, uint32_t seed = 0xBEEF)
{
    // The buffer is full size whatever n is, so callers pass data.size() and leave it to the
    // length word to pick the used part. n must not exceed kStreamBytes, or the loop below writes
    // past the end.
    std::vector<uint8_t> data(kDataBytes, 0);
    setWord(data.data(), kWordMagic, kMagic);
    setWord(data.data(), kWordLength, uint32_t(kHeaderBytes + n));
    setWord(data.data(), kWordMode, uint32_t(mode));
    setWord(data.data(), kWordSeed, seed);
    setWord(data.data(), kWordStreamLength, uint32_t(n));
    // 37 is odd, so 256 steps in a row give 256 different bytes: 11, 48, 85 and so on, with k = 7
    // wrapping from 270 to 14. A shifted or dropped byte therefore shows up in a compare.
    for (size_t k = 0; k < n; ++k)
        data[kHeaderBytes + k] = uint8_t(k * 37 + 11);
    return data;
}

std::unique_ptr<GameRecord> zeroRecord()
{
    auto record = std::make_unique<GameRecord>();
    // Zeroes the padding between fields as well as the fields, which the layout test relies on
    // when it compares padding bytes.
    std::memset(record.get(), 0, sizeof(GameRecord));
    return record;
}

const char* fieldText(const GameRecord& record)
{
    // Callers use the result as a C string, so it suits a field in text form that has a zero after
    // its last character.
    return reinterpret_cast<const char*>(record.replay);
}

bool zeroFrom(const GameRecord& record, size_t first)
{
    // The reference keeps the array type, so sizeof gives the whole field of 163,925 bytes, not a
    // pointer's size. With first = 0 this asks whether the field is entirely empty.
    for (size_t k = first; k < sizeof record.replay; ++k)
        if (record.replay[k] != 0)
            return false;
    return true;
}

} // namespace

TEST(GameRecordLayout, FieldsLieAtTheirOffsetsInLittleEndian)
{
    auto record       = zeroRecord();
    // Each field gets a different value, so two fields that changed places would fail the byte
    // checks below.
    record->level     = -2;
    record->timeStamp = 0x01020304;
    record->qpm       = 5;
    record->lpm       = 6;
    record->lines     = 7;
    std::strcpy(record->ruleSetName, "QPF_m.gvr");
    // Marking the first and the last byte pins both ends of the field, at offsets 84 and 164,008.
    record->replay[0]                            = 0xAA;
    record->replay[GameRecord::kReplayBytes - 1] = 0xBB;
    record->duration                             = 0x0A0B0C0D;
    std::strcpy(record->modeName, "marathon");
    record->score = -1;

    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record.get());
    // Five words take 20 bytes, the rule set name 64, the replay 163,925, padding 3, the duration
    // 4, the mode name 64 and the score 4, which makes 164,084.
    EXPECT_EQ(sizeof(GameRecord), 164084u);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8),
              (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
    EXPECT_EQ(bytes[8], 5);
    EXPECT_EQ(bytes[12], 6);
    EXPECT_EQ(bytes[16], 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 20), "QPF_m.gvr");
    EXPECT_EQ(bytes[84], 0xAA);
    EXPECT_EQ(bytes[84 + 163925 - 1], 0xBB);
    // The replay has an odd size and ends at 164,009, so three zero padding bytes bring the
    // duration to 164,012, the next multiple of four. The last four bytes here are that duration,
    // low byte first.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 164009, bytes + 164016),
              (std::vector<uint8_t>{0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 164016), "marathon");
    EXPECT_EQ(std::vector<uint8_t>(bytes + 164080, bytes + 164084),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(KorPloReplay, HeaderWordsAreLittleEndianBytes)
{
    uint8_t data[kHeaderBytes] = {};
    // The seed is word 3, so it takes bytes 12 to 15. The first word still reading 0 afterwards
    // shows that the write did not reach it.
    setWord(data, kWordSeed, 0x11223344);
    EXPECT_EQ(std::vector<uint8_t>(data + 12, data + 16), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(word(data, kWordSeed), 0x11223344u);
    EXPECT_EQ(word(data, kWordMagic), 0u);
}

// Known text from an independent reference encoder: header {9, 23, 2, 0x1234, 3} big-endian,
// then the bytes 0B 05 3C.
TEST(KorPloReplay, TextFormPutsTheHeaderBigEndian)
{
    std::vector<uint8_t> data(kHeaderBytes + 3, 0);
    const uint32_t       header[kWordCount] = {9, 23, 2, 0x1234, 3};
    for (int k = 0; k < kWordCount; ++k)
        setWord(data.data(), k, header[k]);
    data[20]                          = 0x0B;
    data[21]                          = 0x05;
    data[22]                          = 0x3C;
    // A copy to compare with later: storeText swaps the header's byte order for the text and must
    // not do that in the caller's buffer.
    const std::vector<uint8_t> before = data;

    auto record = zeroRecord();
    std::memset(record->replay, 0x7A, sizeof record->replay); // old contents must go
    ASSERT_TRUE(storeText(*record, data.data(), data.size()));
    EXPECT_STREQ(fieldText(*record), "ccccb0ccc!<ccccbccc2-ccccc,+!3Pc");
    // 23 bytes make eight groups of three, the last one short, and each group gives four
    // characters: 32 in all. From there on the 0x7A fill must have been replaced by zeros.
    EXPECT_TRUE(zeroFrom(*record, 32));
    EXPECT_EQ(data, before) << "the source keeps its host-order header";

    // Decoding works within the one field: 32 characters shrink to 23 bytes, so the nine leftover
    // characters must be zeroed too. The header comes back in host order, or it would not equal
    // data.
    ASSERT_TRUE(decodeText(*record));
    EXPECT_EQ(std::vector<uint8_t>(record->replay, record->replay + 23), data);
    EXPECT_TRUE(zeroFrom(*record, 23));
}

// Bytes -> text -> bytes -> text gives back every byte of the first L, for lengths that end a
// six-bit group in each of the three ways, and for the largest replay.
TEST(KorPloReplay, RoundTripsKeepEveryByte)
{
    // With the 20 header bytes the lengths are 20, 21, 22, 145 and 122,900. Divided by three they
    // leave 2, 0, 1, 1 and 2, so each kind of last group occurs.
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(125), kStreamBytes}) {
        SCOPED_TRACE("stream bytes " + std::to_string(n));
        const std::vector<uint8_t> data   = replayData(n);
        const size_t               length = kHeaderBytes + n;

        auto record = zeroRecord();
        ASSERT_TRUE(storeText(*record, data.data(), data.size()));
        // A copy of the text, needed because decodeText overwrites the field it was read from.
        const std::string text = fieldText(*record);
        EXPECT_EQ(text.size(), encodeText6Length(length));

        ASSERT_TRUE(decodeText(*record));
        EXPECT_EQ(0, std::memcmp(record->replay, data.data(), length));
        EXPECT_TRUE(zeroFrom(*record, length));
        EXPECT_TRUE(isPlayable(*record));

        // encodeText is given no length, so it has to find the end of the data from the decoded
        // field itself. Equal text shows that the header survived as well as the stream.
        ASSERT_TRUE(encodeText(*record));
        EXPECT_EQ(fieldText(*record), text);

        auto bytes = zeroRecord();
        ASSERT_TRUE(storeBytes(*bytes, data.data(), data.size()));
        EXPECT_EQ(0, std::memcmp(bytes->replay, data.data(), length));
        EXPECT_TRUE(zeroFrom(*bytes, length));
    }
}

TEST(KorPloReplay, TheLargestReplayFillsTheFieldToItsLastText)
{
    const std::vector<uint8_t> data   = replayData(kStreamBytes);
    auto                       record = zeroRecord();
    ASSERT_TRUE(storeText(*record, data.data(), data.size()));
    // 122,900 bytes need 40,967 groups of three, and four characters for each make 163,868. The
    // field holds 163,925, which leaves 57 zero bytes, the first of them ending the text.
    EXPECT_EQ(std::strlen(fieldText(*record)), 163868u);
    EXPECT_TRUE(zeroFrom(*record, 163868));
}

// The length word decides how much is stored; it is held to 20 .. 122,900 and to the bytes given.
TEST(KorPloReplay, TheLengthWordIsClamped)
{
    struct Case {
        uint32_t lengthWord;
        size_t   size;
        size_t   stored;
    } cases[] = {
        {0, kDataBytes, kHeaderBytes},
        {19, kDataBytes, kHeaderBytes},
        {0xFFFFFFFF, kDataBytes, kDataBytes},
        {uint32_t(kDataBytes + 1), kDataBytes, kDataBytes},
        {uint32_t(kDataBytes), sizeof(GameRecord::replay), kDataBytes},
        {100, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthWord);
        // The buffer never gets smaller than kDataBytes, even in the row that passes a size of 50,
        // so there the size argument alone sets the limit. The nonzero fill makes the end of the
        // copied part visible.
        std::vector<uint8_t> data(std::max(c.size, kDataBytes), 0xC3);
        setWord(data.data(), kWordLength, c.lengthWord);
        // The row {100, 50, 50} shows the lower of two limits winning: the word asks for 100
        // bytes, 50 are given, 50 are used. A word of 0 or 19 is raised to 20.
        EXPECT_EQ(usedLength(data.data(), c.size), c.stored);

        auto text = zeroRecord();
        ASSERT_TRUE(storeText(*text, data.data(), c.size));
        EXPECT_EQ(std::strlen(fieldText(*text)), encodeText6Length(c.stored));

        auto bytes = zeroRecord();
        ASSERT_TRUE(storeBytes(*bytes, data.data(), c.size));
        // The last stored byte must be the fill and the byte after it zero, which fixes the copied
        // length exactly. For a stored length of 20 it is the top byte of the stream length word.
        EXPECT_EQ(bytes->replay[c.stored - 1], 0xC3);
        EXPECT_TRUE(zeroFrom(*bytes, c.stored));
    }
}

TEST(KorPloReplay, TooLittleDataStoresAnEmptyField)
{
    const std::vector<uint8_t> data   = replayData(4);
    auto                       record = zeroRecord();
    // A nonzero byte set beforehand proves that the failing call clears the field, rather than
    // leaving it as it was.
    record->replay[0]                 = 9;
    EXPECT_FALSE(storeText(*record, data.data(), kHeaderBytes - 1));
    EXPECT_TRUE(zeroFrom(*record, 0));
    record->replay[0] = 9;
    // A null source is refused even with a full size beside it, and the old contents are still
    // cleared.
    EXPECT_FALSE(storeBytes(*record, nullptr, kDataBytes));
    EXPECT_TRUE(zeroFrom(*record, 0));
}

// Damaged text decodes to nothing playable and never reads past the field.
TEST(KorPloReplay, DamagedTextDecodesToAnEmptyField)
{
    struct Case {
        const char* name;
        std::string text; // empty: the field is filled without a terminating zero
    } cases[] = {
        {"no terminating zero", ""},
        {"a length not a multiple of four", "ccccb0ccc!<ccccbccc2-ccccc,+!3P"},
        {"a character outside the alphabet", "ccccb0ccc!<cccc ccc2-ccccc,+!3Pc"},
        {"fewer bytes than a header", "ccccb0ccc!<c"},
        {"empty text", std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = zeroRecord();
        // An empty string selects the unterminated fill. The "empty text" row holds one zero
        // character, so its size is 1 and it takes the other branch.
        if (c.text.empty())
            std::memset(record->replay, '!', sizeof record->replay);
        else
            std::memcpy(record->replay, c.text.c_str(), c.text.size() + 1);
        EXPECT_FALSE(decodeText(*record));
        EXPECT_TRUE(zeroFrom(*record, 0));
        EXPECT_FALSE(isPlayable(*record));
    }
}

TEST(KorPloReplay, AcceptsOnlyAPlayableHeaderOfTheSessionsMode)
{
    // The rows with mode 4 and mode word 0xFFFFFFFF pass the matching session mode, 4 and -1, so
    // comparing the two modes is not enough to refuse them: the range 0 to 3 must be checked as
    // well.
    struct Case {
        const char* name;
        uint32_t    magic, length, mode;
        int         sessionMode;
        size_t      size;
        bool        accepted;
    } cases[] = {
        {"a played game", 9, 145, 2, 2, kDataBytes, true},
        {"the shortest", 9, 20, 0, 0, kDataBytes, true},
        {"the longest", 9, 122900, 3, 3, kDataBytes, true},
        {"wrong first word", 8, 145, 2, 2, kDataBytes, false},
        {"empty record", 0, 0, 0, 0, kDataBytes, false},
        {"mode outside 0..3", 9, 145, 4, 4, kDataBytes, false},
        {"another mode", 9, 145, 1, 2, kDataBytes, false},
        {"negative mode word", 9, 145, 0xFFFFFFFF, -1, kDataBytes, false},
        {"length below a header", 9, 19, 2, 2, kDataBytes, false},
        {"length past the stream", 9, 122901, 2, 2, kDataBytes, false},
        {"data shorter than a header", 9, 145, 2, 2, kHeaderBytes - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream length word stays 0 in each row, even beside a length of 145, so accepts does
        // not require the two to agree. That stricter rule belongs to playable.
        std::vector<uint8_t> data(kDataBytes, 0);
        setWord(data.data(), kWordMagic, c.magic);
        setWord(data.data(), kWordLength, c.length);
        setWord(data.data(), kWordMode, c.mode);
        EXPECT_EQ(accepts(data.data(), c.size, c.sessionMode), c.accepted);
    }
    EXPECT_FALSE(accepts(nullptr, kDataBytes, 0));
}

TEST(KorPloReplay, AnEmptyCacheRecordIsScoreMinusOneOnly)
{
    auto                       record = zeroRecord();
    const std::vector<uint8_t> data   = replayData(10);
    // The record holds a complete replay and a level, yet a score of -1 still makes it empty.
    // isEmpty and isPlayable answer separate questions, so a caller may need both.
    storeBytes(*record, data.data(), data.size());
    record->level = 5;
    record->score = -1;
    EXPECT_TRUE(isEmpty(*record));
    EXPECT_TRUE(isPlayable(*record));
    record->score = 0;
    EXPECT_FALSE(isEmpty(*record));
}

// A profile keeps or shows only a whole game: accepted, and the stream length agrees with the length.
TEST(KorPloReplay, PlayableNeedsTheStreamLengthOfTheLength)
{
    // The two lengths must differ by exactly the 20 header bytes: 145 goes with 125, not 124 or
    // 126. The pair 122,901 and 122,881 does agree, but is refused for going past the largest
    // replay.
    struct Case {
        uint32_t length, streamLength;
        bool     playable;
    } cases[] = {
        {145, 125, true},  {20, 0, true},           {122900, 122880, true},  {145, 124, false},
        {145, 126, false}, {20, 0xFFFFFFFF, false}, {122901, 122881, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> data(kDataBytes, 0);
        setWord(data.data(), kWordMagic, 9);
        setWord(data.data(), kWordLength, c.length);
        setWord(data.data(), kWordMode, 1);
        setWord(data.data(), kWordStreamLength, c.streamLength);
        EXPECT_EQ(playable(data.data(), data.size(), 1), c.playable);
        EXPECT_FALSE(playable(data.data(), data.size(), 2)) << "another mode";
    }
}
