// The signal blocks the generator's files depend on: the speaker's WAVE reader against short
// and hostile bytes, the loop-aware limiter, and the speech upsampler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tools/soundgen/IxoGenDsp.h"
#include "tools/soundgen/IxoGenVoice.h"

namespace {

// Checks signal code on data built in memory, with no files involved. The small writers append
// little-endian numbers and four-letter tags to a byte vector, and wave() uses them to build a
// WAVE image whose header fields a test can set wrongly. The reader tests pass such images, whole,
// cut or altered, to IxoGenVoices::readWave. The limiter and upsampler tests start from computed
// sine tones, so the expected value of a sample is known exactly.
void put32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

void put16(std::vector<unsigned char>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void tag(std::vector<unsigned char>& b, const char* four)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(four[i]));
}

// A WAVE image of mono 16-bit samples; `dataSize` as written in the header.
std::vector<unsigned char> wave(const std::vector<int16_t>& samples, uint32_t dataSize, uint16_t channels = 1,
                                uint16_t bits = 16)
{
    std::vector<unsigned char> b;
    tag(b, "RIFF");
    // The total size is left at its maximum, as a program does that writes to a pipe and cannot
    // know the length in advance. The reader must not depend on it.
    put32(b, 0xffffffffu);
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, channels);
    put32(b, 22050);
    // Bytes per second, 22050 * 2, and the block size after it stay at their mono 16-bit values
    // even when `channels` or `bits` differ, so a refused image differs from a good one in a
    // single field.
    put32(b, 44100);
    put16(b, 2);
    put16(b, bits);
    tag(b, "data");
    put32(b, dataSize);
    for (int16_t s : samples)
        put16(b, uint16_t(s));
    return b;
}

TEST(SpeakerWave, ReadsStreamedAndSizedData)
{
    std::vector<int16_t> samples = {0, 16384, -32768, 32767};
    // The four samples take 8 bytes. The second size claims far more than is there, as in a
    // streamed file, and the reader must then take what bytes exist.
    for (uint32_t size : {8u, 0xffffffffu}) {
        IxoGenDsp::Samples out;
        int                rate = 0;
        std::string        error;
        ASSERT_TRUE(IxoGenVoices::readWave(wave(samples, size), out, rate, error)) << error;
        EXPECT_EQ(rate, 22050);
        ASSERT_EQ(out.size(), 4u);
        // Samples are divided by 32768: 16384 gives 0.5 and -32768 gives exactly -1.
        EXPECT_FLOAT_EQ(out[1], 0.5f);
        EXPECT_FLOAT_EQ(out[2], -1.0f);
    }
    // A size shorter than the bytes reads only what it says.
    IxoGenDsp::Samples out;
    int                rate = 0;
    std::string        error;
    ASSERT_TRUE(IxoGenVoices::readWave(wave(samples, 4), out, rate, error));
    // 4 bytes are two samples; the other two follow in the buffer but lie outside the block.
    EXPECT_EQ(out.size(), 2u);
}

TEST(SpeakerWave, RefusesWhatIsNotSixteenBitMono)
{
    std::vector<int16_t>       samples = {1, 2, 3};
    std::vector<unsigned char> good    = wave(samples, 6);
    // The RIFF header takes 12 bytes and the format block 8 + 16, so byte 36 is where the data tag
    // would begin.
    std::vector<unsigned char> noData(good.begin(), good.begin() + 36);
    // The body of the format block starts at byte 20, so a cut at 28 leaves 8 of its 16 bytes.
    std::vector<unsigned char> shortFormat(good.begin(), good.begin() + 28);
    std::vector<unsigned char> notRiff   = good;
    notRiff[0]                           = 'X';
    std::vector<unsigned char> hugeChunk = good;
    // Bytes 16 to 19 hold the size of the format block, lowest byte first, so this makes it
    // 0x7fffffff. An oversized data block is read as a stream, but an oversized format block is
    // refused.
    hugeChunk[16] = 0xff, hugeChunk[17] = 0xff, hugeChunk[18] = 0xff, hugeChunk[19] = 0x7f;
    std::vector<unsigned char> dataFirst;
    tag(dataFirst, "RIFF");
    put32(dataFirst, 0);
    tag(dataFirst, "WAVE");
    tag(dataFirst, "data");
    put32(dataFirst, 2);
    put16(dataFirst, 7);
    const struct {
        const char*                what;
        std::vector<unsigned char> bytes;
    } kCases[] = {
        {"empty", {}},
        {"not RIFF", notRiff},
        {"stereo", wave(samples, 6, 2)},
        {"8-bit", wave(samples, 6, 1, 8)},
        {"no data block", noData},
        {"cut inside the format", shortFormat},
        {"a chunk larger than the file", hugeChunk},
        {"data before the format", dataFirst},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        IxoGenDsp::Samples out;
        int                rate = 0;
        std::string        error;
        EXPECT_FALSE(IxoGenVoices::readWave(c.bytes, out, rate, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(Limiter, HoldsTheCeilingAndALoopsGainRunsOnAcrossItsEnd)
{
    // A very loud burst opens the buffer and a milder one closes it. Treated as a loop, the
    // frames on both sides of the seam get the same gain; treated straight, they do not.
    const size_t n = 44100;
    // 1000 Hz completes exactly 1000 periods in the 44100 frames, so the tone itself runs on
    // smoothly across the seam.
    auto tone = [](size_t i) { return float(std::sin(2.0 * IxoGenDsp::kPi * 1000.0 * double(i) / 44100.0)); };
    auto amplitude = [&](size_t i) { return i < 300 ? 4.0f : i >= n - 300 ? 1.2f : 0.3f; };
    IxoGenDsp::Samples looped(n * 2);
    for (size_t i = 0; i < n; ++i)
        looped[2 * i] = looped[2 * i + 1] = tone(i) * amplitude(i);
    // Copied before the first call, because limit changes its buffer in place.
    IxoGenDsp::Samples straight = looped;
    IxoGenDsp::limit(looped, 2, 0.84f, true);
    IxoGenDsp::limit(straight, 2, 0.84f, false);
    EXPECT_LE(IxoGenDsp::peak(looped), 0.84f + 1e-6f);
    EXPECT_LE(IxoGenDsp::peak(straight), 0.84f + 1e-6f);
    // Output divided by input gives the gain the limiter applied. The tone is 0 at frame 0, so the
    // checks near the seam use frames 3 and n - 3.
    auto gain = [&](const IxoGenDsp::Samples& s, size_t i) { return s[2 * i] / (tone(i) * amplitude(i)); };
    EXPECT_NEAR(gain(looped, n - 3), gain(looped, 3), 0.02f);
    // Alone, the closing burst needs a gain of about 0.84 / 1.2 = 0.7 and the opening one 0.84 / 4
    // = 0.21, so without the loop the two sides lie about 0.49 apart.
    EXPECT_GT(gain(straight, n - 3) - gain(straight, 3), 0.3f);
    // The quiet middle is left alone.
    EXPECT_NEAR(gain(looped, n / 2), 1.0f, 0.01f);
}

TEST(Upsampler, KeepsATonesLevelAndPitch)
{
    IxoGenDsp::Samples tone(2205);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(2.0 * IxoGenDsp::kPi * 1000.0 * double(i) / 22050.0));
    IxoGenDsp::Samples up = IxoGenDsp::upsample2(tone);
    ASSERT_EQ(up.size(), tone.size() * 2);
    double worst = 0.0;
    // The reference is the same sine computed at 44100 Hz, so a shift in time would fail as well
    // as a wrong level. The 200 samples at each end are left out because a filter lacks neighbours
    // there.
    for (size_t i = 200; i < up.size() - 200; ++i)
        worst = std::max(
            worst, std::fabs(up[i] - 0.5 * std::sin(2.0 * IxoGenDsp::kPi * 1000.0 * double(i) / 44100.0)));
    // 0.005 is one percent of the tone's amplitude of 0.5.
    EXPECT_LT(worst, 0.005);
}

} // namespace
