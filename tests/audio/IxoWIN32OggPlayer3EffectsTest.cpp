// Sound effects on the real OpenAL Soft, rendered into memory: samples, volumes, the limit of 16.
#include "PloPlayerRig.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Checks sound effects by comparing rendered output with the decoded samples of the same file. The
// tests share one path: load a sound into a slot, queue a request, run a pass that starts it, then
// render, which moves the sound forward in time. A source that has played out stays counted until
// a later pass reaps it, so tests of cleanup run another pass after rendering. Counts of OpenAL
// calls show what the player did where the samples alone cannot.
constexpr int kStereoFrames = 4410; // 0.1 s at 44.1 kHz

// Stereo output at the file's own rate is the decoded samples times the gain, exactly.
void expectStereoSamples(const std::vector<float>& out, const std::vector<int16_t>& reference, float gain)
{
    // A fatal failure here leaves this helper, not the calling test, and keeps the loop from
    // reading past the output.
    ASSERT_GE(out.size(), reference.size());
    // Mismatches are counted and reported once, since a wrong gain could otherwise print thousands
    // of failures.
    size_t wrong = 0;
    for (size_t i = 0; i < reference.size(); ++i)
        if (std::fabs(out[i] - gain * reference[i] / 32768.0f) > 1e-6f)
            ++wrong;
    EXPECT_EQ(wrong, 0u) << "of " << reference.size();
    EXPECT_EQ(peak(out, reference.size()), 0.0f) << "silence after the sound";
}

struct Loaded {
    std::string          path;
    std::vector<int16_t> reference;
};

// The reference is the decoded file, not the generated tone, because Vorbis is lossy and the two
// differ. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
Loaded loadStereo(PloPlayerRig& rig, int slot)
{
    Loaded sound;
    sound.path      = rig.ogg("stereo.ogg", PloOgg::tone(kStereoFrames, 2, 44100), 2, 44100);
    sound.reference = PloOgg::decode(sound.path);
    EXPECT_EQ(sound.reference.size(), 2u * kStereoFrames);
    EXPECT_TRUE(rig.player.LoadSound(slot, sound.path));
    return sound;
}

} // namespace

TEST(IxoWIN32OggPlayer3Effects, StereoEffectRendersItsDecodedSamplesAtTheRequestedVolume)
{
    // Half volume makes a wrong gain visible. The 441 extra frames (10 ms) carry the source past
    // its end, so the second pass finds it stopped and deletes it.
    PloPlayerRig rig;
    const Loaded sound = loadStereo(rig, 7);
    rig.player.QueueSound(7, 0.5f);
    EXPECT_EQ(peak(rig.render(441)), 0.0f) << "nothing before the pass";
    rig.pass();
    EXPECT_EQ(rig.player.ActiveSoundCount(), 1u);
    expectStereoSamples(rig.render(kStereoFrames + 441), sound.reference, 0.5f);
    rig.pass();
    EXPECT_EQ(rig.player.ActiveSoundCount(), 0u) << "the stopped source is reaped";
    EXPECT_EQ(rig.count("alDeleteSources"), 1u);
}

TEST(IxoWIN32OggPlayer3Effects, MonoEffectIsResampledWithinTheResamplerTolerance)
{
    PloPlayerRig               rig;
    const int                  frames    = 2205; // 0.1 s at 22.05 kHz, played at 44.1 kHz
    const std::string          path      = rig.ogg("mono.ogg", PloOgg::tone(frames, 1, 22050), 1, 22050);
    const std::vector<int16_t> reference = PloOgg::decode(path);
    ASSERT_EQ(reference.size(), static_cast<size_t>(frames));
    ASSERT_TRUE(rig.player.LoadSound(3, path));
    rig.player.QueueSound(3, 1.0f);
    rig.pass();
    const std::vector<float> out = rig.render(2 * frames + 100);
    // A centred mono source reaches both sides alike; fit its level, then look at what is left.
    double              along = 0.0, energy = 0.0;
    // Doubling the rate puts a new sample between each two decoded ones. Even positions expect the
    // decoded sample and odd ones the mean of its neighbours; stopping one short of the end keeps
    // reference[at + 1] in range.
    std::vector<double> expected(2 * static_cast<size_t>(frames));
    for (size_t i = 0; i + 1 < expected.size(); ++i) {
        const size_t at = i / 2;
        expected[i]     = (i % 2 == 0 ? reference[at] : 0.5 * (reference[at] + reference[at + 1])) / 32768.0;
    }
    for (size_t i = 0; i + 1 < expected.size(); ++i) {
        EXPECT_EQ(out[2 * i], out[2 * i + 1]);
        along += expected[i] * out[2 * i];
        energy += expected[i] * expected[i];
    }
    // The least-squares level: the single gain that brings the expected samples closest to the
    // output. What remains after it is an error of shape, not of loudness.
    const double level    = along / energy;
    double       residual = 0.0;
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        residual += std::pow(out[2 * i] - level * expected[i], 2);
    EXPECT_GT(level, 0.5);
    EXPECT_LT(level, 1.0);
    // The root of residual over energy is the error relative to the sound, here below 2 percent.
    EXPECT_LT(std::sqrt(residual / energy), 0.02) << "shape of the sound against its decode";
    // The offset counts interleaved samples: 2 * frames stereo frames of sound, then 4 more frames
    // for the resampler to run out.
    EXPECT_EQ(peak(out, 4 * static_cast<size_t>(frames) + 8), 0.0f);
}

// A request with volume -1 takes the sound volume current at the pass, not at the request.
TEST(IxoWIN32OggPlayer3Effects, VolumeIsTakenWhenThePassStartsTheSound)
{
    struct Case {
        const char* name;
        float       before;  // sound volume when the request is made
        float       request; // the request's own volume; -1: the sound volume
        float       after;   // sound volume set between the request and the pass
        float       gain;
    };
    const Case cases[] = {
        {"changed between request and pass", 1.0f, -1.0f, 0.25f, 0.25f},
        {"explicit volume ignores the sound volume", 1.0f, 0.5f, 0.25f, 0.5f},
        {"volume 0 is silence", 1.0f, -1.0f, 0.0f, 0.0f},
        {"a negative volume setting is silence", 1.0f, -1.0f, -3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps volumes and playing sources from carrying over.
        PloPlayerRig rig;
        const Loaded sound = loadStereo(rig, 0);
        rig.player.SetSoundVolume(c.before);
        rig.player.QueueSound(0, c.request);
        rig.player.SetSoundVolume(c.after);
        rig.pass();
        // With gain 0 each sample must be silent. The render is exactly as long as the sound, so
        // the check after its end covers no samples.
        expectStereoSamples(rig.render(kStereoFrames), sound.reference, c.gain);
    }
}

TEST(IxoWIN32OggPlayer3Effects, SixteenPlayAtOnceAndTheRestOfAPassIsDropped)
{
    PloPlayerRig rig;
    const Loaded sound = loadStereo(rig, 1);
    // One request more than the limit.
    for (int i = 0; i < 17; ++i)
        rig.player.audioPlaySound(1);
    rig.pass();
    EXPECT_EQ(rig.player.ActiveSoundCount(), 16u);
    EXPECT_EQ(rig.player.QueuedSoundCount(), 0u) << "the seventeenth is dropped, not delayed";
    EXPECT_EQ(rig.count("alSourcePlay"), 16u);
    // Sixteen copies of the sound, at once.
    std::vector<float> out = rig.render(kStereoFrames);
    // Index 200 is the left sample of frame 100. Sixteen copies in step add up to 16 times the
    // sample, and the wider tolerance allows for rounding in the sum.
    EXPECT_NEAR(out[2 * 100], 16.0f * sound.reference[2 * 100] / 32768.0f, 1e-4f);

    // They have all stopped, but processing comes before reaping: a request in the next pass
    // still finds sixteen and is dropped.
    rig.render(441);
    rig.player.audioPlaySound(1);
    rig.pass();
    // The same pass drops the request and then reaps all sixteen, so the play count stays at 16
    // while the delete count reaches it.
    EXPECT_EQ(rig.player.ActiveSoundCount(), 0u);
    EXPECT_EQ(rig.count("alSourcePlay"), 16u);
    EXPECT_EQ(rig.count("alDeleteSources"), 16u);

    rig.player.audioPlaySound(1);
    rig.pass();
    EXPECT_EQ(rig.player.ActiveSoundCount(), 1u) << "after the sixteen ended, sounds play again";
    expectStereoSamples(rig.render(kStereoFrames + 100), sound.reference, 1.0f);
}

// The source is started although the slot has no sound. OpenAL stops a source without a buffer at
// once, so the next pass can reap it.
TEST(IxoWIN32OggPlayer3Effects, AnUnloadedSlotIsSilentAndItsSourceIsReaped)
{
    PloPlayerRig rig;
    rig.player.QueueSound(9, 1.0f);
    rig.pass();
    EXPECT_EQ(rig.count("alSourcePlay"), 1u);
    EXPECT_EQ(peak(rig.render(2205)), 0.0f);
    rig.pass();
    EXPECT_EQ(rig.player.ActiveSoundCount(), 0u);
    EXPECT_EQ(rig.count("alDeleteSources"), 1u);
}

// Every refused file leaves the slot with the sound it had and says why in the log.
TEST(IxoWIN32OggPlayer3Effects, HostileFilesAreRefusedAndTheSlotKeepsItsSound)
{
    PloPlayerRig               rig;
    const Loaded               sound = loadStereo(rig, 5);
    const std::vector<uint8_t> good  = PloOgg::readBytes(sound.path);
    // Guards the copy of the first 200 bytes below.
    ASSERT_GT(good.size(), 200u);

    const std::string notOgg = rig.folder.file("not-ogg.ogg");
    PloOgg::writeBytes(notOgg, std::vector<uint8_t>(4096, 'x'));
    const std::string truncated = rig.folder.file("truncated.ogg");
    PloOgg::writeBytes(truncated, std::vector<uint8_t>(good.begin(), good.begin() + 200));
    const std::string empty = rig.ogg("empty.ogg", {}, 1, 22050);
    const std::string six   = rig.ogg("six.ogg", PloOgg::tone(2205, 6, 22050), 6, 22050);
    const std::string huge  = rig.folder.file("huge.ogg");
    PloOgg::writeBytes(huge, good);
    // Growing a valid file to 50000000 bytes leaves its beginning readable, so the size is the
    // reason to refuse it.
    std::filesystem::resize_file(huge, 50u * 1000 * 1000);
    const std::string zeroBytes = rig.folder.file("zero-bytes.ogg");
    PloOgg::writeBytes(zeroBytes, {});

    struct Case {
        std::string path;
        int32_t     slot;
        const char* logged;
    };
    // The last two cases pair a good file with slots just outside 0 to 49, so the slot alone is at
    // fault.
    const Case cases[] = {
        {rig.folder.file("missing.ogg"), 5, "Couldn't load "},
        {notOgg, 5, "not an Ogg Vorbis file"},
        {truncated, 5, "not an Ogg Vorbis file"},
        {zeroBytes, 5, "not an Ogg Vorbis file"},
        {empty, 5, "no samples"},
        {six, 5, "more than two channels"},
        {huge, 5, "larger than"},
        {sound.path, 50, "no such sound slot"},
        {sound.path, -1, "no such sound slot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " into slot " + std::to_string(c.slot));
        // A fresh capture for each case, so a message from an earlier one cannot satisfy the
        // checks.
        PloDebugCapture log;
        EXPECT_FALSE(rig.player.LoadSound(c.slot, c.path));
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(log.contains("Couldn't load " + c.path + " (" + std::to_string(c.slot) + ")"));
    }
    // Slot 5 must still play its first sound after all the refusals.
    rig.player.QueueSound(5, 1.0f);
    rig.pass();
    expectStereoSamples(rig.render(kStereoFrames + 100), sound.reference, 1.0f);
}

TEST(IxoWIN32OggPlayer3Effects, AFileCutInItsSamplesLoadsWhatItHolds)
{
    PloPlayerRig         rig;
    const std::string    path  = rig.ogg("long.ogg", PloOgg::noisyTone(44100, 2, 44100), 2, 44100);
    std::vector<uint8_t> bytes = PloOgg::readBytes(path);
    // Two thirds of the bytes keep the headers and the first part of the sound, so the file opens
    // but ends early.
    bytes.resize(bytes.size() * 2 / 3);
    const std::string cut = rig.folder.file("cut.ogg");
    PloOgg::writeBytes(cut, bytes);
    const std::vector<int16_t> full = PloOgg::decode(path);
    EXPECT_TRUE(rig.player.LoadSound(0, cut));
    rig.player.QueueSound(0, 1.0f);
    rig.pass();
    const std::vector<float> out   = rig.render(44100);
    size_t                   heard = 0;
    // Counts the leading samples that match the full decode. Exact comparison works because a
    // 16-bit value divided by 32768 fits a float without rounding.
    while (heard < out.size() && heard < full.size() && out[heard] == full[heard] / 32768.0f)
        ++heard;
    // The cut falls at a byte position, not a known sample, so the test sets bounds: more than a
    // quarter of the sound, less than all of it.
    EXPECT_GT(heard, full.size() / 4);
    EXPECT_LT(heard, full.size());
}

TEST(IxoWIN32OggPlayer3Effects, OperationsCheckIdsAndMakeTheSoundPath)
{
    PloPlayerRig rig;
    // An extension is replaced by .ogg, and a name without one gets it added.
    EXPECT_EQ(rig.player.SoundFilePath("VO_B2BPLOMR.wav"), "rsrc/SFX/VO_B2BPLOMR.ogg");
    EXPECT_EQ(rig.player.SoundFilePath("Music_Lantern.m4a"), "rsrc/SFX/Music_Lantern.ogg");
    EXPECT_EQ(rig.player.SoundFilePath("abc"), "rsrc/SFX/abc.ogg");

    const std::string          path = rig.ogg("Beep.ogg", PloOgg::tone(kStereoFrames, 2, 44100), 2, 44100);
    const std::vector<int16_t> reference = PloOgg::decode(path);
    // The slash is part of the folder setting here, as in the default rsrc/SFX/ above.
    rig.player.SetSoundFolder(rig.folder.path() + "/");
    // 49 is the highest slot and 50 the first one past it. Slot 2 is loaded for the music preview
    // further down.
    rig.player.audioLoadSound(49, "Beep.wav");
    rig.player.audioLoadSound(50, "Beep.wav");
    rig.player.audioLoadSound(2, "Beep.wav");
    rig.player.audioPlaySound(50);
    rig.player.audioPlaySound(-1);
    rig.player.audioPlayMusic(4);
    EXPECT_EQ(rig.player.QueuedSoundCount(), 0u);

    rig.player.audioPlaySound(49);
    rig.pass();
    expectStereoSamples(rig.render(kStereoFrames + 100), reference, 1.0f);

    // Music id 3 previews the music volume with sound 2.
    rig.player.audioSetMusicVolume(0.5f);
    // The two volumes differ so that the rendered gain shows which was used: 0.5 is the music
    // volume.
    rig.player.audioSetSoundVolume(0.125f);
    rig.player.audioPlayMusic(3);
    rig.pass();
    expectStereoSamples(rig.render(kStereoFrames + 100), reference, 0.5f);
    // The preview is a sound effect, so the music state stays idle.
    EXPECT_EQ(rig.player.BGMStateNow(), IxoWIN32OggPlayer3::IDLE);
}

TEST(IxoWIN32OggPlayer3Effects, WithoutADeviceNothingPlaysAndNothingBreaks)
{
    // The failure is set up before the player is built, since opening the device is what must
    // fail. Declared before the player, shared also outlives it.
    PloAudioLoopback::Shared shared;
    shared.failCall  = "alcOpenDevice";
    shared.failCount = 1;
    PloTempFolder     folder;
    const std::string path = folder.file("s.ogg");
    // The file itself is good, so the refused load below comes from the missing device.
    ASSERT_TRUE(PloOgg::encode(path, PloOgg::tone(441, 2, 44100), 2, 44100));
    IxoWIN32OggPlayer3 player(std::make_unique<PloAudioLoopback>(shared));
    EXPECT_FALSE(player.HasDevice());
    EXPECT_FALSE(player.LoadSound(0, path));
    player.QueueSound(0, 1.0f);
    player.SetMusicFile(0, path);
    player.PlayBGM(0, true);
    for (int i = 0; i < 5; ++i)
        player.RunPass();
    EXPECT_EQ(player.ActiveSoundCount(), 0u);
    EXPECT_EQ(player.BGMStateNow(), IxoWIN32OggPlayer3::IDLE);
}
