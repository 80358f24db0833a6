// The player with its own audio thread: requests from the main thread, and the shutdown.
#include "PloAudioLoopback.h"
#include "PloOggFixture.h"
#include "audio/IxoWIN32OggPlayer3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Player = IxoWIN32OggPlayer3;
using Clock  = std::chrono::steady_clock;

// The condition runs on the calling thread about every 5 ms, so it may also render. The last look
// after the deadline catches a change that came during the final sleep; a timeout shows as false.
template <typename Condition> bool waitFor(Condition condition, int milliseconds = 3000)
{
    const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// The lengths matter to the tests: the sound lasts 0.1 s, the music one second, and the other,
// mono at half the rate, about 1.36 s.
struct Files {
    PloTempFolder folder;
    std::string   sound, music, other;
    Files()
    {
        sound = folder.file("s.ogg");
        music = folder.file("m.ogg");
        other = folder.file("o.ogg");
        EXPECT_TRUE(PloOgg::encode(sound, PloOgg::tone(4410, 2, 44100), 2, 44100));
        EXPECT_TRUE(PloOgg::encode(music, PloOgg::noisyTone(44100, 2, 44100), 2, 44100));
        EXPECT_TRUE(PloOgg::encode(other, PloOgg::noisyTone(30000, 1, 22050), 1, 22050));
    }
};

// A missing line gives 0, the same as a line in first place. The caller therefore checks the
// counts as well, since "before the context went" would also hold for a call that was never made.
size_t lastIndexOf(const std::vector<std::string>& log, const std::string& line)
{
    size_t at = 0;
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == line)
            at = i;
    return at;
}

} // namespace

// Everything made is deleted, sources before the buffers they play, all before the context goes.
TEST(IxoWIN32OggPlayer3Thread, ShutdownWithSoundsAndMusicPlayingDeletesEverythingFirst)
{
    Files                    files;
    // Declared before the player and read after it is gone: the loopback writes its log here right
    // up to the closing of the device.
    PloAudioLoopback::Shared shared;
    auto                     player = std::make_unique<Player>(std::make_unique<PloAudioLoopback>(shared));
    ASSERT_TRUE(player->LoadSound(0, files.sound));
    ASSERT_TRUE(player->LoadSound(1, files.other));
    player->SetMusicFile(0, files.music);
    ASSERT_TRUE(player->Create(0));
    player->Start();
    player->PlayBGM(0, true);
    // Ten requests alternate between slots 0 and 1, so each sound plays five times at once. With
    // the music's source that makes the 11 counted below.
    for (int i = 0; i < 10; ++i)
        player->audioPlaySound(i % 2);
    // The loopback device moves only when rendered, so what started stays playing.
    EXPECT_TRUE(waitFor(
        [&] { return player->ActiveSoundCount() == 10 && player->BGMStateNow() == Player::PLAYING; }));
    // A thousand frames are about 23 ms, shorter than the 0.1 s sound, so everything is still
    // playing when the player is destroyed.
    PloAudioLoopback::render(shared, 1000);
    // There is no Stop or Wait before this, so the destructor itself has to end the audio thread.
    // The log is read only afterwards, when that thread can no longer write to it.
    player.reset();

    const std::vector<std::string>& log = shared.log;
    EXPECT_EQ(PloAudioLoopback::count(shared, "alGenSources"), 11u);
    EXPECT_EQ(PloAudioLoopback::count(shared, "alDeleteSources"), 11u);
    EXPECT_EQ(PloAudioLoopback::count(shared, "alGenBuffers"), Player::kSoundSlotCount + 4u);
    EXPECT_EQ(PloAudioLoopback::count(shared, "alDeleteBuffers"), Player::kSoundSlotCount + 4u);
    EXPECT_EQ(PloAudioLoopback::count(shared, "alcDestroyContext"), 1u) << "no longer current when destroyed";
    const size_t destroyed = lastIndexOf(log, "alcDestroyContext");
    EXPECT_LT(lastIndexOf(log, "alDeleteSources"), destroyed);
    EXPECT_LT(lastIndexOf(log, "alDeleteBuffers"), destroyed);
    EXPECT_EQ(log.back(), "alcCloseDevice");
}

// Run under ThreadSanitizer this shows the main thread's requests and the audio thread's passes
// share nothing unguarded.
TEST(IxoWIN32OggPlayer3Thread, RequestsFromTheMainThreadWhileTheAudioThreadRuns)
{
    Files                    files;
    PloAudioLoopback::Shared shared;
    auto                     player = std::make_unique<Player>(std::make_unique<PloAudioLoopback>(shared));
    // The folder holds only .ogg files while the names below end in .wav and .m4a, so the later
    // wait for PLAYING also shows that the player finds the .ogg of the same name.
    player->SetSoundFolder(files.folder.path() + "/");
    player->audioLoadSound(0, "s.wav");
    player->audioLoadSound(2, "o.wav");
    player->audioLoadMusic(0, "m.m4a");
    player->audioLoadMusic(1, "o.m4a");
    ASSERT_TRUE(player->Create(0));
    player->Start();
    const auto until = Clock::now() + std::chrono::milliseconds(600);
    for (int i = 0; Clock::now() < until; ++i) {
        // Slot 1 has no sound loaded and music 3 below has no file, so requests for empty slots
        // are part of the mix.
        player->audioPlaySound(i % 3);
        player->audioSetSoundVolume(static_cast<float>(i % 5) / 4.0f);
        player->audioSetMusicVolume(static_cast<float>(i % 3) / 2.0f);
        // With 7 ms of sleep a turn, 600 ms allow at most about 85 turns, some two rounds of these
        // 40. The gaps of five to ten turns give the audio thread time to act on one request
        // before the next.
        switch (i % 40) {
        case 0:
            player->audioPlayMusic(0);
            break;
        case 10:
            player->audioPauseAll();
            break;
        case 15:
            player->audioResumeMusic();
            break;
        case 20:
            player->audioPlayMusic(1);
            break;
        case 25:
            player->audioPlayMusic(3);
            break;
        case 30:
            player->audioStopMusic();
            break;
        }
        // The track's path changes while the audio thread may be opening it.
        player->audioLoadMusic(1, i % 2 == 0 ? "m.m4a" : "o.m4a");
        PloAudioLoopback::render(shared, 441);
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
    }
    // A play request that lands while a track is being opened is dropped, as designed; so the
    // player is let settle before the last request, however the burst left it.
    EXPECT_TRUE(waitFor([&] {
        // The loopback device stands still unless it is rendered, so the wait has to move it on.
        // The state is read once, so that the four comparisons see the same value.
        PloAudioLoopback::render(shared, 441);
        const int32_t state = player->BGMStateNow();
        return state == Player::IDLE || state == Player::PLAYING || state == Player::PAUSED ||
               state == Player::STOPPED;
    }));
    player->audioPlayMusic(0);
    EXPECT_TRUE(waitFor([&] {
        PloAudioLoopback::render(shared, 441);
        return player->BGMStateNow() == Player::PLAYING;
    }));
    player->audioStopAll();
    // No rendering is needed here: a stop is completed by the passes of the audio thread alone.
    EXPECT_TRUE(waitFor([&] { return player->BGMStateNow() == Player::IDLE; }));
    EXPECT_FALSE(player->MusicFileOpen());
    player->Stop();
    player->Wait();
    player.reset();
    EXPECT_EQ(PloAudioLoopback::count(shared, "alGenSources"),
              PloAudioLoopback::count(shared, "alDeleteSources"));
}

TEST(IxoWIN32OggPlayer3Thread, PlaysOnTheDefaultDeviceAndStopsWithinAPass)
{
    // The last argument 0 keeps a driver already chosen in the environment. It is set before the
    // player is built, because OpenAL Soft picks its driver when it opens the device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    Files  files;
    Player player;
    ASSERT_TRUE(player.HasDevice());
    ASSERT_TRUE(player.LoadSound(4, files.sound));
    player.SetMusicFile(2, files.music);
    ASSERT_TRUE(player.Create(0));
    player.Start();
    player.QueueSound(4, 1.0f);
    player.PlayBGM(2, true);
    EXPECT_TRUE(waitFor([&] { return player.BGMStateNow() == Player::PLAYING; }));
    // The null device mixes in real time: the 0.1 s sound ends and is reaped.
    EXPECT_TRUE(waitFor([&] { return player.ActiveSoundCount() == 0; }));
    // The looping track is still playing, so the time measured is that of a stop in the middle of
    // work. Wait returns once the thread has ended, which is why the count of live threads must be
    // 0 right after it.
    const auto stopped = Clock::now();
    player.Stop();
    player.Wait();
    EXPECT_LT(Clock::now() - stopped, std::chrono::milliseconds(500));
    EXPECT_EQ(IxoWIN32Thread::LiveCount(), 0);
}
