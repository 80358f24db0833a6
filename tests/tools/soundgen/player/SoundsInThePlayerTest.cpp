// The sounds and music the build made, in the game's own audio player: every effect and voice
// loads into its slot, and a track played looping comes out whole, then from its start again,
// sample for sample, with nothing lost or doubled at the loop point.
#include "PloPlayerRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

const std::string kSoundFolder = std::string(PLO_RUN_DIR) + "/rsrc/SFX/";

TEST(SoundsInThePlayer, EveryEffectAndVoiceLoadsIntoItsSlot)
{
    PloPlayerRig rig;
    int          loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSoundFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Music_", 0) == 0)
            continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(
            rig.player.LoadSound(loaded % IxoWIN32OggPlayer3::kSoundSlotCount, entry.path().string()));
        ++loaded;
    }
    EXPECT_EQ(loaded, 49);
}

TEST(SoundsInThePlayer, AMusicTrackLoopsWithoutASeam)
{
    PloPlayerRig               rig;
    const std::string          path  = kSoundFolder + "Music_ZigZag.ogg";
    const std::vector<int16_t> track = PloOgg::decode(path);
    ASSERT_GT(track.size(), 44100u * 2 * 60);
    rig.player.SetMusicFile(1, path);
    rig.player.PlayBGM(1, true);
    std::vector<float> out;
    size_t             start = 0;
    for (int i = 0; i < 5 && rig.player.BGMStateNow() != IxoWIN32OggPlayer3::PLAYING; ++i) {
        start = out.size();
        rig.passAndRender(out);
    }
    ASSERT_EQ(rig.player.BGMStateNow(), IxoWIN32OggPlayer3::PLAYING);
    // The whole track and two more seconds: the loop point lies inside.
    const size_t wanted = track.size() + 44100 * 2 * 2;
    while (out.size() < start + wanted)
        rig.passAndRender(out);
    size_t wrong = 0, firstWrong = 0;
    for (size_t i = 0; i < wanted; ++i)
        if (std::fabs(out[start + i] - track[i % track.size()] / 32768.0f) > 1e-6f && wrong++ == 0)
            firstWrong = i;
    EXPECT_EQ(wrong, 0u) << "first at frame " << firstWrong / 2 << " of " << track.size() / 2;
}

} // namespace
