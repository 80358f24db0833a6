// The decoder's callbacks over a file image in memory, and reading a whole file.
#include "audio/OggMemoryFile.h"
#include "PloOggFixture.h"
#include "audio/IxoOggSound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Fills the image so that byte i holds the value i, which lets a test tell from the first byte
// read where the read began. The position keeps its initial value until a test sets it.
OggMemoryFile imageOf(size_t size)
{
    OggMemoryFile image;
    for (size_t i = 0; i < size; ++i)
        image.data.push_back(static_cast<uint8_t>(i));
    return image;
}

} // namespace

TEST(OggMemoryFile, ReadAnswersWholeElementsAndStopsAtTheEnd)
{
    struct Case {
        size_t position, size, count;
        size_t elements, newPosition;
    };
    // A read counts whole elements: from position 3 of 10, 7 bytes are left, so two elements of 4
    // yield one and the position moves to 7, not 10. The SIZE_MAX rows have a size times count, or
    // a position plus length, that could wrap, so the limit has to come from the bytes left.
    const Case cases[] = {
        {0, 1, 4, 4, 4}, {8, 1, 4, 2, 10}, {10, 1, 4, 0, 10},      {12, 1, 4, 0, 12},        {0, 4, 3, 2, 8},
        {3, 4, 2, 1, 7}, {0, 0, 5, 0, 0},  {0, SIZE_MAX, 2, 0, 0}, {0, 1, SIZE_MAX, 10, 10},
    };
    for (const Case& c : cases) {
        OggMemoryFile image = imageOf(10);
        image.position      = c.position;
        uint8_t out[16]     = {};
        EXPECT_EQ(OggMemoryFile_read(out, c.size, c.count, &image), c.elements)
            << "at " << c.position << ", " << c.count << " of " << c.size;
        EXPECT_EQ(image.position, c.newPosition);
        // With no element read there is no first byte to compare, and out still holds its zeros.
        if (c.elements > 0) {
            EXPECT_EQ(out[0], static_cast<uint8_t>(c.position));
        }
    }
}

TEST(OggMemoryFile, SeekClampsToTheImageAndRefusesAnUnknownOrigin)
{
    struct Case {
        size_t      position;
        ogg_int64_t offset;
        int         whence;
        int         result;
        size_t      newPosition;
    };
    // Targets outside 0 to 10 are pulled to the nearer end: 5 + 9 gives 10 and 5 - 9 gives 0. The
    // INT64 rows must clamp without the sum overflowing, and origin 7 leaves the position at 5.
    const Case cases[] = {
        {5, 3, SEEK_SET, 0, 3},         {5, 30, SEEK_SET, 0, 10},        {5, -1, SEEK_SET, 0, 0},
        {5, 2, SEEK_CUR, 0, 7},         {5, 9, SEEK_CUR, 0, 10},         {5, -9, SEEK_CUR, 0, 0},
        {5, 0, SEEK_END, 0, 10},        {5, -4, SEEK_END, 0, 6},         {5, 4, SEEK_END, 0, 10},
        {5, INT64_MIN, SEEK_CUR, 0, 0}, {5, INT64_MAX, SEEK_END, 0, 10}, {5, 0, 7, -1, 5},
    };
    for (const Case& c : cases) {
        OggMemoryFile image = imageOf(10);
        image.position      = c.position;
        EXPECT_EQ(OggMemoryFile_seek(&image, c.offset, c.whence), c.result)
            << c.offset << " from " << c.whence;
        EXPECT_EQ(image.position, c.newPosition) << c.offset << " from " << c.whence;
        EXPECT_EQ(OggMemoryFile_tell(&image), static_cast<long>(c.newPosition));
    }
    // After a seek to the end there is nothing more to read.
    OggMemoryFile image = imageOf(10);
    OggMemoryFile_seek(&image, 0, SEEK_END);
    uint8_t out[4];
    EXPECT_EQ(OggMemoryFile_read(out, 1, 4, &image), 0u);
    EXPECT_EQ(OggMemoryFile_close(&image), 1);
    EXPECT_EQ(image.data.size(), 10u) << "closing leaves the image to its owner";
}

TEST(OggMemoryFile, LoadReadsAWholeFileAndRefusesOneTooLarge)
{
    PloTempFolder     folder;
    const std::string path = folder.file("f.bin");
    ASSERT_TRUE(PloOgg::writeBytes(path, std::vector<uint8_t>(1000, 7)));
    std::vector<uint8_t> data;
    EXPECT_EQ(OggMemoryFile_load(path, 1000, data), OggFileLoad::Ok);
    EXPECT_EQ(data, std::vector<uint8_t>(1000, 7));
    // The vector still holds the 1000 bytes of the load before, so finding it empty shows that a
    // refused load clears its output.
    EXPECT_EQ(OggMemoryFile_load(path, 999, data), OggFileLoad::TooLarge);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(OggMemoryFile_load(folder.file("none"), 1000, data), OggFileLoad::NotFound);
    EXPECT_EQ(OggMemoryFile_load(folder.path(), 1000, data), OggFileLoad::ReadFailed) << "a folder";
}

// A chained file whose later link is damaged: the library's open scans the links, fails and loses
// a few bytes of its own on the way out. Both readers refuse the file, and in the sanitizer build
// the leak checker, which looks at this test's process as it ends, finds nothing: the loss is the
// library's, not something a caller failed to free.
TEST(OggMemoryFile, ADamagedChainedFileIsRefusedAndLeavesNothingBehind)
{
    OggMemoryFile image;
    ASSERT_EQ(OggMemoryFile_load(PLO_SOURCE_DIR "/tests/fuzz/corpus/fuzz_music_stream/damaged-chain.ogg",
                                 1 << 20, image.data),
              OggFileLoad::Ok);
    OggVorbis_File decoder;
    image.position = 123;
    EXPECT_LT(OggMemoryFile_open(image, decoder), 0);
    IxoOggSound sound;
    EXPECT_STREQ(IxoOggSound_decode(image, 1 << 20, sound), "not an Ogg Vorbis file");

    // A whole file still opens from its start, whatever the position was, and is cleared by its owner.
    PloTempFolder     folder;
    const std::string path = folder.file("tone.ogg");
    ASSERT_TRUE(PloOgg::encode(path, PloOgg::tone(11025, 1, 22050), 1, 22050));
    OggMemoryFile whole;
    whole.data     = PloOgg::readBytes(path);
    whole.position = whole.data.size();
    ASSERT_EQ(OggMemoryFile_open(whole, decoder), 0);
    EXPECT_EQ(ov_info(&decoder, -1)->channels, 1);
    EXPECT_EQ(ov_pcm_total(&decoder, -1), 11025);
    ov_clear(&decoder);
}
