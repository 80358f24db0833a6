/*
 * Supplies the signal processing for the generator, from single oscillator samples to the limiting
 * of a finished buffer. Oscillators, filters and reverbs carry state from one sample to the next,
 * so each needs its own object per voice or channel and must be fed in time order. The buffer
 * functions work in place on float samples, and those that take a channel count expect interleaved
 * frames. Randomness comes from seeded generators alone, so equal seeds and calls give equal
 * noise. Times in seconds become sample counts through kRate.
 */
#include "tools/soundgen/IxoGenDsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace IxoGenDsp {

double noteHz(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Takes a capital letter, at most one # or b, and exactly one octave digit; on failure midi is
// left as it was.
bool parseNote(const char* text, int& midi)
{
    // Semitones above the C of the same octave. The table starts at A because it is indexed by
    // letter, though octaves start at C.
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (!text || text[0] < 'A' || text[0] > 'G')
        return false;
    int         value = kSemitone[text[0] - 'A'];
    const char* p     = text + 1;
    if (*p == '#') {
        ++value;
        ++p;
    } else if (*p == 'b') {
        --value;
        ++p;
    }
    if (*p < '0' || *p > '9' || p[1] != '\0')
        return false;
    // The added 1 makes octave 4 start at 60: "C4" is 0 + 12 * 5 = 60 and "Bb3" is 10 + 12 * 4 =
    // 58. "Cb4" gives 59, just below its octave.
    midi = value + 12 * (*p - '0' + 1);
    return true;
}

// A xorshift step. A state of 0 would stay 0 for good, which is why the constructor replaces a
// zero seed.
uint32_t Random::next()
{
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return mState;
}

float Random::bipolar()
{
    // The top 24 bits fit a float exactly, so no rounding can bring the result up to 1.0.
    return float(next() >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

float Random::unit()
{
    return float(next() >> 8) * (1.0f / 16777216.0f);
}

// The 32-bit FNV-1a hash. The cast to uint8_t gives the same result whether char is signed or not.
// The text must not be null.
uint32_t hashName(const char* text)
{
    uint32_t hash = 2166136261u;
    for (; *text; ++text)
        hash = (hash ^ uint8_t(*text)) * 16777619u;
    return hash;
}

namespace {

// Correction around a step of the naive waveform: t is the phase after the step, dt the step.
double polyBlep(double t, double dt)
{
    // Just after the step the correction runs from -1 at t = 0 to 0 at t = dt. Just before it,
    // below, it rises from 0 to 1. Added to a rising step of height 2, the two parts round the
    // corner over one sample on each side. With dt = 0 neither branch is taken, so nothing is
    // divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

// For the triangle, 4 * 0.25 - 1 = 0 on the rising half; for the saw, 2 * 0.5 - 1 = 0.
double zeroPhase(Wave wave)
{
    switch (wave) {
    case Wave::kTriangle:
        return 0.25;
    case Wave::kSaw:
        return 0.5;
    default:
        return 0.0;
    }
}

float Oscillator::next(double hz)
{
    // Phase is counted in cycles, so dt is the part of a cycle passed in one sample. The limit of
    // 0.49 keeps the two zones of polyBlep apart and lets a single subtraction wrap the phase.
    double dt  = std::clamp(hz / kRate, 0.0, 0.49);
    double out = 0.0;
    switch (mWave) {
    case Wave::kSine:
        out = std::sin(2.0 * kPi * mPhase);
        break;
    case Wave::kTriangle:
        out = mPhase < 0.5 ? 4.0 * mPhase - 1.0 : 3.0 - 4.0 * mPhase;
        break;
    case Wave::kSaw:
        // The saw drops by 2 where the phase wraps, so the correction for a rising step is
        // subtracted.
        out = 2.0 * mPhase - 1.0 - polyBlep(mPhase, dt);
        break;
    case Wave::kSquare:
    case Wave::kPulse: {
        double width = mWave == Wave::kSquare ? 0.5 : mWidth;
        out          = mPhase < width ? 1.0 : -1.0;
        // Smooths the rising edge at phase 0. The falling edge lies at phase width, so the phase
        // is shifted to make that point 0 and the correction is subtracted: with width 0.25, phase
        // 0.25 gives shifted 1.0, whose fraction is 0.
        out += polyBlep(mPhase, dt);
        double shifted = mPhase + 1.0 - width;
        out -= polyBlep(shifted - std::floor(shifted), dt);
        break;
    }
    case Wave::kNoise:
        out = mNoise.bipolar();
        break;
    }
    mPhase += dt;
    if (mPhase >= 1.0)
        mPhase -= 1.0;
    return float(out);
}

float Filter::process(float in, double cutoffHz, double q)
{
    // The tangent is costly, so coefficients are worked out again only when an argument changes.
    // The filter state is kept, which lets the cutoff sweep from sample to sample.
    if (cutoffHz != mLastCutoff || q != mLastQ) {
        mLastCutoff = cutoffHz;
        mLastQ      = q;
        // Staying below half the sample rate keeps the tangent finite and positive.
        double fc   = std::clamp(cutoffHz, 10.0, kRate * 0.45);
        double g    = std::tan(kPi * fc / kRate);
        mK          = 1.0 / std::max(q, 0.05);
        mA1         = 1.0 / (1.0 + g * (g + mK));
        mA2         = g * mA1;
        mA3         = g * mA2;
    }
    const double k = mK, a1 = mA1, a2 = mA2, a3 = mA3;
    double       v3 = in - mIc2;
    double       v1 = a1 * mIc1 + a2 * v3;
    double       v2 = mIc2 + a2 * mIc1 + a3 * v3;
    // mIc1 and mIc2 are the memories of the two integrators. They are updated after v1 and v2,
    // which need the old values.
    mIc1            = 2.0 * v1 - mIc1;
    mIc2            = 2.0 * v2 - mIc2;
    switch (mMode) {
    case kLow:
        return float(v2);
    case kBand:
        return float(v1);
    case kHigh:
        return float(in - k * v1 - v2);
    }
    return float(v2);
}

// The coefficients are divided by a0 here, so process needs no division. mB0 + mB1 + mB2 is 0,
// which removes a constant input entirely.
Biquad Biquad::highPass(double hz, double q)
{
    double w = 2.0 * kPi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    Biquad f;
    double a0 = 1.0 + alpha;
    f.mB0     = (1.0 + c) / 2.0 / a0;
    f.mB1     = -(1.0 + c) / a0;
    f.mB2     = (1.0 + c) / 2.0 / a0;
    f.mA1     = -2.0 * c / a0;
    f.mA2     = (1.0 - alpha) / a0;
    return f;
}

// At 0 Hz the numerator and denominator sums are equal, so a constant passes at gain 1.
Biquad Biquad::lowPass(double hz, double q)
{
    double w = 2.0 * kPi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    Biquad f;
    double a0 = 1.0 + alpha;
    f.mB0     = (1.0 - c) / 2.0 / a0;
    f.mB1     = (1.0 - c) / a0;
    f.mB2     = (1.0 - c) / 2.0 / a0;
    f.mA1     = -2.0 * c / a0;
    f.mA2     = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::peak(double hz, double q, double gainDb)
{
    // The divisor is 40 because the gain at the centre is a squared: 6 dB gives a of about 1.413
    // and a gain of about 1.995. At 0 dB the numerator equals the denominator and the signal
    // passes unchanged.
    double a = std::pow(10.0, gainDb / 40.0);
    double w = 2.0 * kPi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    Biquad f;
    double a0 = 1.0 + alpha / a;
    f.mB0     = (1.0 + alpha * a) / a0;
    f.mB1     = -2.0 * c / a0;
    f.mB2     = (1.0 - alpha * a) / a0;
    f.mA1     = -2.0 * c / a0;
    f.mA2     = (1.0 - alpha / a) / a0;
    return f;
}

// Gain is 1 at 0 Hz and rises to a squared at the top of the band; the factor sqrt(2) in alpha
// sets the slope of the shelf.
Biquad Biquad::highShelf(double hz, double gainDb)
{
    double a = std::pow(10.0, gainDb / 40.0);
    double w = 2.0 * kPi * hz / kRate, c = std::cos(w), s = std::sin(w);
    double alpha = s / 2.0 * std::sqrt(2.0), sa = 2.0 * std::sqrt(a) * alpha;
    Biquad f;
    double a0 = (a + 1) - (a - 1) * c + sa;
    f.mB0     = a * ((a + 1) + (a - 1) * c + sa) / a0;
    f.mB1     = -2 * a * ((a - 1) + (a + 1) * c) / a0;
    f.mB2     = a * ((a + 1) + (a - 1) * c - sa) / a0;
    f.mA1     = 2 * ((a - 1) - (a + 1) * c) / a0;
    f.mA2     = ((a + 1) - (a - 1) * c - sa) / a0;
    return f;
}

// The mirror of highShelf: the signs of the cosine terms change, so the gain of a squared lies at
// 0 Hz and the top of the band passes at 1.
Biquad Biquad::lowShelf(double hz, double gainDb)
{
    double a = std::pow(10.0, gainDb / 40.0);
    double w = 2.0 * kPi * hz / kRate, c = std::cos(w), s = std::sin(w);
    double alpha = s / 2.0 * std::sqrt(2.0), sa = 2.0 * std::sqrt(a) * alpha;
    Biquad f;
    double a0 = (a + 1) + (a - 1) * c + sa;
    f.mB0     = a * ((a + 1) - (a - 1) * c + sa) / a0;
    f.mB1     = 2 * a * ((a - 1) - (a + 1) * c) / a0;
    f.mB2     = a * ((a + 1) - (a - 1) * c - sa) / a0;
    f.mA1     = -2 * ((a - 1) + (a + 1) * c) / a0;
    f.mA2     = ((a + 1) + (a - 1) * c - sa) / a0;
    return f;
}

float Biquad::process(float in)
{
    double out = mB0 * in + mZ1;
    // mZ1 must be updated before mZ2, because it takes in the value mZ2 had from the previous
    // sample.
    mZ1        = mB1 * in - mA1 * out + mZ2;
    mZ2        = mB2 * in - mA2 * out;
    return float(out);
}

// The state runs on after the call, so an unrelated buffer or another channel needs a fresh
// Biquad.
void Biquad::apply(Samples& mono)
{
    for (float& s : mono)
        s = process(s);
}

double glide(double a, double b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // A ratio needs two positive ends, so other values move in a straight line. Otherwise equal
    // steps of t multiply by equal ratios: from 100 to 400, t = 0.5 gives 200, not 250.
    if (a <= 0.0 || b <= 0.0)
        return a + (b - a) * t;
    return a * std::pow(b / a, t);
}

double adsr(double t, double held, double attack, double decay, double sustain, double release)
{
    // Level while the note is held. With an attack of 0 the division is skipped, since at cannot
    // then be both nonnegative and below attack.
    auto level = [&](double at) {
        if (at < 0.0)
            return 0.0;
        if (at < attack)
            return at / attack;
        double d = at - attack;
        if (decay <= 0.0)
            return sustain;
        // Exponential fall toward the sustain level, about -40 dB of the distance per `decay`.
        return sustain + (1.0 - sustain) * std::exp(-4.6 * d / decay);
    };
    if (t < held)
        return level(t);
    // The release starts from the level reached, not from sustain: a note held 0.05 s with an
    // attack of 0.1 s falls from 0.5, so there is no jump.
    double atRelease = level(held);
    double r         = t - held;
    if (release <= 0.0 || r >= release)
        return 0.0;
    // Falls to silence in `release` seconds with an exponential shape ending at exactly 0.
    double x = r / release;
    // Subtracting exp(-5) and dividing by the rest makes the factor exactly 1 at x = 0 and 0 at x
    // = 1.
    return atRelease * (std::exp(-5.0 * x) - std::exp(-5.0)) / (1.0 - std::exp(-5.0));
}

// spread lengthens every delay line by the same number of samples, which makes a second room with
// the same settings sound different.
Reverb::Reverb(double roomSize, double damping, int spread)
{
    static const int kCombs[8]     = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllPasses[4] = {556, 441, 341, 225};
    for (int length : kCombs) {
        Comb comb;
        comb.line.assign(size_t(length + spread), 0.0f);
        mCombs.push_back(std::move(comb));
    }
    for (int length : kAllPasses) {
        AllPass pass;
        pass.line.assign(size_t(length + spread), 0.0f);
        mAllPasses.push_back(std::move(pass));
    }
    // A roomSize from 0 to 1 gives a feedback from 0.7 to 0.98. It must stay below 1 or the combs
    // would not die away.
    mFeedback = float(roomSize * 0.28 + 0.7);
    mDamp     = float(damping * 0.4);
}

float Reverb::process(float in)
{
    float input = in * 0.015f;
    float out   = 0.0f;
    for (Comb& comb : mCombs) {
        float delayed       = comb.line[comb.pos];
        // A one-pole low pass inside the loop, so high frequencies fade faster with each pass. Its
        // gain for a constant is 1, which leaves mFeedback in control of the decay.
        comb.store          = delayed * (1.0f - mDamp) + comb.store * mDamp;
        comb.line[comb.pos] = input + comb.store * mFeedback;
        comb.pos            = comb.pos + 1 == comb.line.size() ? 0 : comb.pos + 1;
        out += delayed;
    }
    for (AllPass& pass : mAllPasses) {
        float delayed       = pass.line[pass.pos];
        // The line must take the old out before out is replaced two steps later. The all-passes
        // run in series, each fed by the one before, while the combs above all share one input.
        pass.line[pass.pos] = out + delayed * 0.5f;
        pass.pos            = pass.pos + 1 == pass.line.size() ? 0 : pass.pos + 1;
        out                 = delayed - out;
    }
    return out;
}

void addStereoReverb(const Samples& sendMono, Samples& stereo, double roomSize, double damping, double wet)
{
    Reverb left(roomSize, damping, 0);
    Reverb right(roomSize, damping, 23);
    // The shorter buffer sets the length. The room's tail is not appended, so it is heard only as
    // far as the buffers already reach.
    size_t frames = std::min(sendMono.size(), stereo.size() / 2);
    for (size_t i = 0; i < frames; ++i) {
        stereo[2 * i] += float(wet) * left.process(sendMono[i]);
        stereo[2 * i + 1] += float(wet) * right.process(sendMono[i]);
    }
}

void addMonoReverb(Samples& mono, double roomSize, double damping, double wet)
{
    Reverb room(roomSize, damping, 0);
    // The room gets the dry sample, because process is called before its result is added to s.
    for (float& s : mono)
        s += float(wet) * room.process(s);
}

void addEcho(Samples& mono, double seconds, double feedback, double mix)
{
    // At least one sample, so the line is not empty and line[0] exists.
    size_t             delay = size_t(std::max(1.0, seconds * kRate));
    std::vector<float> line(delay, 0.0f);
    size_t             pos = 0;
    for (float& s : mono) {
        float delayed = line[pos];
        // The line is fed before mix is applied, so mix sets the level of the repeats and feedback
        // how fast they fade. With feedback 0.5 and mix 0.4 a single 1.0 repeats as 0.4, 0.2, 0.1.
        line[pos]     = s + delayed * float(feedback);
        pos           = pos + 1 == delay ? 0 : pos + 1;
        s += delayed * float(mix);
    }
}

float peak(const Samples& samples)
{
    float top = 0.0f;
    for (float s : samples)
        top = std::max(top, std::fabs(s));
    return top;
}

namespace {

// Power of the weighted signal (low cut, lifted highs), channels summed.
std::vector<double> weightedPower(const Samples& samples, int channels)
{
    size_t              frames = samples.size() / size_t(channels);
    std::vector<double> power(frames, 0.0);
    for (int c = 0; c < channels; ++c) {
        // New filters for each channel, so the state of one does not leak into the next. Because
        // powers are added, the same signal in two channels measures about 3 dB above one channel
        // alone.
        Biquad high  = Biquad::highPass(60.0, 0.5);
        Biquad shelf = Biquad::highShelf(1500.0, 4.0);
        for (size_t i = 0; i < frames; ++i) {
            double w = shelf.process(high.process(samples[i * size_t(channels) + size_t(c)]));
            power[i] += w * w;
        }
    }
    return power;
}

} // namespace

double averageLoudnessDb(const Samples& samples, int channels)
{
    std::vector<double> power = weightedPower(samples, channels);
    double              sum   = 0.0;
    for (double p : power)
        sum += p;
    double mean = power.empty() ? 0.0 : sum / double(power.size());
    // Silence and empty buffers give -120 dB, which avoids the logarithm of 0.
    return mean > 1e-12 ? 10.0 * std::log10(mean) : -120.0;
}

double loudnessDb(const Samples& samples, int channels)
{
    std::vector<double> power  = weightedPower(samples, channels);
    size_t              frames = power.size();
    size_t              window = kRate / 10;
    if (frames == 0)
        return -120.0;
    // A running sum: each frame adds its own power and drops the one that left the window, so the
    // cost does not depend on the window length.
    double best = 0.0, sum = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        sum += power[i];
        if (i >= window)
            sum -= power[i - window];
        // A sound shorter than the window is averaged over its own length: 2205 frames are divided
        // by 2205, not 4410. In longer ones the first, partly filled windows are divided by the
        // full 4410 so that they do not read too loud.
        best = std::max(best, sum / double(std::min(window, frames)));
    }
    return best > 1e-12 ? 10.0 * std::log10(best) : -120.0;
}

void applyGainDb(Samples& samples, double db)
{
    float gain = float(std::pow(10.0, db / 20.0));
    for (float& s : samples)
        s *= gain;
}

void limit(Samples& samples, int channels, float ceiling, bool circular)
{
    // Works in stages: the gain each frame needs, the lowest such gain nearby, an average of that,
    // and a slow recovery. All channels of a frame share one gain, so the stereo image does not
    // shift.
    const long frames = long(samples.size()) / channels;
    if (frames == 0)
        return;
    const long look = kRate / 200; // 5 ms
    // Positions outside the buffer come round from the other end in a loop and otherwise repeat
    // the edge frame. The second remainder handles negative i: with 100 frames, -30 becomes 70.
    auto       wrap = [&](long i) {
        if (circular)
            return ((i % frames) + frames) % frames;
        return std::clamp(i, 0L, frames - 1);
    };
    std::vector<float> wanted(size_t(frames), 1.0f);
    for (long i = 0; i < frames; ++i) {
        float top = 0.0f;
        for (int c = 0; c < channels; ++c)
            top = std::max(top, std::fabs(samples[size_t(i * channels + c)]));
        if (top > ceiling)
            wanted[size_t(i)] = ceiling / top;
    }
    // Minimum over +-look around each frame, by a monotonic queue over the (wrapped) span.
    std::vector<float>                 held(size_t(frames), 1.0f);
    std::deque<std::pair<long, float>> queue;
    // Values in the queue rise from front to back, so the front is the lowest in the window.
    // Starting before frame 0 fills the window by the time centre reaches 0.
    for (long j = -2 * look; j < frames + look; ++j) {
        float value = wanted[size_t(wrap(j))];
        while (!queue.empty() && queue.back().second >= value)
            queue.pop_back();
        queue.emplace_back(j, value);
        long centre = j - look;
        while (queue.front().first < centre - look)
            queue.pop_front();
        if (centre >= 0 && centre < frames)
            held[size_t(centre)] = queue.front().second;
    }
    // Box average of half the look-ahead keeps the gain at or below what each peak needs.
    std::vector<float> smooth(size_t(frames), 1.0f);
    // look is 220 frames and half is 110, so each average covers 221 held values. All of them lie
    // within 220 frames of the centre and therefore already include its own need, so their mean
    // cannot exceed it.
    const long         half = look / 2;
    double             sum  = 0.0;
    // Sums the window centred on frame -1, so the first turn of the next loop can slide it to
    // frame 0.
    for (long j = -half - 1; j < half; ++j)
        sum += held[size_t(wrap(j))];
    for (long i = 0; i < frames; ++i) {
        sum += held[size_t(wrap(i + half))] - held[size_t(wrap(i - half - 1))];
        smooth[size_t(i)] = float(sum / double(2 * half + 1));
    }
    // Slow recovery after a peak; a loop runs the recovery twice so its start matches its end.
    const float recover = float(1.0 - std::exp(-1.0 / (0.08 * kRate)));
    float       gain    = 1.0f;
    // Pass 0 runs only for loops and changes no samples; it carries the gain from the end round to
    // the start that pass 1 uses.
    for (int pass = circular ? 0 : 1; pass < 2; ++pass) {
        for (long i = 0; i < frames; ++i) {
            // The gain follows the smoothed curve down at once but climbs back toward 1 with a
            // time constant of 80 ms.
            gain = std::min(smooth[size_t(i)], gain + (1.0f - gain) * recover);
            if (pass == 1)
                for (int c = 0; c < channels; ++c)
                    samples[size_t(i * channels + c)] *= gain;
        }
    }
}

void compress(Samples& mono, double thresholdDb, double ratio, double attackS, double releaseS)
{
    double att = std::exp(-1.0 / (attackS * kRate));
    double rel = std::exp(-1.0 / (releaseS * kRate));
    double env = 0.0;
    for (float& s : mono) {
        double level = std::fabs(s);
        // The envelope follows the absolute level, with the attack factor while it rises and the
        // release factor while it falls.
        env          = level > env ? att * env + (1.0 - att) * level : rel * env + (1.0 - rel) * level;
        double db    = env > 1e-9 ? 20.0 * std::log10(env) : -180.0;
        if (db > thresholdDb) {
            // With a threshold of -20 dB and a ratio of 4, an envelope of -8 dB is 12 dB over and
            // is lowered by 9 dB, leaving 3 dB over.
            double reduce = (db - thresholdDb) * (1.0 - 1.0 / ratio);
            s *= float(std::pow(10.0, -reduce / 20.0));
        }
    }
}

void fadeEnds(Samples& mono, double inSeconds, double outSeconds)
{
    // Fades longer than the buffer are cut to its length, and if both cover the same samples their
    // gains multiply. A length of 0 skips its loop, so nothing is divided by zero.
    size_t in  = std::min(mono.size(), size_t(inSeconds * kRate));
    size_t out = std::min(mono.size(), size_t(outSeconds * kRate));
    for (size_t i = 0; i < in; ++i)
        mono[i] *= float(i) / float(in);
    for (size_t i = 0; i < out; ++i)
        mono[mono.size() - 1 - i] *= float(i) / float(out);
}

void trimTail(Samples& mono, double floorDb, double keepS)
{
    float  floor = float(std::pow(10.0, floorDb / 20.0));
    // When no sample is above the floor, last stays 0 and the first sample plus the kept time
    // remain, so a silent buffer does not become empty.
    size_t last  = 0;
    for (size_t i = 0; i < mono.size(); ++i)
        if (std::fabs(mono[i]) > floor)
            last = i;
    mono.resize(std::min(mono.size(), last + 1 + size_t(keepS * kRate)));
}

void trimHead(Samples& mono, double floorDb, double keepS)
{
    float  floor = float(std::pow(10.0, floorDb / 20.0));
    size_t first = 0;
    while (first < mono.size() && std::fabs(mono[first]) <= floor)
        ++first;
    size_t keep = size_t(keepS * kRate);
    // Tested before subtracting because size_t cannot go below 0. With the first loud sample at
    // 1000 and 441 to keep, 559 are dropped.
    first       = first > keep ? first - keep : 0;
    mono.erase(mono.begin(), mono.begin() + long(first));
}

void removeDc(Samples& mono)
{
    if (mono.empty())
        return;
    double sum = 0.0;
    for (float s : mono)
        sum += s;
    float mean = float(sum / double(mono.size()));
    for (float& s : mono)
        s -= mean;
}

// Even output samples are the input unchanged; each odd one is the point halfway to the next input
// sample, worked out from 16 neighbours on either side. Input beyond the ends counts as 0.
Samples upsample2(const Samples& mono)
{
    constexpr int kTaps = 16;
    double        taps[kTaps];
    double        total = 0.0;
    for (int k = 0; k < kTaps; ++k) {
        // Distance from the halfway point to the neighbour, 0.5 to 15.5 samples. It is never 0, so
        // the sinc needs no special case.
        double x      = k + 0.5;
        double window = 0.5 + 0.5 * std::cos(kPi * x / (kTaps + 0.5));
        taps[k]       = std::sin(kPi * x) / (kPi * x) * window;
        // Counted twice because each tap serves one neighbour on each side. Dividing by this total
        // keeps a constant input at its own level.
        total += 2.0 * taps[k];
    }
    for (double& t : taps)
        t /= total;
    auto    at = [&](long i) { return (i < 0 || i >= long(mono.size())) ? 0.0 : double(mono[size_t(i)]); };
    Samples out(mono.size() * 2);
    for (long n = 0; n < long(mono.size()); ++n) {
        double mid = 0.0;
        for (int k = 0; k < kTaps; ++k)
            mid += taps[k] * (at(n - k) + at(n + 1 + k));
        out[size_t(2 * n)]     = mono[size_t(n)];
        out[size_t(2 * n + 1)] = float(mid);
    }
    return out;
}

} // namespace IxoGenDsp
