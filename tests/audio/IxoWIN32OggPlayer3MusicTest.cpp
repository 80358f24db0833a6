// Streamed music on the real OpenAL Soft, rendered into memory: loops, ends, the state machine.
#include "PloPlayerRig.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

using Player = IxoWIN32OggPlayer3;

// The path is what the player gets through SetMusicFile. The reference is the same file decoded
// outside the player, one value per channel and frame, so 26000 stereo frames give 52000 values.
struct Track {
    std::string          path;
    std::vector<int16_t> reference;
};

// The reference is decoded from the encoded file and not taken from the generated tone, because
// Ogg Vorbis is lossy and does not give its input back. The size check holds the frame count
// exact, which the comparisons at seams and track ends rely on.
Track makeTrack(PloPlayerRig& rig, const std::string& name, int frames, int channels = 2, int rate = 44100)
{
    Track track;
    track.path      = rig.ogg(name, PloOgg::noisyTone(frames, channels, rate), channels, rate);
    track.reference = PloOgg::decode(track.path);
    EXPECT_EQ(track.reference.size(), static_cast<size_t>(frames) * static_cast<size_t>(channels));
    return track;
}

// The chunk is at most a quarter of the file: a small file makes chunks so short that the three
// still queued after a refill do not last until the next pass.
bool outlastsAPass(PloPlayerRig& rig, const Track& track)
{
    // A stereo 16-bit frame is four bytes, so three chunks of 11024 bytes hold 3 * 11024 / 4 =
    // 8268 frames, well over a 50 ms pass of 2205. Channels and rate are fixed here, so the answer
    // holds for stereo tracks at 44100 Hz.
    const int32_t chunk = Player::ChunkBytes(2, 44100, std::filesystem::file_size(track.path));
    return 3 * chunk / 4 > rig.framesPerPass();
}

// Joining the uploads in order removes the chunk boundaries, so a comparison does not depend on
// the chunk size. The tests that use this set keepUploads before they start the music.
std::vector<char> uploadedBytes(PloPlayerRig& rig)
{
    std::vector<char> uploaded;
    for (const auto& upload : rig.shared.uploads)
        uploaded.insert(uploaded.end(), upload.second.begin(), upload.second.end());
    return uploaded;
}

// What was uploaded is the track over and over, byte for byte.
void expectUploadsRepeat(PloPlayerRig& rig, const Track& track, int times)
{
    const std::vector<char> uploaded   = uploadedBytes(rig);
    const size_t            trackBytes = track.reference.size() * 2;
    // There must be more than the wanted repeats, which keeps the memcmp below inside the vector
    // and shows that a further round was begun. A failure here leaves this helper but not the test
    // that called it.
    ASSERT_GT(uploaded.size(), static_cast<size_t>(times) * trackBytes);
    for (int i = 0; i < times; ++i)
        EXPECT_EQ(0, std::memcmp(uploaded.data() + static_cast<size_t>(i) * trackBytes,
                                 track.reference.data(), trackBytes))
            << "time " << i + 1;
}

// Passes (each followed by 50 ms of output) until the track has started; answers where its
// sound begins in out.
size_t startMusic(PloPlayerRig& rig, int32_t track, bool loop, std::vector<float>& out)
{
    // The state is looked at only after a pass has run, so when one track replaces another, the
    // PLAYING left over from the old track is not taken for the new one's.
    rig.player.PlayBGM(track, loop);
    for (int i = 0; i < 5; ++i) {
        rig.pass();
        // Taken after the pass but before its block is rendered: if this pass started the track,
        // its first sample is the first one of this block. The index counts samples, not frames,
        // so a start in the third block of 2205 stereo frames is 2 * 4410 = 8820.
        const size_t             start = out.size();
        const std::vector<float> block = rig.render(rig.framesPerPass());
        out.insert(out.end(), block.begin(), block.end());
        if (rig.player.BGMStateNow() == Player::PLAYING)
            return start;
    }
    ADD_FAILURE() << "the track did not start";
    return out.size();
}

// Counts the samples of out, from start on, that differ from the reference played times times
// over at the gain (stereo output at the file's rate copies samples exactly).
size_t mismatches(const std::vector<float>& out, size_t start, const std::vector<int16_t>& reference,
                  int times, float gain = 1.0f)
{
    size_t wrong = 0;
    // The index wraps at the reference's length: with 52000 values and three times, 156000 samples
    // are compared and sample 52000 is held against value 0 again.
    for (size_t i = 0; i < reference.size() * static_cast<size_t>(times); ++i) {
        const size_t at       = start + i;
        const float  expected = gain * reference[i % reference.size()] / 32768.0f;
        // A sample beyond the end of out counts as wrong, so rendering too little fails the test
        // instead of passing on a short comparison. The tolerance is far below one 16-bit step,
        // which is about 3e-5.
        if (at >= out.size() || std::fabs(out[at] - expected) > 1e-6f)
            ++wrong;
    }
    return wrong;
}

} // namespace

// A sixteenth of a second of stereo at 44100 Hz is 44100 * 4 / 16 = 11025 bytes, cut to 11024 to
// end on a whole frame. At 200000 Hz mono it would be 25000, and the limit of 16384 applies. A
// file of 20002 bytes allows a quarter, 5000.5, cut to 5000; three bytes or none leave a chunk of
// 0.
TEST(IxoWIN32OggPlayer3Music, ChunkIsAboutASixteenthOfASecondInWholeFrames)
{
    struct Case {
        int32_t  channels;
        uint32_t rate;
        size_t   fileSize;
        int32_t  chunk;
    };
    const Case cases[] = {
        {2, 44100, 1u << 20, 11024},
        {1, 22050, 1u << 20, 2756},
        {2, 48000, 1u << 20, 12000},
        {1, 200000, 1u << 20, 16384},
        {2, 44100, 20002, 5000},
        {1, 22050, 1003, 250},
        {2, 44100, 3, 0},
        {1, 22050, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Player::ChunkBytes(c.channels, c.rate, c.fileSize), c.chunk)
            << c.channels << " channels, " << c.rate << " Hz, " << c.fileSize << " bytes";
}

// The loop point joins the track's end to its start with nothing missing and nothing twice.
TEST(IxoWIN32OggPlayer3Music, LoopingTrackPlaysThreeTimesOverWithoutAGapAtTheSeam)
{
    PloPlayerRig rig;
    rig.shared.keepUploads = true;
    const Track track      = makeTrack(rig, "loop.ogg", 26000);
    // If the queue could run dry between passes, gaps in the output would come from the test's
    // pacing and not from the loop, so the exact comparison would mean nothing.
    ASSERT_TRUE(outlastsAPass(rig, track));
    rig.player.SetMusicFile(0, track.path);
    std::vector<float> out;
    const size_t       start = startMusic(rig, 0, true, out);
    // Nothing may sound before the pass that starts the track.
    EXPECT_EQ(peak(out, 0, start), 0.0f);
    // Three rounds are 78000 frames, or 35 whole passes of 2205; the three extra cover the
    // remainder and leave some output over.
    const int passes = 3 * 26000 / rig.framesPerPass() + 3;
    rig.passAndRender(out, passes);
    EXPECT_EQ(mismatches(out, start, track.reference, 3), 0u);

    expectUploadsRepeat(rig, track, 3);
}

// The output runs at twice this file's rate and in stereo, so its samples are not copies of the
// file's. The seam is therefore checked on the uploaded bytes and not with mismatches.
TEST(IxoWIN32OggPlayer3Music, MonoTrackLoopsWithoutASeamToo)
{
    PloPlayerRig rig;
    rig.shared.keepUploads = true;
    const Track track      = makeTrack(rig, "mono.ogg", 12001, 1, 22050);
    rig.player.SetMusicFile(0, track.path);
    std::vector<float> out;
    startMusic(rig, 0, true, out);
    // One frame of the file lasts two output frames, hence the factor 2. That gives 72006 output
    // frames, 32 whole passes, plus three to get past the third round.
    rig.passAndRender(out, 3 * 12001 * 2 / rig.framesPerPass() + 3);
    expectUploadsRepeat(rig, track, 3);
}

TEST(IxoWIN32OggPlayer3Music, TrackThatDoesNotLoopEndsWithItsLastPartialChunk)
{
    PloPlayerRig rig;
    const Track  track = makeTrack(rig, "once.ogg", 40001);
    ASSERT_TRUE(outlastsAPass(rig, track));
    const int32_t chunk = Player::ChunkBytes(2, 44100, std::filesystem::file_size(track.path));
    // The track is 40001 * 4 = 160004 bytes. With the full chunk of 11024 that is 14 chunks and
    // 5668 bytes, so the end is reached in the middle of a chunk and the short rest must still be
    // played.
    ASSERT_NE(track.reference.size() * 2 % static_cast<size_t>(chunk), 0u) << "the last chunk is partial";
    rig.player.SetMusicFile(1, track.path);
    std::vector<float> out;
    const size_t       start = startMusic(rig, 1, false, out);
    // The block of the start and 20 more are 21 * 2205 = 46305 frames, enough for the 40001 of the
    // track and for some silence after it.
    rig.passAndRender(out, 20);
    EXPECT_EQ(mismatches(out, start, track.reference, 1), 0u);
    EXPECT_EQ(peak(out, start + track.reference.size()), 0.0f);
    EXPECT_FALSE(rig.player.MusicFileOpen()) << "released once played out";
    // Playing out is not a stop: the file and its source are gone, but the state stays PLAYING
    // until another request changes it.
    EXPECT_EQ(rig.player.BGMStateNow(), Player::PLAYING) << "with nothing left to feed";
    EXPECT_EQ(rig.count("alDeleteSources"), 1u);
}

// Each row is a script: requests, and passes with the state expected after each.
TEST(IxoWIN32OggPlayer3Music, RequestsAndPassesFollowTheStateTable)
{
    struct Row {
        const char* name;
        const char* script;
    };
    // A play shows OPENED, STARTING and PLAYING in three successive passes, and a missing file
    // falls back to IDLE in the third. A stop shows STOPPED and then IDLE. A stop made during the
    // open is seen as STOPPING after that pass, so it takes one pass more.
    const Row rows[] = {
        {"a play starts in the third pass", "play0 OPENED STARTING PLAYING PLAYING open"},
        {"a stop and a play in one pass: the play is dropped",
         "play0 OPENED STARTING PLAYING stop play0 STOPPED IDLE IDLE closed"},
        {"a stop before the start", "play0 OPENED stop STOPPED IDLE IDLE closed"},
        {"a second stop only drops a waiting play", "play0 OPENED stop stop play0 STOPPED IDLE closed"},
        {"a pause during the open gives way to OPENED", "during:pause play0 OPENED STARTING PLAYING open"},
        {"a stop during the open survives it", "during:stop play0 STOPPING STOPPED IDLE closed"},
        {"pause and resume", "play0 OPENED STARTING PLAYING pause PAUSED PAUSED resume PLAYING PLAYING open"},
        {"a play while paused opens the new track",
         "play0 OPENED STARTING PLAYING pause PAUSED play1 OPENED STARTING PLAYING open"},
        {"a pause while stopping only drops a waiting play",
         "play0 OPENED STARTING PLAYING stop play1 pause STOPPED IDLE closed"},
        {"pause and resume overwrite IDLE", "pause PAUSED resume PLAYING PLAYING closed"},
        {"a missing file goes back to IDLE", "play2 OPENED STARTING IDLE closed"},
        {"a track change while playing", "play0 OPENED STARTING PLAYING play1 OPENED STARTING PLAYING open"},
    };
    const std::map<std::string, int32_t> states = {
        {"IDLE", Player::IDLE},         {"OPENING", Player::OPENING},   {"OPENED", Player::OPENED},
        {"STARTING", Player::STARTING}, {"PLAYING", Player::PLAYING},   {"PAUSING", Player::PAUSING},
        {"PAUSED", Player::PAUSED},     {"RESUMING", Player::RESUMING}, {"STOPPING", Player::STOPPING},
        {"STOPPED", Player::STOPPED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new player for each row keeps a state or a waiting request from leaking into the next
        // script.
        PloPlayerRig rig;
        rig.player.SetMusicFile(0, makeTrack(rig, "a.ogg", 30000).path);
        rig.player.SetMusicFile(1, makeTrack(rig, "b.ogg", 30000).path);
        rig.player.SetMusicFile(2, rig.folder.file("missing.ogg"));
        std::istringstream words(row.script);
        std::string        word;
        int                step = 0;
        while (words >> word) {
            ++step;
            // This is a prefix test, and case matters: PLAYING does not match and goes on to the
            // state branch. The slot is the single digit after the word, so "play2" asks for track
            // 2.
            if (word.rfind("play", 0) == 0) {
                rig.player.PlayBGM(word[4] - '0', true);
            } else if (word == "pause") {
                rig.player.PauseBGM();
            } else if (word == "resume") {
                rig.player.ResumeBGM();
            } else if (word == "stop") {
                rig.player.StopBGM();
            } else if (word == "during:pause") {
                // The request is not made here but from inside a later pass, while the track is
                // being opened. The script therefore puts this word before the play it is to
                // disturb.
                rig.shared.duringGenSources = [&rig] { rig.player.PauseBGM(); };
            } else if (word == "during:stop") {
                rig.shared.duringGenSources = [&rig] { rig.player.StopBGM(); };
            } else if (word == "open" || word == "closed") {
                EXPECT_EQ(rig.player.MusicFileOpen(), word == "open") << "at word " << step;
            } else {
                // A misspelt word ends the test here with the word as its message; otherwise
                // states.at would throw for it below.
                ASSERT_TRUE(states.count(word)) << word;
                rig.pass();
                rig.render(rig.framesPerPass());
                EXPECT_EQ(rig.player.BGMStateNow(), states.at(word))
                    << "at word " << step << " (" << word << ")";
            }
        }
        // The hook refers to this row's rig, so it is taken out before the rig goes.
        rig.shared.duringGenSources = nullptr;
    }
}

TEST(IxoWIN32OggPlayer3Music, PauseFallsSilentAndResumePlaysOn)
{
    PloPlayerRig rig;
    rig.player.SetMusicFile(0, makeTrack(rig, "a.ogg", 88200).path);
    std::vector<float> out;
    startMusic(rig, 0, true, out);
    rig.passAndRender(out, 4);
    rig.player.PauseBGM();
    out.clear();
    rig.passAndRender(out, 8);
    // The queued chunks (at most a quarter of a second) play out, then silence.
    const size_t quietFrom = static_cast<size_t>(2 * 44100 * 3 / 10);
    // The first 10 ms after the pause still sound, because a pause stops the feeding and does not
    // cut off what is queued.
    EXPECT_GT(peak(out, 0, 2 * 441), 0.05f);
    EXPECT_EQ(peak(out, quietFrom), 0.0f);
    rig.player.ResumeBGM();
    out.clear();
    rig.passAndRender(out, 4);
    EXPECT_EQ(rig.player.BGMStateNow(), Player::PLAYING);
    // Only the second half is checked, which leaves the first two passes for the resume to take
    // effect.
    EXPECT_GT(peak(out, out.size() / 2), 0.05f);
}

// After a stop has released the track, a resume has nothing to play: no buffers, no sound.
TEST(IxoWIN32OggPlayer3Music, ResumeAfterAReleaseIsSilence)
{
    PloPlayerRig rig;
    rig.player.SetMusicFile(0, makeTrack(rig, "a.ogg", 30000).path);
    std::vector<float> out;
    startMusic(rig, 0, true, out);
    rig.player.StopBGM();
    rig.passAndRender(out, 2);
    ASSERT_EQ(rig.player.BGMStateNow(), Player::IDLE);
    // Noted before the resume, so that the later comparison shows whether the resume made new
    // stream buffers.
    const size_t    buffersMade = rig.count("alGenBuffers");
    PloDebugCapture log;
    rig.player.ResumeBGM();
    out.clear();
    rig.render(4410);
    rig.passAndRender(out, 6);
    // The resume sets PLAYING although no track is open, so this state alone does not mean that
    // music sounds.
    EXPECT_EQ(rig.player.BGMStateNow(), Player::PLAYING);
    EXPECT_EQ(peak(out), 0.0f);
    EXPECT_EQ(rig.count("alGenBuffers"), buffersMade);
    EXPECT_FALSE(log.contains("OpenAL error"));
}

TEST(IxoWIN32OggPlayer3Music, ATrackChangeReleasesTheOldTrackAndPlaysTheNewOneFromItsStart)
{
    PloPlayerRig rig;
    rig.player.SetMusicFile(0, makeTrack(rig, "a.ogg", 30000).path);
    const Track second = makeTrack(rig, "b.ogg", 20000);
    rig.player.SetMusicFile(1, second.path);
    std::vector<float> out;
    startMusic(rig, 0, true, out);
    rig.passAndRender(out, 3);
    out.clear();
    // The old track plays on until the new one starts; the change itself cuts it off.
    const size_t start = startMusic(rig, 1, true, out);
    // The one source deleted so far is the old track's; the new one has its own.
    EXPECT_EQ(rig.count("alDeleteSources"), 1u);
    rig.passAndRender(out, 12);
    EXPECT_EQ(mismatches(out, start, second.reference, 1), 0u);
}

TEST(IxoWIN32OggPlayer3Music, MusicVolumeFollowsOnTheNextPass)
{
    PloPlayerRig rig;
    const Track  track = makeTrack(rig, "a.ogg", 44100);
    rig.player.SetMusicVolume(0.5f);
    rig.player.SetMusicFile(0, track.path);
    std::vector<float> out;
    const size_t       start = startMusic(rig, 0, true, out);
    rig.passAndRender(out, 2);
    // The 8820 samples are 4410 frames, within the three blocks rendered since the start. The
    // volume was set before the play, so the half gain must hold from the first sample.
    EXPECT_EQ(mismatches(out, start,
                         std::vector<int16_t>(track.reference.begin(), track.reference.begin() + 8820), 1,
                         0.5f),
              0u);
    rig.player.SetMusicVolume(0.0f);
    out.clear();
    rig.passAndRender(out, 2);
    // The library glides to a new gain over its first mixing step of 2048 frames.
    EXPECT_EQ(peak(out, 2 * 2048), 0.0f);
    EXPECT_FLOAT_EQ(rig.player.GetMusicVolume(), 0.0f);
}

// The stream ran dry (the audio thread was held up): the next pass plays the refilled buffers on.
TEST(IxoWIN32OggPlayer3Music, AStreamThatRanDryPlaysOnFromWhereItWas)
{
    PloPlayerRig rig;
    rig.shared.keepUploads = true;
    const Track track      = makeTrack(rig, "a.ogg", 88200);
    rig.player.SetMusicFile(0, track.path);
    std::vector<float> out;
    startMusic(rig, 0, true, out);
    rig.passAndRender(out, 2);
    // Half a second without a pass is twice what the queue can hold, so the source is sure to
    // stop.
    rig.render(44100 / 2);
    PloDebugCapture log;
    out.clear();
    rig.passAndRender(out, 4);
    EXPECT_TRUE(log.contains("Ogg stream was interrupted."));
    EXPECT_FALSE(log.contains("OpenAL error"));
    EXPECT_TRUE(rig.player.MusicFileOpen());
    EXPECT_GT(peak(out), 0.05f);
    // Nothing was skipped or repeated in what the decoder gave.
    const std::vector<char> uploaded = uploadedBytes(rig);
    // Less than one round must have been fed: past the track's end the loop would start over, and
    // a single comparison with the reference would read beyond it.
    ASSERT_LT(uploaded.size(), track.reference.size() * 2);
    EXPECT_EQ(0, std::memcmp(uploaded.data(), track.reference.data(), uploaded.size()));
}

TEST(IxoWIN32OggPlayer3Music, HostileTracksAreRefusedWithoutLeavingAnythingBehind)
{
    PloPlayerRig               rig;
    const Track                good   = makeTrack(rig, "good.ogg", 20000);
    const std::vector<uint8_t> bytes  = PloOgg::readBytes(good.path);
    const std::string          notOgg = rig.folder.file("not-ogg.ogg");
    PloOgg::writeBytes(notOgg, std::vector<uint8_t>(10000, 'x'));
    const std::string truncated = rig.folder.file("truncated.ogg");
    PloOgg::writeBytes(truncated, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 300));
    const std::string huge = rig.folder.file("huge.ogg");
    PloOgg::writeBytes(huge, bytes);
    // The file starts as a good track and is then extended to 50000000 bytes, so it is its size
    // that gets it refused, not its beginning.
    std::filesystem::resize_file(huge, 50u * 1000 * 1000);
    struct Case {
        std::string path;
        const char* logged;
    };
    const Case cases[] = {
        {rig.folder.file("missing.ogg"), "Could not find: "},
        {notOgg, "Could not read Ogg file from memory"},
        {truncated, "Could not read Ogg file from memory"},
        {rig.ogg("empty.ogg", {}, 2, 44100), "Reached EOF in PlayBGMStream"},
        {rig.ogg("six.ogg", PloOgg::tone(4410, 6, 44100), 6, 44100), "6 channels"},
        {huge, "larger than"},
    };
    // The cases share one player and one slot, so each refusal must also leave the player able to
    // take the next request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        PloDebugCapture log;
        rig.player.SetMusicFile(0, c.path);
        std::vector<float> out;
        rig.player.PlayBGM(0, true);
        rig.passAndRender(out, 4);
        EXPECT_EQ(rig.player.BGMStateNow(), Player::IDLE);
        EXPECT_FALSE(rig.player.MusicFileOpen());
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(log.contains("Ogg refused to play."));
        EXPECT_EQ(peak(out), 0.0f);
    }
    // Every stream buffer and source made was deleted again.
    EXPECT_EQ(rig.count("alGenBuffers"), Player::kSoundSlotCount + rig.count("alDeleteBuffers"));
    EXPECT_EQ(rig.count("alGenSources"), rig.count("alDeleteSources"));
}

TEST(IxoWIN32OggPlayer3Music, AnAudioLibraryErrorDuringTheOpenReleasesWhatWasMade)
{
    PloPlayerRig rig;
    rig.player.SetMusicFile(0, makeTrack(rig, "a.ogg", 20000).path);
    rig.shared.failCall  = "alGenSources";
    // One failing call is enough for the first open and lets the second request below succeed.
    rig.shared.failCount = 1;
    PloDebugCapture    log;
    std::vector<float> out;
    rig.player.PlayBGM(0, true);
    rig.passAndRender(out, 3);
    EXPECT_TRUE(log.contains("OpenAL error was raised: AL_INVALID_VALUE at "
                             "IxoWIN32OggPlayer3::OpenBGMFile - alGenSources"));
    EXPECT_EQ(rig.player.BGMStateNow(), Player::IDLE);
    // The four stream buffers are made before the source, so they exist when the source fails and
    // have to be deleted again.
    EXPECT_EQ(rig.count("alGenBuffers"), Player::kSoundSlotCount + 4u);
    EXPECT_EQ(rig.count("alDeleteBuffers"), 4u);
    // The next request plays.
    const size_t start = startMusic(rig, 0, true, out);
    rig.passAndRender(out, 2);
    EXPECT_GT(peak(out, start), 0.05f);
}

// Up to ten decoder errors are skipped in filling one chunk; the eleventh fails the fill.
TEST(IxoWIN32OggPlayer3Music, DecoderErrorBudgetIsTenPerChunk)
{
    for (const int errors : {10, 11}) {
        SCOPED_TRACE(errors);
        PloPlayerRig rig;
        rig.player.SetMusicFile(0, makeTrack(rig, "a.ogg", 20000).path);
        rig.player.PlayBGM(0, true);
        // Two passes bring the track to STARTING. The errors are set only then, so that they fall
        // into the first fill, which the third pass does.
        rig.pass();
        rig.pass();
        ASSERT_EQ(rig.player.BGMStateNow(), Player::STARTING);
        rig.shared.decoderErrors = errors;
        PloDebugCapture log;
        rig.pass();
        if (errors == 10) {
            EXPECT_EQ(rig.player.BGMStateNow(), Player::PLAYING);
        } else {
            EXPECT_EQ(rig.player.BGMStateNow(), Player::IDLE);
            EXPECT_TRUE(log.contains("unknown streaming problem..."));
            EXPECT_TRUE(log.contains("Ogg refused to play."));
        }
    }
}
