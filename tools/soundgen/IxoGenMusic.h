// IxoGenMusic: music tracks written as instruments, chords, note lines, rhythms and a song order,
// and their rendering into a seamless stereo loop.
#pragma once

#include <string>
#include <vector>

#include "tools/soundgen/IxoGenDsp.h"
#include "tools/soundgen/IxoGenText.h"

// An instrument of a track: a voice (melody, bass, chords or arpeggio) or a drum, synthesised
// here or, with a General MIDI program, played from the sound font.
struct IxoGenInstrument {
    enum Role { kMelody, kBass, kChords, kArp, kDrum };
    enum Voice { kOscillator, kPluck, kFm };
    enum Drum { kKick, kSnare, kHat, kOpenHat, kClap, kCrash, kTom, kShaker };

    std::string     name;
    Role            role        = kMelody;
    Voice           voice       = kOscillator;
    IxoGenDsp::Wave wave        = IxoGenDsp::Wave::kSaw;
    Drum            drum        = kKick;
    double          width       = 0.5;
    int             unison      = 1;
    double          detuneCents = 0.0;
    int             octave      = 0;
    int             low         = 55; // lowest note of the chord voicing (bass: of the root)
    double          attack = 0.005, decay = 0.2, sustain = 0.7, release = 0.15;
    double          cutoff = 0.0, envmod = 0.0, fdecay = 0.2, q = 0.707;
    double          vibratoHz = 0.0, vibratoSemitones = 0.0, vibratoDelay = 0.25;
    double          fmRatio = 2.0, fmIndex = 1.0, fmDecay = 0.5;
    double          sub     = 0.0;
    double          pitch   = 0.0; // drums: their tuning in Hz (0: the kind's own)
    int             gm      = 0;   // General MIDI program 1-128 (drums: the kit); 0: synthesised here
    int             drumKey = 0;   // sampled drums: the percussion key (0: the kind's own)
    double          duck    = 0.0; // how far the kick pushes this instrument down (0-1)
    double          gain = 0.5, pan = 0.0, reverb = 0.0;
    double          delayBeats = 0.0, delayFeedback = 0.0, delayMix = 0.0;
};

// One note (or drum hit) of a pattern, in sixteenth-note steps from the pattern's start.
struct IxoGenNote {
    int    instrument = 0;
    double step       = 0.0;
    double length     = 1.0;
    int    midi       = 60;
    float  velocity   = 0.8f;
};

struct IxoGenPattern {
    std::string             name;
    int                     bars = 1;
    std::vector<IxoGenNote> notes;
};

// A whole track: instruments, patterns and the order they play in, looped end to start.
struct IxoGenSong {
    std::string                   name;
    std::string                   title;
    IxoGenLine                    where;
    double                        tempo      = 120.0;
    double                        loudnessDb = -17.0;
    double                        roomSize = 0.7, roomDamping = 0.4, roomWet = 1.0;
    std::vector<IxoGenInstrument> instruments;
    std::vector<IxoGenPattern>    patterns;
    std::vector<int>              order;
};

namespace IxoGenMusic {

// Every track is a whole number of these frames, the music player's stereo read size, so a
// player that reads in such chunks never has a partial one at the loop point.
constexpr size_t kChunkFrames = 2756;

bool parse(const std::vector<IxoGenLine>& lines, IxoGenSong& song, IxoGenErrors& errors);
// The song's length in frames (a multiple of kChunkFrames).
size_t frames(const IxoGenSong& song);
// Interleaved stereo at the generator's rate; the last frame flows into the first. The sampled
// instruments play from `soundFont`; false with a message when it fails them.
bool render(const IxoGenSong& song, const std::string& soundFont, IxoGenDsp::Samples& out,
            std::string& error);

} // namespace IxoGenMusic
