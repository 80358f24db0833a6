// IxoGenDsp: the signal blocks of the sound generator: oscillators, envelopes, filters, noise,
// reverb, dynamics, loudness and resampling, all in float at one sample rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace IxoGenDsp {

constexpr int    kRate = 44100;
constexpr double kPi   = 3.14159265358979323846;

// A mono or interleaved block of samples; full scale is 1.0.
using Samples = std::vector<float>;

// Frequency of a MIDI note number (69 is A4 at 440 Hz).
double noteHz(double midi);
// The MIDI number of a note name such as "C4", "F#5" or "Bb3"; false when it is not one.
bool parseNote(const char* text, int& midi);

// Our own generator for noise and small variations, so every build makes the same sound.
class Random {
public:
    explicit Random(uint32_t seed) : mState(seed ? seed : 0x9e3779b9u) {}
    uint32_t next();
    // Uniform in [-1, 1).
    float bipolar();
    // Uniform in [0, 1).
    float unit();

private:
    uint32_t mState;
};

// Stable string hash for seeds and stream serial numbers.
uint32_t hashName(const char* text);

enum class Wave { kSine, kTriangle, kSaw, kSquare, kPulse, kNoise };

// The phase at which a wave passes zero rising (square and pulse have none; they start high),
// so a tone that starts there starts without a step.
double zeroPhase(Wave wave);

// A band-limited oscillator (polyBLEP edges), driven one sample at a time.
class Oscillator {
public:
    Oscillator(Wave wave, uint32_t seed, double phase = 0.0, double width = 0.5)
        : mWave(wave), mPhase(phase), mWidth(width), mNoise(seed)
    {
    }
    // One sample at the given frequency in Hz.
    float next(double hz);

private:
    Wave   mWave;
    double mPhase;
    double mWidth;
    Random mNoise;
};

// Topology-preserving state-variable filter; low, band and high pass from one state.
class Filter {
public:
    enum Mode { kLow, kBand, kHigh };
    explicit Filter(Mode mode = kLow) : mMode(mode) {}
    // The cutoff is clamped below the Nyquist rate; q of 0.707 is flat.
    float process(float in, double cutoffHz, double q);
    void  reset() { mIc1 = mIc2 = 0.0; }

private:
    Mode   mMode;
    double mIc1 = 0.0;
    double mIc2 = 0.0;
    // Coefficients of the last cutoff and q, kept because callers often repeat them.
    double mLastCutoff = -1.0, mLastQ = -1.0;
    double mK = 1.0, mA1 = 0.0, mA2 = 0.0, mA3 = 0.0;
};

// Fixed-coefficient biquad (peaking, shelving, pass filters) for equalising whole buffers.
class Biquad {
public:
    static Biquad highPass(double hz, double q);
    static Biquad lowPass(double hz, double q);
    static Biquad peak(double hz, double q, double gainDb);
    static Biquad highShelf(double hz, double gainDb);
    static Biquad lowShelf(double hz, double gainDb);
    float         process(float in);
    void          apply(Samples& mono);

private:
    double mB0 = 1, mB1 = 0, mB2 = 0, mA1 = 0, mA2 = 0;
    double mZ1 = 0, mZ2 = 0;
};

// An exponential glide from a to b over the fraction t in [0, 1] (linear when either is 0).
double glide(double a, double b, double t);

// Attack-decay-sustain-release level of a note held for `held` seconds, at time t.
double adsr(double t, double held, double attack, double decay, double sustain, double release);

// A stereo room (parallel combs into series all-passes, after Schroeder and Moorer), with the
// right channel's delays spread so the two sides differ.
class Reverb {
public:
    Reverb(double roomSize, double damping, int spread);
    float process(float in);

private:
    struct Comb {
        std::vector<float> line;
        size_t             pos   = 0;
        float              store = 0.0f;
    };
    struct AllPass {
        std::vector<float> line;
        size_t             pos = 0;
    };
    std::vector<Comb>    mCombs;
    std::vector<AllPass> mAllPasses;
    float                mFeedback;
    float                mDamp;
};

// Stereo reverb over an interleaved buffer; adds `wet` of the room to the input `send`.
void addStereoReverb(const Samples& sendMono, Samples& stereo, double roomSize, double damping, double wet);
// Mono reverb of a buffer into itself (wet amount added).
void addMonoReverb(Samples& mono, double roomSize, double damping, double wet);

// Feedback echo of a mono buffer into itself.
void addEcho(Samples& mono, double seconds, double feedback, double mix);

// Largest absolute sample.
float peak(const Samples& samples);
// Loudness in dB: the loudest 100 ms window of the weighted signal (channels summed as power).
double loudnessDb(const Samples& samples, int channels);
// Loudness in dB averaged over the whole buffer (same weighting), for music.
double averageLoudnessDb(const Samples& samples, int channels);
// Scales by a gain in dB.
void applyGainDb(Samples& samples, double db);
// Look-ahead peak limiter to `ceiling`; with `circular` the buffer is treated as a loop, so the
// gain at its start continues the gain at its end.
void limit(Samples& samples, int channels, float ceiling, bool circular);
// Compressor on a mono buffer (threshold and makeup in dB, ratio above 1).
void compress(Samples& mono, double thresholdDb, double ratio, double attackS, double releaseS);
// Short linear fades at both ends (in seconds) so nothing starts or stops with a click.
void fadeEnds(Samples& mono, double inSeconds, double outSeconds);
// Drops trailing samples quieter than `floorDb` (keeping `keepS` seconds after the last loud one).
void trimTail(Samples& mono, double floorDb, double keepS);
// Drops leading samples quieter than `floorDb`, keeping `keepS` seconds before the first loud one.
void trimHead(Samples& mono, double floorDb, double keepS);
// Removes a constant offset.
void removeDc(Samples& mono);
// Doubles the sample rate (windowed-sinc interpolation).
Samples upsample2(const Samples& mono);

} // namespace IxoGenDsp
