// IxoGenEffect: sound effects described as layers of tones and noise, and their rendering.
#pragma once

#include <string>
#include <vector>

#include "tools/soundgen/IxoGenDsp.h"
#include "tools/soundgen/IxoGenText.h"

// One tone or noise burst of an effect.
struct IxoGenLayer {
    IxoGenDsp::Wave         wave     = IxoGenDsp::Wave::kSine;
    double                  at       = 0.0; // start, seconds
    double                  duration = 0.1; // seconds
    double                  hzFrom = 440.0, hzTo = 440.0;
    double                  attack = 0.002;
    double                  decay = 0.0; // seconds to fall 60 dB after the attack; 0: over the whole duration
    bool                    flat  = false; // hold the level instead of decaying
    double                  gain  = 1.0;
    double                  width = 0.5;
    IxoGenDsp::Filter::Mode filterMode = IxoGenDsp::Filter::kLow;
    double                  cutFrom = 0.0, cutTo = 0.0; // 0: no filter
    double                  q         = 0.707;
    double                  vibratoHz = 0.0, vibratoSemitones = 0.0;
    double                  fmRatio = 0.0, fmFrom = 0.0, fmTo = 0.0; // modulator ratio and index glide
    double                  detuneCents = 0.0;                       // a second oscillator this far above
};

// One sound effect: its output name, its layers, its room and its level.
struct IxoGenEffect {
    std::string              name;
    IxoGenLine               where;
    double                   levelDb   = 0.0; // relative to the common loudness
    double                   reverbWet = 0.0, reverbRoom = 0.5;
    double                   echoSeconds = 0.0, echoFeedback = 0.0, echoMix = 0.0;
    std::vector<IxoGenLayer> layers;
};

namespace IxoGenEffects {

// The loudness every effect and voice is levelled to (dB of the loudest 100 ms), and the peak
// ceiling that leaves room for the encoder.
constexpr double kLoudnessDb = -15.0;
constexpr float  kCeiling    = 0.84f;
// No effect lasts longer; a longer tail is faded out over its last 0.3 s.
constexpr double kMaxSeconds = 1.9;

// Parses "sound NAME ... end" blocks.
bool parse(const std::vector<IxoGenLine>& lines, std::vector<IxoGenEffect>& effects, IxoGenErrors& errors);
// Mono samples at the generator's rate, levelled, faded at both ends.
IxoGenDsp::Samples render(const IxoGenEffect& effect);
// Levels a finished mono sound to the common loudness plus `levelDb`, limits its peaks and
// fades its ends; shared by the effects and the voices.
void level(IxoGenDsp::Samples& mono, double levelDb);

} // namespace IxoGenEffects
