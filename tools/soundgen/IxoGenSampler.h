// IxoGenSampler: plays note lists through a General MIDI sound font with libfluidsynth, offline
// and single-threaded, so the same notes and the same font give the same samples on every build.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One note for the sampler, in frames at the generator's rate.
struct IxoGenSamplerNote {
    size_t start    = 0;
    size_t end      = 0; // the key is let go here; the font's release rings on after it
    int    key      = 60;
    int    velocity = 100; // 1-127
};

// What the sampler plays: a melodic program (bank 0) or a drum kit (bank 128, the percussion
// channel), numbered 1-128 as General MIDI lists them.
struct IxoGenSamplerPart {
    bool                           drums   = false;
    int                            program = 1;
    std::vector<IxoGenSamplerNote> notes;
};

namespace IxoGenSampler {

// The sound font the build was configured with.
const char* defaultSoundFont();

// Renders the part into `left` and `right`, `frames` long each, at the generator's rate. False
// with a message when the font cannot be read or has no such program.
bool render(const std::string& soundFont, const IxoGenSamplerPart& part, size_t frames,
            std::vector<float>& left, std::vector<float>& right, std::string& error);

} // namespace IxoGenSampler
