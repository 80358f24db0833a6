// The sound and music files the build made, judged as the game and a player meet them: every
// name of the game's sound and music lists exists, decodes to what the generator reported, in
// the layout the player accepts, loud enough but never clipped, without clicks, and the music
// loops without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vorbis/vorbisfile.h>

#include "tools/soundgen/IxoGenDsp.h"

namespace {

const std::filesystem::path kSoundFolder = std::filesystem::path(PLO_RUN_DIR) / "rsrc" / "SFX";

// The names the game asks for (ids 0 to 49, 15 has none), as the platform opens them.
const char* const kSounds[] = {"SFX_Splash",
                               "SFX_ButtonHover",
                               "SFX_ButtonUp",
                               "SFX_GameStart",
                               "SFX_GameOver",
                               "SFX_LevelUp",
                               "SFX_PieceMoveLR",
                               "SFX_PieceTouchLR",
                               "SFX_PieceRotateLR",
                               "SFX_PieceRotateFail",
                               "SFX_PieceHold",
                               "SFX_PieceSoftDrop",
                               "SFX_PieceHardDrop",
                               "SFX_PieceTouchDown",
                               "SFX_PieceLockdown",
                               "SFX_SpecialLineClearSingle",
                               "SFX_SpecialLineClearDouble",
                               "SFX_SpecialLineClearTriple",
                               "SFX_SpecialPlomir",
                               "SFX_SpecialTSpin",
                               "SFX_SpecialTSpinSingle",
                               "SFX_SpecialTSpinDouble",
                               "SFX_SpecialTSpinTriple",
                               "VO_B2BPLOMR",
                               "VO_B2BTSPIN",
                               "SFX_SpecialCombo",
                               "VO_01TIC",
                               "VO_02TIC",
                               "VO_03TIC",
                               "VO_04TIC",
                               "VO_05TIC",
                               "VO_06TIC",
                               "VO_07TIC",
                               "VO_08TIC",
                               "VO_09TIC",
                               "VO_10TIC",
                               "VO_20sec",
                               "VO_30sec",
                               "VO_COUNTDWN",
                               "VO_EXLNT",
                               "VO_RECTIME",
                               "VO_AMAZING",
                               "VO_BRILLIANT",
                               "VO_FANTSTC",
                               "VO_VRYGOOD",
                               "VO_WOW",
                               "VO_WONDRFL",
                               "VO_THTGREAT",
                               "VO_TIME"};
// The prefix of a name decides how the tests judge the file: "Music_" means stereo and a long
// loop, "SFX_" a short effect, and what is left is taken for a voice.
const char* const kMusic[]  = {"Music_Lantern", "Music_ZigZag", "Music_LanternDream"};

// A file that could not be opened stays at 0 channels, and frames() then answers 0 instead of
// dividing by zero.
struct Decoded {
    int                channels = 0;
    long               rate     = 0;
    std::vector<float> samples; // interleaved
    size_t             frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

// Decodes the way the player does: 16-bit signed little-endian through vorbisfile.
bool decode(const std::filesystem::path& path, Decoded& out)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return false;
    // info belongs to file and goes with ov_clear, so channels and rate are copied out.
    vorbis_info* info = ov_info(&file, -1);
    out.channels      = info->channels;
    out.rate          = info->rate;
    char buffer[16384];
    int  section = 0;
    long got;
    // ov_read gives at most one buffer and may give less, so it is called until nothing is left.
    // The uint8_t casts keep a negative char from spreading its sign into the high byte; the cast
    // to int16_t then gives the whole its sign: bytes 00 80 make 0x8000, which is -32768 and comes
    // out as -1.0.
    while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0)
        for (long i = 0; i + 1 < got; i += 2)
            out.samples.push_back(float(int16_t(uint16_t(uint8_t(buffer[i]) | uint8_t(buffer[i + 1]) << 8))) /
                                  32768.0f);
    ov_clear(&file);
    return got == 0;
}

// "name channels rate frames" of every file the generator made.
std::map<std::string, size_t> manifestFrames()
{
    std::map<std::string, size_t> frames;
    std::ifstream                 in(PLO_SOUND_MANIFEST);
    std::string                   name;
    int                           channels = 0, rate = 0;
    size_t                        count = 0;
    while (in >> name >> channels >> rate >> count)
        frames[name] = count;
    return frames;
}

// Largest change between neighbouring samples of one channel within [from, to).
float largestStep(const Decoded& d, int channel, size_t from, size_t to)
{
    float step = 0.0f;
    for (size_t i = from + 1; i < to; ++i)
        step = std::max(step, std::fabs(d.samples[i * size_t(d.channels) + size_t(channel)] -
                                        d.samples[(i - 1) * size_t(d.channels) + size_t(channel)]));
    return step;
}

// Level against full scale, over all channels together: a constant 0.1 gives 10 * log10(0.01) =
// -20 dB. The floor of 1e-12 makes silence -120 dB instead of minus infinity, and the count of at
// least 1 covers an empty file.
double rmsDb(const Decoded& d)
{
    double sum = 0.0;
    for (float s : d.samples)
        sum += double(s) * s;
    return 10.0 * std::log10(std::max(1e-12, sum / double(std::max<size_t>(1, d.samples.size()))));
}

class SoundFiles : public ::testing::Test {
protected:
    // Runs once before the suite, so the tests share one decoding of the files. cDecoded[name]
    // makes the entry whether or not decode succeeds, and the result is not looked at: a file that
    // cannot be opened stays in the map with rate 0, and the first test reports it.
    static void SetUpTestSuite()
    {
        cManifest = manifestFrames();
        for (const char* name : kSounds)
            decode(kSoundFolder / (std::string(name) + ".ogg"), cDecoded[name]);
        for (const char* name : kMusic)
            decode(kSoundFolder / (std::string(name) + ".ogg"), cDecoded[name]);
    }
    static std::map<std::string, size_t>  cManifest;
    static std::map<std::string, Decoded> cDecoded;
};

std::map<std::string, size_t>  SoundFiles::cManifest;
std::map<std::string, Decoded> SoundFiles::cDecoded;

TEST_F(SoundFiles, EveryNameOfTheGameDecodesToTheLengthTheGeneratorReported)
{
    for (const auto& [name, decoded] : cDecoded) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cManifest.count(name)) << "the generator made no " << name;
        EXPECT_EQ(decoded.rate, 44100);
        EXPECT_EQ(decoded.channels, name.rfind("Music_", 0) == 0 ? 2 : 1);
        EXPECT_EQ(decoded.frames(), cManifest[name]);
    }
    // Each decoded name was found in the manifest above, so equal sizes mean that both hold the
    // same names.
    EXPECT_EQ(cManifest.size(), cDecoded.size()) << "the generator made files the game never asks for";
}

TEST_F(SoundFiles, NothingIsSilentOrClippedAndEffectsShareOneLoudness)
{
    // Both start at the far end of the scale, so that the first file measured replaces them.
    double quietest = 0.0, loudest = -100.0;
    for (const auto& [name, d] : cDecoded) {
        SCOPED_TRACE(name);
        EXPECT_LT(IxoGenDsp::peak(d.samples), 0.99f);
        EXPECT_GT(rmsDb(d), -40.0);
        if (name.rfind("Music_", 0) == 0)
            continue;
        double loudness = IxoGenDsp::loudnessDb(d.samples, d.channels);
        quietest        = std::min(quietest, loudness);
        loudest         = std::max(loudest, loudness);
    }
    // The quick ticks of the falling piece sit a few dB under the rest, no further.
    EXPECT_LT(loudest - quietest, 8.0);
    // The spread alone would accept a set that is evenly too quiet; this bounds the level itself.
    EXPECT_GT(quietest, -24.0);
}

TEST_F(SoundFiles, EffectsAreShortVoicesLastTheirWordsAndNothingStartsOrEndsWithAClick)
{
    for (const auto& [name, d] : cDecoded) {
        if (name.rfind("Music_", 0) == 0)
            continue;
        SCOPED_TRACE(name);
        double seconds = double(d.frames()) / 44100.0;
        if (name.rfind("SFX_", 0) == 0) {
            EXPECT_LT(seconds, 2.0);
        } else {
            EXPECT_GT(seconds, 0.4);
            EXPECT_LT(seconds, 3.0);
        }
        // An ASSERT, because front and back may not be called on an empty vector.
        ASSERT_GT(d.frames(), 100u);
        EXPECT_LT(std::fabs(d.samples.front()), 0.03f);
        EXPECT_LT(std::fabs(d.samples.back()), 0.03f);
    }
}

// The count-down says one number a second: each has ended, hall and all, before the next.
TEST_F(SoundFiles, EachCountVoiceEndsWithinItsSecond)
{
    for (int n = 1; n <= 10; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "VO_%02dTIC", n);
        SCOPED_TRACE(name);
        // Looked up with count first, since operator[] would add an empty entry for a missing name
        // to the map the tests share.
        ASSERT_TRUE(cDecoded.count(name));
        const double seconds = double(cDecoded[name].frames()) / 44100.0;
        EXPECT_LE(seconds, 0.9);
        EXPECT_GT(seconds, 0.4) << "the word is not cut";
    }
}

TEST_F(SoundFiles, MusicLoopsJoinWithoutAStep)
{
    for (const char* name : kMusic) {
        SCOPED_TRACE(name);
        const Decoded& d       = cDecoded[name];
        double         seconds = double(d.frames()) / 44100.0;
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 120.0);
        // Whole stereo read chunks of the music player, so none is left partial at the loop.
        EXPECT_EQ(d.frames() % 2756, 0u);
        const size_t window = 44100 / 20, n = d.frames();
        for (int c = 0; c < 2; ++c) {
            float seam   = std::fabs(d.samples[size_t(c)] - d.samples[(n - 1) * 2 + size_t(c)]);
            // The seam is measured against the music's own movement: it may be no larger than the
            // largest step of the same channel in the 50 ms (2205 frames) before and after it, so
            // a lively passage is allowed more than a calm one.
            float around = std::max(largestStep(d, c, 0, window), largestStep(d, c, n - window, n));
            EXPECT_LE(seam, around) << "channel " << c;
            // The last and first 50 ms are equally loud: the end does not fade or stop.
            double endPower = 0.0, startPower = 0.0;
            for (size_t i = 0; i < window; ++i) {
                endPower += std::pow(d.samples[(n - window + i) * 2 + size_t(c)], 2.0f);
                startPower += std::pow(d.samples[i * 2 + size_t(c)], 2.0f);
            }
            // 12 dB is a factor of about 16 in power, either way. If just one side is silent the
            // logarithm is infinite and the check fails.
            EXPECT_NEAR(10.0 * std::log10(endPower / startPower), 0.0, 12.0);
        }
    }
}

TEST_F(SoundFiles, AllTheAudioStaysSmall)
{
    // The files the game names, not whatever else stands in the folder while other tests run.
    uintmax_t bytes = 0;
    // file_size throws when a file is missing, which fails the test.
    for (const char* name : kSounds)
        bytes += std::filesystem::file_size(kSoundFolder / (std::string(name) + ".ogg"));
    for (const char* name : kMusic)
        bytes += std::filesystem::file_size(kSoundFolder / (std::string(name) + ".ogg"));
    EXPECT_LT(bytes, 8u * 1024 * 1024);
}

TEST(SoundGenerator, MakesTheSameBytesAgain)
{
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("soundgen-again-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // One effect, one voice and one track, so each kind is generated a second time.
    const std::string names   = "SFX_SpecialPlomir,VO_WOW,Music_ZigZag";
    std::string       command = std::string(PLO_SOUNDGEN) +
                          " --sound " PLO_SOURCE_DIR "/assets/sound --music " PLO_SOURCE_DIR
                          "/assets/music --out " +
                          folder.string() + " --only " + names;
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"SFX_SpecialPlomir", "VO_WOW", "Music_ZigZag"}) {
        SCOPED_TRACE(name);
        std::ifstream     again(folder / (std::string(name) + ".ogg"), std::ios::binary);
        std::ifstream     built(kSoundFolder / (std::string(name) + ".ogg"), std::ios::binary);
        std::stringstream a, b;
        a << again.rdbuf();
        b << built.rdbuf();
        // Two missing files would both read as empty and compare equal; the size check rules that
        // out.
        EXPECT_GT(a.str().size(), 1000u);
        // EXPECT_EQ would print both binary files when they differ.
        EXPECT_TRUE(a.str() == b.str());
    }
    std::filesystem::remove_all(folder);
}

} // namespace
