// PloPlayerRig: a player on the loopback device whose passes and time the test drives by hand.
#pragma once

#include "PloAudioLoopback.h"
#include "PloOggFixture.h"
#include "audio/IxoWIN32OggPlayer3.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The player's thread is never made: each pass() is one pass of the audio thread, and time on the
// device moves only by render(). Output is 32-bit float stereo at the rig's rate.
struct PloPlayerRig {
    explicit PloPlayerRig(int rate = 44100)
        : rate(rate), player(std::make_unique<PloAudioLoopback>(shared, rate))
    {
    }

    void               pass() { player.RunPass(); }
    std::vector<float> render(int frames) { return PloAudioLoopback::render(shared, frames); }
    // One pass, then the 50 ms until the next; the output is appended.
    void passAndRender(std::vector<float>& out, int passes = 1)
    {
        for (int i = 0; i < passes; ++i) {
            pass();
            const std::vector<float> block = render(framesPerPass());
            out.insert(out.end(), block.begin(), block.end());
        }
    }
    int    framesPerPass() const { return rate * static_cast<int>(IxoWIN32OggPlayer3::kPassMs) / 1000; }
    size_t count(const std::string& line) { return PloAudioLoopback::count(shared, line); }

    // Writes an Ogg file of the samples into the rig's folder and answers its path.
    std::string ogg(const std::string& name, const std::vector<int16_t>& samples, int channels, int fileRate)
    {
        const std::string path = folder.file(name);
        return PloOgg::encode(path, samples, channels, fileRate) ? path : std::string();
    }

    int                      rate;
    PloAudioLoopback::Shared shared;
    PloTempFolder            folder;
    IxoWIN32OggPlayer3       player;
};

// The largest magnitude of a block of output.
inline float peak(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    float most = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        most = std::max(most, std::fabs(samples[i]));
    return most;
}
