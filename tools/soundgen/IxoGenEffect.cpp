/*
 * Turns text lines into effect descriptions, then renders each description into one levelled mono
 * buffer. Parsing is a small state machine: a "sound" line opens an effect, later lines fill in
 * its settings or append layers, and "end" closes it. Rendering mixes the layers into a shared
 * buffer that grows as needed, adds echo and then reverb, sets the loudness and caps the length.
 * The renderer does not repeat the range checks made while parsing, so an effect built by hand
 * must keep the same limits, above all a positive layer duration and a start that is not negative.
 */
#include "tools/soundgen/IxoGenEffect.h"

#include <algorithm>
#include <cmath>

using IxoGenDsp::kRate;
using IxoGenDsp::Samples;
using IxoGenDsp::Wave;

namespace IxoGenEffects {

namespace {

// Matches the whole word, case included, and leaves `wave` untouched when nothing fits.
bool parseWave(const std::string& word, Wave& wave)
{
    static const struct {
        const char* name;
        Wave        wave;
    } kWaves[] = {{"sine", Wave::kSine},     {"triangle", Wave::kTriangle}, {"saw", Wave::kSaw},
                  {"square", Wave::kSquare}, {"pulse", Wave::kPulse},       {"noise", Wave::kNoise}};
    for (const auto& entry : kWaves)
        if (word == entry.name) {
            wave = entry.wave;
            return true;
        }
    return false;
}

// A frequency word: Hz ("440", "440>880") or notes ("A4", "A4>A5").
bool parsePitch(const std::string& word, double& from, double& to)
{
    // Numbers are tried first, then notes. Both ends must be of the same kind: "A4>A5" gives 440
    // to 880 Hz, while "440>A5" is neither a number range nor a pair of notes.
    if (IxoGenText::toRange(word, from, to))
        return true;
    size_t      arrow = word.find('>');
    // Without an arrow `find` returns npos, so `a` takes the whole word and `b` copies it, which
    // gives a steady pitch.
    std::string a = word.substr(0, arrow), b = arrow == std::string::npos ? a : word.substr(arrow + 1);
    int         ma = 0, mb = 0;
    if (!IxoGenDsp::parseNote(a.c_str(), ma) || !IxoGenDsp::parseNote(b.c_str(), mb))
        return false;
    from = IxoGenDsp::noteHz(ma);
    to   = IxoGenDsp::noteHz(mb);
    return true;
}

// Reads the keys of a tone line from word `i` on.
bool parseKeys(const IxoGenLine& line, size_t i, IxoGenLayer& layer, double& step, IxoGenErrors& errors)
{
    const auto& w      = line.words;
    // Both helpers take the index of the value and name the word before it in the message, so `at`
    // must be at least 1. An index past the end counts as a missing value.
    auto        number = [&](size_t at, double& value) {
        if (at >= w.size() || !IxoGenText::toNumber(w[at], value)) {
            errors.add(line, "'" + w[at - 1] + "' needs a number");
            return false;
        }
        return true;
    };
    auto range = [&](size_t at, double& from, double& to) {
        if (at >= w.size() || !IxoGenText::toRange(w[at], from, to)) {
            errors.add(line, "'" + w[at - 1] + "' needs a number or a glide a>b");
            return false;
        }
        return true;
    };
    // Each branch leaves `i` on the last word it used, and the loop then steps to the next key.
    // The first bad key ends the line, so a line reports one error at most.
    for (; i < w.size(); ++i) {
        const std::string& key = w[i];
        bool               ok  = true;
        if (key == "hz" || key == "note") {
            ok = i + 1 < w.size() && parsePitch(w[i + 1], layer.hzFrom, layer.hzTo);
            if (!ok)
                errors.add(line, "'" + key + "' needs a frequency or a note");
            ++i;
        } else if (key == "at") {
            ok = number(++i, layer.at);
        } else if (key == "dur") {
            ok = number(++i, layer.duration);
        } else if (key == "attack") {
            ok = number(++i, layer.attack);
        } else if (key == "decay") {
            ok = number(++i, layer.decay);
        } else if (key == "flat") {
            layer.flat = true;
        } else if (key == "gain") {
            ok = number(++i, layer.gain);
        } else if (key == "width") {
            ok = number(++i, layer.width);
        } else if (key == "lowpass" || key == "highpass" || key == "bandpass") {
            // The three filter keys share one mode and one cutoff range, so the last one on a line
            // wins.
            layer.filterMode = key == "lowpass"    ? IxoGenDsp::Filter::kLow
                               : key == "highpass" ? IxoGenDsp::Filter::kHigh
                                                   : IxoGenDsp::Filter::kBand;
            ok               = range(++i, layer.cutFrom, layer.cutTo);
        } else if (key == "q") {
            ok = number(++i, layer.q);
        } else if (key == "vibrato") {
            ok = number(i + 1, layer.vibratoHz) && number(i + 2, layer.vibratoSemitones);
            i += 2;
        } else if (key == "fm") {
            ok = number(i + 1, layer.fmRatio) && range(i + 2, layer.fmFrom, layer.fmTo);
            i += 2;
        } else if (key == "detune") {
            ok = number(++i, layer.detuneCents);
        } else if (key == "step") {
            ok = number(++i, step);
        } else {
            errors.add(line, "unknown key '" + key + "'");
            ok = false;
        }
        if (!ok)
            return false;
    }
    // Checked once the keys are read, so their order does not matter. Rendering divides by the
    // duration and converts the start time to an unsigned sample index, hence the lower bounds.
    if (layer.duration <= 0.0 || layer.duration > 3.0 || layer.at < 0.0 || layer.at > 3.0 ||
        layer.attack < 0.0 || step < 0.0 || step > 1.0) {
        errors.add(line, "times must be positive, a layer at most 3 s long and start within 3 s");
        return false;
    }
    return true;
}

// The layer is built locally and appended only when the whole line parses, so a faulty line adds
// nothing to the effect.
bool parseLayerLine(const IxoGenLine& line, IxoGenEffect& effect, IxoGenErrors& errors)
{
    const auto& w = line.words;
    IxoGenLayer layer;
    if (w.size() < 2 || !parseWave(w[1], layer.wave)) {
        errors.add(line, "'" + w[0] + "' needs a wave: sine, triangle, saw, square, pulse or noise");
        return false;
    }
    double step = 0.0;
    if (w[0] == "tone")
        return parseKeys(line, 2, layer, step, errors) && (effect.layers.push_back(layer), true);
    // notes WAVE N1 N2 ... keys: one tone per note, `step` seconds apart.
    std::vector<double> notes;
    size_t              i = 2;
    // The first word that is not a note name ends the list, and the keys are read from there.
    for (int midi = 0; i < w.size() && IxoGenDsp::parseNote(w[i].c_str(), midi); ++i)
        notes.push_back(IxoGenDsp::noteHz(midi));
    if (notes.empty()) {
        errors.add(line, "'notes' needs note names such as C5 or F#4");
        return false;
    }
    if (!parseKeys(line, i, layer, step, errors))
        return false;
    for (size_t n = 0; n < notes.size(); ++n) {
        IxoGenLayer one   = layer;
        // A pitch key on a "notes" line sets only the shape of the glide, not the pitch itself:
        // "hz 440>880" has ratio 2, so each note rises an octave from its own frequency. Without
        // the key the ratio is 1. A start of 0 Hz makes the quotient infinite or NaN, and the note
        // then stays steady.
        double      ratio = layer.hzTo / layer.hzFrom;
        one.hzFrom        = notes[n];
        one.hzTo          = notes[n] * (std::isfinite(ratio) ? ratio : 1.0);
        one.at            = layer.at + step * double(n);
        effect.layers.push_back(one);
    }
    return true;
}

// Adds one layer to `out`, which only ever grows, so layers may overlap and come in any order. A
// layer at 0.5 s lasting 0.25 s starts at sample 22050 and needs 33075 samples.
void renderLayer(const IxoGenLayer& layer, uint32_t seed, Samples& out)
{
    const size_t start = size_t(layer.at * kRate);
    const size_t count = size_t(layer.duration * kRate);
    if (out.size() < start + count)
        out.resize(start + count, 0.0f);
    const double          phase = IxoGenDsp::zeroPhase(layer.wave);
    IxoGenDsp::Oscillator main(layer.wave, seed, phase, layer.width);
    // The changed seed gives the second oscillator its own noise; with the same seed, detuned
    // noise would just be the first stream again.
    IxoGenDsp::Oscillator second(layer.wave, seed ^ 0x5bd1e995u, phase, layer.width);
    IxoGenDsp::Filter     filter(layer.filterMode);
    // The 1 ms floor keeps the divisor above zero when the attack fills the whole duration.
    const double          decayLength =
        layer.decay > 0.0 ? layer.decay : std::max(0.001, layer.duration - layer.attack);
    // The closing ramp lasts 4 ms, or a quarter of the layer if that is shorter: a 8 ms layer gets
    // 2 ms.
    const double tail    = std::min(0.004, layer.duration * 0.25);
    const double detune  = std::pow(2.0, layer.detuneCents / 1200.0);
    double       carrier = 0.0, modulator = 0.0;
    for (size_t i = 0; i < count; ++i) {
        double t        = double(i) / kRate;
        double fraction = t / layer.duration;
        double hz       = IxoGenDsp::glide(layer.hzFrom, layer.hzTo, fraction);
        // The depth counts in semitones each way, so 12 swings the pitch between half and double.
        if (layer.vibratoHz > 0.0)
            hz *= std::pow(2.0, layer.vibratoSemitones / 12.0 *
                                    std::sin(2.0 * IxoGenDsp::kPi * layer.vibratoHz * t));
        double sample;
        // With a ratio above 0 this sine pair replaces both oscillators, so wave, width and detune
        // have no effect on the sound.
        if (layer.fmRatio > 0.0) {
            double index = layer.fmFrom + (layer.fmTo - layer.fmFrom) * fraction;
            sample =
                std::sin(2.0 * IxoGenDsp::kPi * carrier + index * std::sin(2.0 * IxoGenDsp::kPi * modulator));
            // Phases are accumulated in cycles instead of computed from `t`, because a changing
            // `hz` would otherwise make the phase jump. Dropping the whole part keeps them in [0,
            // 1): 0.99 plus 0.02 becomes 0.01.
            carrier += hz / kRate;
            modulator += hz * layer.fmRatio / kRate;
            carrier -= std::floor(carrier);
            modulator -= std::floor(modulator);
        } else {
            sample = main.next(hz);
            if (layer.detuneCents != 0.0)
                sample = 0.5 * (sample + second.next(hz * detune));
        }
        if (layer.cutFrom > 0.0)
            sample = filter.process(float(sample), IxoGenDsp::glide(layer.cutFrom, layer.cutTo, fraction),
                                    layer.q);
        // An attack of 0 skips the division and starts at full level.
        double envelope = t < layer.attack ? t / layer.attack : 1.0;
        if (!layer.flat && t >= layer.attack)
            envelope = std::exp(-6.9 * (t - layer.attack) / decayLength);
        double left = layer.duration - t;
        if (left < tail)
            envelope *= left / tail;
        out[start + i] += float(sample * envelope * layer.gain);
    }
}

} // namespace

// Each line must hold at least one word. Errors do not stop the loop, so one run reports problems
// from many lines; on false, `effects` may still hold incomplete entries.
bool parse(const std::vector<IxoGenLine>& lines, std::vector<IxoGenEffect>& effects, IxoGenErrors& errors)
{
    bool          ok   = true;
    IxoGenEffect* open = nullptr;
    for (const IxoGenLine& line : lines) {
        const auto& w       = line.words;
        auto        numbers = [&](size_t count, double* values) {
            bool good = w.size() == count + 1;
            for (size_t i = 0; good && i < count; ++i)
                good = IxoGenText::toNumber(w[i + 1], values[i]);
            if (!good)
                errors.add(line, "'" + w[0] + "' needs " + std::to_string(count) + " number(s)");
            return good;
        };
        if (w[0] == "sound") {
            if (open || w.size() != 2) {
                errors.add(line, open ? "'sound' inside a sound: 'end' is missing" : "'sound' needs a name");
                ok = false;
                continue;
            }
            // `open` points into the vector, which stays valid because no other effect is appended
            // until "end" clears it.
            effects.push_back(IxoGenEffect{w[1], line, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, {}});
            open = &effects.back();
            continue;
        }
        if (!open) {
            errors.add(line, "'" + w[0] + "' outside a sound");
            ok = false;
            continue;
        }
        if (w[0] == "end") {
            if (open->layers.empty()) {
                errors.add(line, "sound " + open->name + " has no layers");
                ok = false;
            }
            open = nullptr;
        } else if (w[0] == "level") {
            // The call stands left of `&& ok` so that it still runs, and still reports, after an
            // earlier failure.
            ok = numbers(1, &open->levelDb) && ok;
        } else if (w[0] == "reverb") {
            double v[2];
            if (numbers(2, v)) {
                // Out-of-range values are pulled in without an error: a wet amount of 3 becomes 2.
                open->reverbWet  = std::clamp(v[0], 0.0, 2.0);
                open->reverbRoom = std::clamp(v[1], 0.0, 1.0);
            } else {
                ok = false;
            }
        } else if (w[0] == "echo") {
            double v[3];
            if (numbers(3, v)) {
                open->echoSeconds  = std::clamp(v[0], 0.0, 1.0);
                // Feedback stays below 1 so that the repeats die away.
                open->echoFeedback = std::clamp(v[1], 0.0, 0.9);
                open->echoMix      = v[2];
            } else {
                ok = false;
            }
        } else if (w[0] == "tone" || w[0] == "notes") {
            ok = parseLayerLine(line, *open, errors) && ok;
        } else {
            errors.add(line, "unknown word '" + w[0] + "'");
            ok = false;
        }
    }
    if (open) {
        // Reported at the opening "sound" line, which is where the unclosed block can be found.
        errors.add(open->where, "sound " + open->name + " has no 'end'");
        ok = false;
    }
    return ok;
}

Samples render(const IxoGenEffect& effect)
{
    Samples  mono;
    // Seeds come from the name plus the layer's position, so noise is repeatable from run to run,
    // but renaming a sound or reordering its layers changes it.
    uint32_t seed = IxoGenDsp::hashName(effect.name.c_str());
    for (const IxoGenLayer& layer : effect.layers)
        renderLayer(layer, seed++, mono);
    // Room for the echo and the reverb to ring out; the silent end is trimmed below.
    double tail = 0.0;
    // The space must be added before the effects run, since they write into the existing buffer.
    // An echo of 0.2 s adds 1.2 s and a room of 0.5 adds 0.75 s.
    if (effect.echoSeconds > 0.0)
        tail += effect.echoSeconds * 6.0;
    if (effect.reverbWet > 0.0)
        tail += 0.3 + effect.reverbRoom * 0.9;
    mono.resize(mono.size() + size_t(tail * kRate), 0.0f);
    if (effect.echoSeconds > 0.0)
        IxoGenDsp::addEcho(mono, effect.echoSeconds, effect.echoFeedback, effect.echoMix);
    if (effect.reverbWet > 0.0)
        IxoGenDsp::addMonoReverb(mono, effect.reverbRoom, 0.5, effect.reverbWet);
    level(mono, effect.levelDb);
    // A ringing tail past the longest an effect may last fades out instead of being cut.
    const size_t most = size_t(kMaxSeconds * kRate), fade = size_t(0.3 * kRate);
    // Cutting removes the end fade made by `level`, so a new one is applied, counting back from
    // the last sample, which is multiplied by 0.
    if (mono.size() > most) {
        mono.resize(most);
        for (size_t i = 0; i < fade; ++i)
            mono[most - 1 - i] *= float(i) / float(fade);
    }
    return mono;
}

// The order matters. The offset goes first so that it does not count in the later steps; the gain
// comes before the limiter because it can push peaks over the ceiling; trimming comes before the
// fades because it sets where the sound ends.
void level(Samples& mono, double levelDb)
{
    IxoGenDsp::removeDc(mono);
    double loudness = IxoGenDsp::loudnessDb(mono, 1);
    // A sound measured at -20 dB with `levelDb` -3 gets -15 - 3 + 20 = +2 dB.
    IxoGenDsp::applyGainDb(mono, kLoudnessDb + levelDb - loudness);
    IxoGenDsp::limit(mono, 1, kCeiling, false);
    // The 10 ms kept after the last loud sample match the 10 ms fade-out below, so the fade falls
    // on the quiet remainder.
    IxoGenDsp::trimTail(mono, -54.0, 0.01);
    IxoGenDsp::fadeEnds(mono, 0.003, 0.01);
}

} // namespace IxoGenEffects
