/*
 * Turns the text lines of a track into an IxoGenSong and renders that song as a stereo loop.
 * parse() joins continued lines and hands them to a Parser, which fills the song's instruments,
 * patterns and play order and goes on after most errors so that one run reports several. render()
 * lays the notes on one time line, draws each instrument as a dry part, by synthesis or through
 * the sampler, then ducks, pans and echoes it into a shared mix. The parts also feed one reverb
 * send, and finishLoop folds the ringing tail back onto the start. render() relies on a song that
 * parse() accepted, because the index lookups and the division by the song's length have no checks
 * of their own.
 */
#include "tools/soundgen/IxoGenMusic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/soundgen/IxoGenSampler.h"

using IxoGenDsp::kRate;
using IxoGenDsp::Samples;
using IxoGenDsp::Wave;

namespace IxoGenMusic {

namespace {

// A step is a sixteenth note in a bar of four beats. The four steps per beat are written out
// separately in frames() and in the echo time of render(), so changing this constant alone changes
// the bar and not the beat.
constexpr int kStepsPerBar = 16;

// A chord on a pattern's time line, with start and length in steps from the pattern's first step.
// The second interval matters to strike(), which plays it for a bass line's 't'.
struct Chord {
    int              start = 0, length = 0;
    int              root = 0, bass = 0; // pitch classes
    std::vector<int> intervals;          // above the root
};

// Reads a root, a quality and an optional bass after a slash. "F#m7" gives root 5 + 1 = 6, the
// quality "m7" with intervals 0, 3, 7, 10, and bass 6, the same as the root. "Am/G" gives root 9,
// minor, with bass 7. On failure the chord may be half filled, so the caller must drop it.
bool parseChord(const std::string& word, Chord& chord)
{
    // Semitones above C, indexed from the letter A, which is why the table starts at 9 and falls
    // to 0 at C.
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};
    auto             pitchClass   = [](const std::string& text, size_t& at, int& pc) {
        if (at >= text.size() || text[at] < 'A' || text[at] > 'G')
            return false;
        pc = kSemitone[text[at] - 'A'];
        ++at;
        if (at < text.size() && (text[at] == '#' || text[at] == 'b')) {
            pc += text[at] == '#' ? 1 : -1;
            ++at;
        }
        // An accidental can step out of the octave at either end: Cb is 0 - 1 = -1 and becomes 11,
        // B# is 11 + 1 = 12 and becomes 0.
        pc = (pc + 12) % 12;
        return true;
    };
    size_t at = 0;
    if (!pitchClass(word, at, chord.root))
        return false;
    // What stands between the root and the slash must match a quality in full, so an unknown
    // suffix refuses the chord instead of being cut down to a simpler one.
    size_t      slash   = word.find('/', at);
    std::string quality = word.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    static const struct {
        const char*      name;
        std::vector<int> intervals;
    } kQualities[] = {{"", {0, 4, 7}},
                      {"m", {0, 3, 7}},
                      {"7", {0, 4, 7, 10}},
                      {"maj7", {0, 4, 7, 11}},
                      {"m7", {0, 3, 7, 10}},
                      {"sus2", {0, 2, 7}},
                      {"sus4", {0, 5, 7}},
                      {"dim", {0, 3, 6}},
                      {"add9", {0, 4, 7, 14}},
                      {"m9", {0, 3, 7, 10, 14}},
                      {"maj9", {0, 4, 7, 11, 14}},
                      {"6", {0, 4, 7, 9}},
                      {"m6", {0, 3, 7, 9}},
                      {"7sus4", {0, 5, 7, 10}}};
    bool known     = false;
    for (const auto& entry : kQualities)
        if (quality == entry.name) {
            chord.intervals = entry.intervals;
            known           = true;
        }
    if (!known)
        return false;
    chord.bass = chord.root;
    if (slash != std::string::npos) {
        size_t bassAt = slash + 1;
        // The bass must use up the rest of the word; "C/Ex" is refused.
        if (!pitchClass(word, bassAt, chord.bass) || bassAt != word.size())
            return false;
    }
    return true;
}

// "word:length"; the length (in steps) stays as it was when it is not given.
bool splitLength(const std::string& word, std::string& head, int& length)
{
    size_t colon = word.find(':');
    // Without a colon the position is npos, and substr then takes the whole word as the head.
    head         = word.substr(0, colon);
    if (colon == std::string::npos)
        return true;
    // The range and whole-number checks come before the conversion to int, and `length` is written
    // only after they pass. As the callers keep `length` between words, "C5:2 D5 E5" makes three
    // notes of 2 steps.
    double value = 0.0;
    if (!IxoGenText::toNumber(word.substr(colon + 1), value) || value < 1 || value > 1024 ||
        value != std::floor(value))
        return false;
    length = int(value);
    return true;
}

// The chord voicing: every chord tone placed in the octave at or above `low`, in rising order.
std::vector<int> voicing(const Chord& chord, int low)
{
    std::vector<int> notes;
    for (int interval : chord.intervals) {
        int pc = (chord.root + interval) % 12;
        // The remainder of a negative number is negative or zero in C++, so 12 is added and the
        // remainder taken again. For A minor with low 60 the pitch classes 9, 0 and 4 land on 69,
        // 60 and 64, which sort to 60, 64, 69: an inversion close above `low`, not a stack on the
        // root.
        notes.push_back(low + ((pc - low) % 12 + 12) % 12);
    }
    std::sort(notes.begin(), notes.end());
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    return notes;
}

// The chord sounding at a step. A step past the last chord gets the last chord, so after a chords
// line that was too short the following lines can still be checked. The result is null only when
// there are no chords at all.
const Chord* chordAt(const std::vector<Chord>& chords, int step)
{
    for (const Chord& chord : chords)
        if (step >= chord.start && step < chord.start + chord.length)
            return &chord;
    return chords.empty() ? nullptr : &chords.back();
}

// The state shared while a song is read. `ok` starts true and a failure turns it false for good;
// parse() returns it at the end, so a method can report an error and simply return.
struct Parser {
    IxoGenSong&   song;
    IxoGenErrors& errors;
    bool          ok = true;

    void fail(const IxoGenLine& line, const std::string& text)
    {
        errors.add(line, text);
        ok = false;
    }

    // The index of the named instrument, or -1. Notes store this index, so instruments must keep
    // their places once patterns refer to them.
    int findInstrument(const std::string& name) const
    {
        for (size_t i = 0; i < song.instruments.size(); ++i)
            if (song.instruments[i].name == name)
                return int(i);
        return -1;
    }

    // Reads the word at `at` as a number. The message quotes the word before it, so `at` must be
    // at least 1 and at most one past the last word; the callers that read several numbers stop at
    // the first missing one for that reason.
    bool number(const IxoGenLine& line, size_t at, double& value)
    {
        if (at >= line.words.size() || !IxoGenText::toNumber(line.words[at], value)) {
            fail(line, "'" + line.words[at - 1] + "' needs a number");
            return false;
        }
        return true;
    }

    void instrumentKeys(const IxoGenLine& line, size_t i, IxoGenInstrument& inst);
    void instrument(const IxoGenLine& line);
    void patternLine(const IxoGenLine& line, IxoGenPattern& pattern, std::vector<Chord>& chords);
    void melody(const IxoGenLine& line, int instrument, IxoGenPattern& pattern);
    void rhythm(const IxoGenLine& line, int instrument, IxoGenPattern& pattern,
                const std::vector<Chord>& chords);
    // The cells of a rhythm line, repeats written out, filling `total` steps.
    bool expandRhythm(const IxoGenLine& line, int total, std::string& cells);
};

// Reads key and value pairs from word `i` on into `inst`. A missing number or an unknown key ends
// the reading at once, before the clamps below, which does no harm to the result because parse()
// then fails anyway.
void Parser::instrumentKeys(const IxoGenLine& line, size_t i, IxoGenInstrument& inst)
{
    const auto& w = line.words;
    struct Key {
        const char* name;
        double*     value;
    };
    // The table below points at doubles, so the whole-number settings are read into locals first
    // and are converted after the loop, once their range is known.
    double    unison = inst.unison, octave = inst.octave, gm = inst.gm, drumKey = inst.drumKey;
    const Key kKeys[] = {{"width", &inst.width},
                         {"unison", &unison},
                         {"detune", &inst.detuneCents},
                         {"octave", &octave},
                         {"attack", &inst.attack},
                         {"decay", &inst.decay},
                         {"sustain", &inst.sustain},
                         {"release", &inst.release},
                         {"cutoff", &inst.cutoff},
                         {"envmod", &inst.envmod},
                         {"fdecay", &inst.fdecay},
                         {"q", &inst.q},
                         {"vibdelay", &inst.vibratoDelay},
                         {"sub", &inst.sub},
                         {"pitch", &inst.pitch},
                         {"duck", &inst.duck},
                         {"gain", &inst.gain},
                         {"pan", &inst.pan},
                         {"reverb", &inst.reverb},
                         {"gm", &gm},
                         {"note", &drumKey}};
    for (; i < w.size(); ++i) {
        const std::string& key   = w[i];
        bool               found = false;
        for (const Key& k : kKeys)
            if (key == k.name) {
                found = true;
                // Stepping `i` here consumes the value, so the outer loop goes on with the next
                // key.
                if (!number(line, ++i, *k.value))
                    return;
            }
        if (found)
            continue;
        if (key == "wave" && i + 1 < w.size()) {
            const std::string& name = w[++i];
            // The wave counts only for the oscillator voice. renderTone builds the oscillators for
            // a pluck or FM voice too but takes its samples from the string or the sine pair.
            static const struct {
                const char*             name;
                Wave                    wave;
                IxoGenInstrument::Voice voice;
            } kWaves[] = {{"sine", Wave::kSine, IxoGenInstrument::kOscillator},
                          {"triangle", Wave::kTriangle, IxoGenInstrument::kOscillator},
                          {"saw", Wave::kSaw, IxoGenInstrument::kOscillator},
                          {"square", Wave::kSquare, IxoGenInstrument::kOscillator},
                          {"pulse", Wave::kPulse, IxoGenInstrument::kOscillator},
                          {"pluck", Wave::kNoise, IxoGenInstrument::kPluck},
                          {"fm", Wave::kSine, IxoGenInstrument::kFm}};
            bool known = false;
            for (const auto& entry : kWaves)
                if (name == entry.name) {
                    inst.wave  = entry.wave;
                    inst.voice = entry.voice;
                    known      = true;
                }
            if (!known)
                fail(line, "unknown wave '" + name + "'");
        } else if (key == "low" && i + 1 < w.size()) {
            if (!IxoGenDsp::parseNote(w[++i].c_str(), inst.low))
                fail(line, "'low' needs a note such as G3");
        } else if (key == "vibrato") {
            if (number(line, i + 1, inst.vibratoHz))
                number(line, i + 2, inst.vibratoSemitones);
            // The position moves past both values even if one was bad. It may then lie beyond the
            // last word, which just ends the loop.
            i += 2;
        } else if (key == "fm") {
            if (number(line, i + 1, inst.fmRatio) && number(line, i + 2, inst.fmIndex))
                number(line, i + 3, inst.fmDecay);
            i += 3;
        } else if (key == "delay") {
            if (number(line, i + 1, inst.delayBeats) && number(line, i + 2, inst.delayFeedback))
                number(line, i + 3, inst.delayMix);
            // Feedback below 1 makes each repeat quieter than the one before it, so the echo dies
            // away. At the limit of 0.85 the second repeat has 85% of the first, the third 72%.
            inst.delayFeedback = std::clamp(inst.delayFeedback, 0.0, 0.85);
            i += 3;
        } else {
            fail(line, "unknown instrument key '" + key + "'");
            return;
        }
    }
    // At least one voice is needed, since renderTone divides by the square root of this count. The
    // conversion drops a fraction: 2.9 gives 2 voices.
    inst.unison     = int(std::clamp(unison, 1.0, 7.0));
    inst.octave     = int(std::clamp(octave, -3.0, 3.0));
    inst.delayBeats = std::clamp(inst.delayBeats, 0.0, 4.0);
    inst.pan        = std::clamp(inst.pan, -1.0, 1.0);
    // Only a number in range is converted: the conversion of one out of int's range is undefined.
    const bool gmValid  = gm >= 0 && gm <= 128 && gm == std::floor(gm);
    const bool keyValid = drumKey >= 0 && drumKey <= 127 && drumKey == std::floor(drumKey);
    if (!gmValid)
        fail(line, "'gm' needs a General MIDI program 1-128");
    if (!keyValid)
        fail(line, "'note' needs a percussion key 0-127");
    // A program of 0, the value that a refused one falls back to, means a synthesised instrument;
    // render() goes to the sampler for values above 0. Likewise a key of 0 leaves the choice to
    // the drum's kind.
    inst.gm      = gmValid ? int(gm) : 0;
    inst.drumKey = keyValid ? int(drumKey) : 0;
    // The release limit belongs with the 6 s tail in render(): a note held to the very end of the
    // song still has room for a 4 s release. A longer release would make renderTone drop such a
    // note.
    if (inst.attack < 0 || inst.decay < 0 || inst.release < 0 || inst.release > 4.0 || inst.gain < 0)
        fail(line, "times and gains must be positive, a release at most 4 s");
}

// Reads an "instrument" or "drum" line: name, role or kind, then the keys.
void Parser::instrument(const IxoGenLine& line)
{
    const auto&      w = line.words;
    IxoGenInstrument inst;
    if (w.size() < 3) {
        fail(line, "'" + w[0] + "' needs a name and a " + (w[0] == "drum" ? "kind" : "role"));
        return;
    }
    // "chords" is reserved because patternLine takes a line starting with that word as the
    // harmony, before it looks for an instrument.
    if (findInstrument(w[1]) >= 0 || w[1] == "chords") {
        fail(line, "instrument name '" + w[1] + "' is taken");
        return;
    }
    inst.name = w[1];
    if (w[0] == "drum") {
        static const char* kKinds[] = {"kick", "snare", "hat", "openhat", "clap", "crash", "tom", "shaker"};
        inst.role                   = IxoGenInstrument::kDrum;
        // For a drum, 0 selects the built-in decay of its kind in renderDrum; a "decay" key read
        // below replaces it.
        inst.decay                  = 0.0;
        auto kind =
            std::find_if(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return w[2] == k; });
        if (kind == std::end(kKinds)) {
            fail(line, "unknown drum '" + w[2] + "'");
            return;
        }
        // The position in the name list becomes the enum value, and the same value indexes kDecay,
        // kPitch and kDrumKeys. A new kind has to go to the same place in all of them.
        inst.drum = IxoGenInstrument::Drum(kind - std::begin(kKinds));
    } else {
        static const char* kRoles[] = {"melody", "bass", "chords", "arp"};
        auto               role =
            std::find_if(std::begin(kRoles), std::end(kRoles), [&](const char* r) { return w[2] == r; });
        if (role == std::end(kRoles)) {
            fail(line, "unknown role '" + w[2] + "' (melody, bass, chords, arp)");
            return;
        }
        inst.role = IxoGenInstrument::Role(role - std::begin(kRoles));
        // These starting notes are set before the keys are read, so a "low" key wins over them.
        // MIDI 28 is an E in the bass register, 60 is middle C.
        if (inst.role == IxoGenInstrument::kBass)
            inst.low = 28;
        if (inst.role == IxoGenInstrument::kArp)
            inst.low = 60;
    }
    // The instrument is kept even if one of its keys was bad, so the pattern lines that use it do
    // not add "no instrument" errors of their own.
    instrumentKeys(line, 3, inst);
    song.instruments.push_back(inst);
}

// Reads notes, rests ("r") and ties ("-") with optional lengths, moving `at` along in steps. The
// length starts at 4 steps, one beat, and carries over from word to word, rests and ties included.
void Parser::melody(const IxoGenLine& line, int instrument, IxoGenPattern& pattern)
{
    int         at = 0, length = 4;
    IxoGenNote* last        = nullptr;
    // The notes struck last are remembered by index, since adding to the vector can move its
    // elements. `last` is only tested for null and never read through, so it does not matter if it
    // goes stale.
    size_t      firstOfLast = 0, countOfLast = 0;
    for (size_t i = 1; i < line.words.size(); ++i) {
        const std::string& word = line.words[i];
        if (word == "|") {
            // A misplaced bar line is reported but reading goes on, so a line with several wrong
            // bars shows where each one drifted.
            if (at % kStepsPerBar != 0)
                fail(line, "bar line at step " + std::to_string(at) + " is not at the end of a bar");
            continue;
        }
        std::string head;
        if (!splitLength(word, head, length)) {
            fail(line, "bad length in '" + word + "'");
            return;
        }
        if (head == "r") {
            // After a rest there is nothing to tie, so a "-" that follows is refused.
            last = nullptr;
        } else if (head == "-") {
            if (!last) {
                fail(line, "'-' ties nothing");
                return;
            }
            // A tie lengthens the whole group: "E5+G5:4 -:2" leaves both notes 6 steps long.
            for (size_t n = firstOfLast; n < firstOfLast + countOfLast; ++n)
                pattern.notes[n].length += length;
        } else {
            // One note, or several sounding together: "E5+G5".
            firstOfLast = pattern.notes.size();
            countOfLast = 0;
            size_t from = 0;
            while (from <= head.size()) {
                size_t      plus = head.find('+', from);
                std::string name =
                    head.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
                int midi = 0;
                if (!IxoGenDsp::parseNote(name.c_str(), midi)) {
                    fail(line, "'" + name + "' is not a note");
                    return;
                }
                pattern.notes.push_back(IxoGenNote{instrument, double(at), double(length), midi, 0.85f});
                ++countOfLast;
                if (plus == std::string::npos)
                    break;
                from = plus + 1;
            }
            last = &pattern.notes.back();
        }
        at += length;
    }
    if (at != pattern.bars * kStepsPerBar)
        fail(line, "the line lasts " + std::to_string(at) + " steps, the pattern " +
                       std::to_string(pattern.bars * kStepsPerBar));
}

bool Parser::expandRhythm(const IxoGenLine& line, int total, std::string& cells)
{
    // '|' separates groups also inside a word ("x...|....*7").
    std::vector<std::string> words;
    for (size_t i = 1; i < line.words.size(); ++i) {
        size_t             from = 0;
        const std::string& all  = line.words[i];
        while (from <= all.size()) {
            size_t      bar  = all.find('|', from);
            std::string part = all.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            if (!part.empty())
                words.push_back(part);
            if (bar == std::string::npos)
                break;
            from = bar + 1;
        }
    }
    for (const std::string& word : words) {
        size_t      star   = word.find('*');
        std::string body   = word.substr(0, star);
        double      repeat = 1;
        // A repeat count such as the 7 in "....*7" may be 1 to 256, which bounds how far a short
        // word can grow; a fraction is dropped.
        if (star != std::string::npos &&
            (!IxoGenText::toNumber(word.substr(star + 1), repeat) || repeat < 1 || repeat > 256)) {
            fail(line, "bad repeat in '" + word + "'");
            return false;
        }
        for (int r = 0; r < int(repeat); ++r)
            cells += body;
    }
    // The rhythm must go into the pattern a whole number of times. 12 cells fit a pattern of 48
    // steps but not one of 16, and a rhythm longer than the pattern leaves a remainder too. The
    // empty test has to come first, as it guards the division.
    if (cells.empty() || total % int(cells.size()) != 0) {
        fail(line, "the rhythm has " + std::to_string(cells.size()) + " steps, which do not fill " +
                       std::to_string(total));
        return false;
    }
    // Each round appends a copy of what is there, cut to the space left. 16 cells for 48 steps
    // grow to 32 and then 48; because the length divides the total, the cut falls on a repeat
    // boundary.
    while (int(cells.size()) < total)
        cells += cells.substr(0, size_t(total) - cells.size());
    return true;
}

namespace {

// The notes one rhythm cell strikes (an upper-case letter is an accent); an error text when the
// cell means nothing for the instrument.
std::string strike(const IxoGenInstrument& inst, const Chord* chord, char c, std::vector<int>& notes,
                   float& velocity)
{
    bool accent            = c >= 'A' && c <= 'Z';
    char lower             = char(accent ? c - 'A' + 'a' : c);
    velocity               = accent ? 1.0f : 0.78f;
    const std::string cell = std::string("'") + c + "'";
    switch (inst.role) {
    case IxoGenInstrument::kDrum:
        if (lower != 'x' && lower != 'g')
            return "drum rhythms use x, X, g, '.' and '-', not " + cell;
        velocity = lower == 'g' ? 0.42f : velocity;
        // The pitch is a filler: renderDrum takes none, and renderSampledPart uses the percussion
        // key instead. `chord` may be null in this case, since a drum line needs no chords.
        notes.push_back(60);
        return "";
    case IxoGenInstrument::kBass: {
        // The bass note in the octave starting at `low`. For C/E with low 28 that is pitch class
        // 4, so 28 + 0 = 28.
        int root   = inst.low + ((chord->bass - inst.low) % 12 + 12) % 12;
        int third  = chord->intervals.size() > 1 ? chord->intervals[1] : 4;
        int offset = lower == 'r' ? 0 : lower == 'o' ? 12 : lower == 'f' ? 7 : lower == 't' ? third : -1;
        if (offset < 0)
            return "bass rhythms use r, o, f, t, '.' and '-', not " + cell;
        // The fifth and third are of the chord's root, even over another bass note.
        notes.push_back(offset == 0 || offset == 12
                            ? root + offset
                            : root + ((chord->root - chord->bass + 12) % 12) + offset);
        return "";
    }
    case IxoGenInstrument::kChords:
        if (lower != 'x')
            return "chord rhythms use x, X, '.' and '-', not " + cell;
        notes = voicing(*chord, inst.low);
        return "";
    default: {
        if (c < '1' || c > '9')
            return "arpeggios use the digits 1-9, '.' and '-', not " + cell;
        std::vector<int> tones = voicing(*chord, inst.low);
        int              index = c - '1';
        // Digits beyond the number of chord tones start again an octave higher. With the tones 60,
        // 64, 69, the digit 3 plays 69, 4 plays 60 + 12 = 72 and 5 plays 76.
        notes.push_back(tones[size_t(index) % tones.size()] + 12 * (index / int(tones.size())));
        velocity = 0.8f;
        return "";
    }
    }
}

} // namespace

// Turns a line of cells into notes, using the chords given above it in the same pattern.
void Parser::rhythm(const IxoGenLine& line, int instrument, IxoGenPattern& pattern,
                    const std::vector<Chord>& chords)
{
    const IxoGenInstrument& inst  = song.instruments[size_t(instrument)];
    const int               total = pattern.bars * kStepsPerBar;
    std::string             cells;
    if (!expandRhythm(line, total, cells))
        return;
    // This check is what lets strike() use its chord without a null test for the pitched roles.
    if (inst.role != IxoGenInstrument::kDrum && chords.empty()) {
        fail(line, "'" + inst.name + "' follows the chords, and this pattern has none yet");
        return;
    }
    for (int step = 0; step < total; ++step) {
        char c = cells[size_t(step)];
        if (c == '.' || c == '-')
            continue;
        int length = 1;
        // Each '-' right after a cell holds it one step longer: "x--." is one note of 3 steps. The
        // dashes are then skipped as the loop reaches them, and one that follows a '.' holds
        // nothing.
        while (step + length < total && cells[size_t(step + length)] == '-')
            ++length;
        std::vector<int> notes;
        float            velocity = 0.0f;
        std::string      error    = strike(inst, chordAt(chords, step), c, notes, velocity);
        if (!error.empty()) {
            fail(line, error);
            return;
        }
        for (int midi : notes)
            pattern.notes.push_back(IxoGenNote{instrument, double(step), double(length), midi, velocity});
    }
}

// One line inside a pattern: either the harmony or one instrument's part. A chords line replaces
// the earlier chords, but notes already written from those stay, so the harmony may change between
// two instruments' lines.
void Parser::patternLine(const IxoGenLine& line, IxoGenPattern& pattern, std::vector<Chord>& chords)
{
    const auto& w = line.words;
    if (w[0] == "chords") {
        chords.clear();
        // A chord without a length lasts a full bar until some chord gives one; from then on that
        // length carries over.
        int at = 0, length = kStepsPerBar;
        for (size_t i = 1; i < w.size(); ++i) {
            if (w[i] == "|")
                continue;
            std::string head;
            Chord       chord;
            if (!splitLength(w[i], head, length) || !parseChord(head, chord)) {
                fail(line, "'" + w[i] + "' is not a chord such as Am:16, F#m7:8 or C/E:4");
                return;
            }
            chord.start  = at;
            chord.length = length;
            at += length;
            chords.push_back(chord);
        }
        if (at != pattern.bars * kStepsPerBar)
            fail(line, "the chords last " + std::to_string(at) + " steps, the pattern " +
                           std::to_string(pattern.bars * kStepsPerBar));
        return;
    }
    int instrument = findInstrument(w[0]);
    if (instrument < 0) {
        fail(line, "no instrument '" + w[0] + "'");
        return;
    }
    if (w.size() < 2) {
        fail(line, "'" + w[0] + "' needs notes or a rhythm");
        return;
    }
    // Melody lines go their own way here, so the default case of strike() is left with the
    // arpeggios.
    if (song.instruments[size_t(instrument)].role == IxoGenInstrument::kMelody)
        melody(line, instrument, pattern);
    else
        rhythm(line, instrument, pattern, chords);
}

} // namespace

bool parse(const std::vector<IxoGenLine>& rawLines, IxoGenSong& song, IxoGenErrors& errors)
{
    // A line that ends with '|' goes on in the next line.
    std::vector<IxoGenLine> lines;
    bool                    goesOn = false;
    for (const IxoGenLine& line : rawLines) {
        // The joined line keeps the rest of the data of its first line, so errors in a
        // continuation are reported there.
        if (goesOn)
            lines.back().words.insert(lines.back().words.end(), line.words.begin(), line.words.end());
        else
            lines.push_back(line);
        // The bar must stand as a word of its own to continue the line; a rhythm word that merely
        // ends in '|' does not. The line must have at least one word, as the code below also
        // expects when it reads w[0].
        goesOn = line.words.back() == "|";
    }
    Parser             parser{song, errors};
    IxoGenPattern*     open = nullptr;
    std::vector<Chord> chords;
    for (const IxoGenLine& line : lines) {
        const auto& w = line.words;
        if (open) {
            if (w[0] == "end") {
                open = nullptr;
                // Chords do not carry over; a pitched rhythm in the next pattern needs its own
                // chords line first.
                chords.clear();
            } else {
                parser.patternLine(line, *open, chords);
            }
            continue;
        }
        double v = 0.0;
        if (w[0] == "track" && w.size() == 2) {
            song.name  = w[1];
            song.where = line;
        } else if (w[0] == "title" && w.size() == 2) {
            song.title = w[1];
        } else if (w[0] == "tempo" && w.size() == 2 && parser.number(line, 1, v)) {
            song.tempo = std::clamp(v, 40.0, 240.0);
        } else if (w[0] == "loudness" && w.size() == 2 && parser.number(line, 1, v)) {
            song.loudnessDb = std::clamp(v, -40.0, -6.0);
        } else if (w[0] == "room" && w.size() == 4) {
            parser.number(line, 1, song.roomSize);
            parser.number(line, 2, song.roomDamping);
            parser.number(line, 3, song.roomWet);
            song.roomSize    = std::clamp(song.roomSize, 0.0, 1.0);
            song.roomDamping = std::clamp(song.roomDamping, 0.0, 1.0);
            song.roomWet     = std::clamp(song.roomWet, 0.0, 2.0);
        } else if (w[0] == "instrument" || w[0] == "drum") {
            parser.instrument(line);
        } else if (w[0] == "pattern" && w.size() == 3 && parser.number(line, 2, v) && v >= 1 && v <= 64) {
            song.patterns.push_back(IxoGenPattern{w[1], int(v), {}});
            // The pointer stays valid while the pattern is open, because a new pattern can only be
            // added after "end" has cleared it.
            open = &song.patterns.back();
        } else if (w[0] == "song" && w.size() >= 2) {
            for (size_t i = 1; i < w.size(); ++i) {
                // A pattern has to be defined above the song line that plays it, and of two with
                // the same name the first is taken. Several song lines add to one order.
                auto found = std::find_if(song.patterns.begin(), song.patterns.end(),
                                          [&](const IxoGenPattern& p) { return p.name == w[i]; });
                if (found == song.patterns.end())
                    parser.fail(line, "no pattern '" + w[i] + "'");
                else
                    song.order.push_back(int(found - song.patterns.begin()));
            }
        } else {
            parser.fail(line, "unknown or incomplete line '" + w[0] + "'");
        }
    }
    if (open)
        parser.fail(lines.back(), "pattern " + open->name + " has no 'end'");
    // This error may have no line to point at, so an empty one stands in when the input held
    // nothing.
    if (song.name.empty() || song.order.empty()) {
        errors.add(lines.empty() ? IxoGenLine{} : lines.front(),
                   "a track needs 'track NAME' and a 'song' order");
        parser.ok = false;
    }
    return parser.ok;
}

namespace {

double stepsOf(const IxoGenSong& song)
{
    double steps = 0.0;
    for (int index : song.order)
        steps += song.patterns[size_t(index)].bars * kStepsPerBar;
    return steps;
}

} // namespace

size_t frames(const IxoGenSong& song)
{
    // Four steps make a beat, so at tempo 120 a step lasts 60 / 120 / 4 = 0.125 s and a bar 2 s.
    // The length is then rounded to whole chunks, at least one, and render() spreads the steps
    // over the rounded length, so the tempo shifts slightly and the loop closes exactly on a bar.
    double nominal = stepsOf(song) * (60.0 / song.tempo / 4.0) * kRate;
    size_t chunks  = std::max<size_t>(1, size_t(std::llround(nominal / double(kChunkFrames))));
    return chunks * kChunkFrames;
}

namespace {

// One synthesised note added into `out` from frame `start`, held `held` seconds.
void renderTone(const IxoGenInstrument& inst, int midi, float velocity, size_t start, double held,
                uint32_t seed, std::vector<float>& out)
{
    const double hz    = IxoGenDsp::noteHz(midi + 12 * inst.octave);
    const size_t count = size_t((held + inst.release) * kRate) + 1;
    // A note that does not fit whole is left out. For a parsed song the tail behind the loop keeps
    // this from happening.
    if (out.size() < start + count)
        return;
    IxoGenDsp::Random                  random(seed);
    std::vector<IxoGenDsp::Oscillator> oscillators;
    std::vector<double>                detunes;
    for (int u = 0; u < inst.unison; ++u) {
        // The voices are spread evenly from -1 to 1 times the detune: three voices at 10 cents sit
        // at -10, 0 and +10. A single voice is handled apart, as the formula would divide by zero.
        double spread = inst.unison == 1 ? 0.0 : (double(u) / (inst.unison - 1) - 0.5) * 2.0;
        detunes.push_back(std::pow(2.0, spread * inst.detuneCents / 1200.0));
        // Two draws in their own statements: the order of arguments is the compiler's choice.
        uint32_t noiseSeed = random.next();
        double   phase     = inst.unison == 1 ? IxoGenDsp::zeroPhase(inst.wave) : random.unit();
        oscillators.emplace_back(inst.wave, noiseSeed, phase, inst.width);
    }
    IxoGenDsp::Oscillator subOsc(Wave::kSine, 1);
    IxoGenDsp::Filter     filter(IxoGenDsp::Filter::kLow);
    // Plucked string: a delay line of one period filled with a noise burst, averaged as it loops.
    std::vector<float> string;
    size_t             stringPos = 0;
    if (inst.voice == IxoGenInstrument::kPluck) {
        // The string's length fixes its pitch to a whole number of frames, so vibrato does not
        // reach a plucked voice, only its sub oscillator.
        size_t period = std::max<size_t>(2, size_t(kRate / hz));
        string.resize(period);
        float previous = 0.0f;
        for (float& s : string) {
            previous = 0.5f * previous + 0.5f * random.bipolar();
            s        = previous;
        }
    }
    // The string goes round `hz` times a second, so the loss per round is chosen to reach 0.001,
    // or -60 dB, after `decay` seconds. For 1 s at 100 Hz that is the hundredth root of 0.001,
    // about 0.933. The averaging takes away more, mostly from the high partials.
    const double pluckLoss = inst.decay > 0.0 ? std::exp(std::log(0.001) / (inst.decay * hz)) : 0.996;
    double       carrier = 0.0, modulator = 0.0, cutoff = inst.cutoff;
    // Detuned voices add up roughly by power, so dividing by the square root keeps the level
    // steady: four voices are each played at half gain.
    const double gain = inst.gain * velocity / std::sqrt(double(inst.unison));
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        double f = hz;
        if (inst.vibratoHz > 0.0 && t > inst.vibratoDelay) {
            // Vibrato grows to full depth over 0.3 s once its delay has passed, so the pitch does
            // not jump when it sets in.
            double depth = inst.vibratoSemitones * std::min(1.0, (t - inst.vibratoDelay) / 0.3);
            f *= std::pow(2.0, depth / 12.0 * std::sin(2.0 * IxoGenDsp::kPi * inst.vibratoHz * t));
        }
        double sample = 0.0;
        if (inst.voice == IxoGenInstrument::kPluck) {
            size_t next       = stringPos + 1 == string.size() ? 0 : stringPos + 1;
            float  value      = string[stringPos];
            string[stringPos] = float(pluckLoss * 0.5 * (value + string[next]));
            stringPos         = next;
            sample            = value;
        } else if (inst.voice == IxoGenInstrument::kFm) {
            // The modulation starts at the full index and settles at 30% of it, giving a bright
            // attack and a duller sustain. The floor of 0.01 s avoids a division by zero.
            double index = inst.fmIndex * (0.3 + 0.7 * std::exp(-t / std::max(0.01, inst.fmDecay)));
            sample =
                std::sin(2.0 * IxoGenDsp::kPi * carrier + index * std::sin(2.0 * IxoGenDsp::kPi * modulator));
            carrier += f / kRate;
            modulator += f * inst.fmRatio / kRate;
            // Both phases are kept within one turn so long notes lose no precision.
            carrier -= std::floor(carrier);
            modulator -= std::floor(modulator);
        } else {
            for (size_t u = 0; u < oscillators.size(); ++u)
                sample += oscillators[u].next(f * detunes[u]);
        }
        if (inst.sub > 0.0)
            sample += inst.sub * subOsc.next(f * 0.5);
        if (inst.cutoff > 0.0) {
            // The cutoff is worked out anew every 16 frames, which saves an exp() per frame; the
            // filter itself runs on each one. Louder notes open it further, as the envelope is
            // scaled by velocity.
            if ((i & 15) == 0)
                cutoff = inst.cutoff + inst.envmod * velocity * std::exp(-t / std::max(0.005, inst.fdecay));
            sample = filter.process(float(sample), cutoff, inst.q);
        }
        // A string dies away by itself, so its envelope gives only a 1 ms attack, a full hold and
        // the release. The instrument's attack, decay and sustain levels are not applied to it a
        // second time.
        double envelope = inst.voice == IxoGenInstrument::kPluck
                              ? IxoGenDsp::adsr(t, held, 0.001, 0.0, 1.0, inst.release)
                              : IxoGenDsp::adsr(t, held, inst.attack, inst.decay, inst.sustain, inst.release);
        out[start + i] += float(sample * envelope * gain);
    }
}

// One drum hit added into `out` from frame `start`.
void renderDrum(const IxoGenInstrument& inst, float velocity, size_t start, uint32_t seed,
                std::vector<float>& out)
{
    using Drum                   = IxoGenInstrument;
    // Both tables are indexed by the drum kind. A pitch of 0 marks the kinds whose sound below
    // does not use one, so a "pitch" key changes only the kick, the snare and the tom.
    static const double kDecay[] = {0.32, 0.16, 0.04, 0.22, 0.13, 1.3, 0.28, 0.06};
    static const double kPitch[] = {52.0, 190.0, 0.0, 0.0, 0.0, 0.0, 110.0, 0.0};
    const double        decay    = inst.decay > 0.0 ? inst.decay : kDecay[inst.drum];
    const double        pitch    = inst.pitch > 0.0 ? inst.pitch : kPitch[inst.drum];
    // After 7 decay times the level is down to e^-7, about -61 dB, so the hit can stop there. The
    // kick runs 0.32 * 7 + 0.01 = 2.25 s; the crash would need over 9 s and is cut at 3 s, where
    // it is still near 10%, which is why it needs the closing fade.
    const size_t        count    = size_t(std::min(3.0, decay * 7.0 + 0.01) * kRate);
    if (out.size() < start + count)
        return;
    IxoGenDsp::Random   noise(seed);
    IxoGenDsp::Filter   high(IxoGenDsp::Filter::kHigh), band(IxoGenDsp::Filter::kBand);
    double              phase     = 0.0;
    static const double kMetal[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    double              metal[6]  = {0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        double t = double(i) / kRate;
        double e = std::exp(-t / decay);
        double n = noise.bipolar();
        double s = 0.0;
        switch (inst.drum) {
        case Drum::kKick: {
            // The pitch drops fast from 3.2 times its final value: a 52 Hz kick starts at 166.4
            // Hz. The tanh below rounds the peaks, and the short high-passed noise adds the click
            // of the beater.
            double f = pitch + pitch * 2.2 * std::exp(-t / 0.028);
            phase += f / kRate;
            s = std::sin(2.0 * IxoGenDsp::kPi * phase) * e;
            s = std::tanh(1.6 * s);
            s += 0.35 * high.process(float(n), 3000.0, 0.7) * std::exp(-t / 0.004);
            break;
        }
        case Drum::kSnare: {
            phase += pitch / kRate;
            double body   = std::sin(2.0 * IxoGenDsp::kPi * phase) * std::exp(-t / 0.05);
            double rattle = band.process(float(n), 3800.0, 0.6) * e;
            s             = 0.55 * body + 1.1 * rattle;
            break;
        }
        case Drum::kHat:
        case Drum::kOpenHat:
        case Drum::kCrash: {
            double ring = 0.0;
            for (int m = 0; m < 6; ++m) {
                // Six square waves at unrelated frequencies give a metallic ring without a clear
                // note. Their phases run on from frame to frame and are wrapped to stay below 1.
                metal[m] += kMetal[m] * (inst.drum == Drum::kCrash ? 1.6 : 2.0) / kRate;
                metal[m] -= std::floor(metal[m]);
                ring += metal[m] < 0.5 ? 1.0 : -1.0;
            }
            double mixed = 0.55 * n + 0.12 * ring;
            s = high.process(float(band.process(float(mixed), 9000.0, 0.5)), 6500.0, 0.7) * 2.4 * e;
            if (inst.drum == Drum::kCrash)
                s *= std::min(1.0, t / 0.002);
            break;
        }
        case Drum::kClap: {
            // Three short bursts start at 0, 10 and 20 ms, each falling with a 3 ms time constant,
            // and a last one at 30 ms rings out with the drum's own decay.
            double bursts = t < 0.03 ? std::exp(-std::fmod(t, 0.01) / 0.003) : std::exp(-(t - 0.03) / decay);
            s             = band.process(float(n), 1300.0, 1.2) * bursts * 2.0;
            break;
        }
        case Drum::kTom: {
            double f = pitch * (1.0 + 0.5 * std::exp(-t / 0.05));
            phase += f / kRate;
            s = std::sin(2.0 * IxoGenDsp::kPi * phase) * e;
            break;
        }
        case Drum::kShaker: {
            double rise = std::min(1.0, t / 0.012);
            s           = band.process(float(n), 6500.0, 0.9) * rise * e * 1.5;
            break;
        }
        }
        // The last 5 ms fade to silence, so a hit never ends on a step.
        double left = double(count - i) / kRate;
        if (left < 0.005)
            s *= left / 0.005;
        out[start + i] += float(s * inst.gain * velocity);
    }
}

// Ping-pong echo of a mono part into stereo, the first repeat on the far side of its pan.
void addPingPong(const std::vector<float>& dry, Samples& stereo, size_t delayFrames, double feedback,
                 double mix, double pan)
{
    // Each line holds one delay time, so `delayFrames` must be at least 1; render() makes sure of
    // that.
    std::vector<float> lineA(delayFrames, 0.0f), lineB(delayFrames, 0.0f);
    size_t             pos        = 0;
    // A centred part counts as left here, so its first repeat comes from the right.
    bool               firstRight = pan <= 0.0;
    for (size_t i = 0; i < dry.size(); ++i) {
        float a = lineA[pos], b = lineB[pos];
        // The dry sound enters line A alone, and the lines feed each other, so the repeats change
        // sides. With feedback 0.5 they come at 1, 0.5 and 0.25 times the mix level. The dry sound
        // itself is not added here, as addToMix has already placed it.
        lineA[pos] = dry[i] + float(feedback) * b;
        lineB[pos] = float(feedback) * a;
        pos        = pos + 1 == delayFrames ? 0 : pos + 1;
        float left = firstRight ? b : a, right = firstRight ? a : b;
        stereo[2 * i] += float(mix) * left;
        stereo[2 * i + 1] += float(mix) * right;
    }
}

} // namespace

namespace {

using NotesByInstrument = std::vector<std::vector<IxoGenNote>>;

// Every note of the song order, placed on the song's time line, per instrument.
NotesByInstrument placeNotes(const IxoGenSong& song)
{
    NotesByInstrument byInstrument(song.instruments.size());
    double            offset = 0.0;
    for (int index : song.order) {
        const IxoGenPattern& pattern = song.patterns[size_t(index)];
        // The note is copied, because a pattern can occur in the order more than once and each
        // time needs its own offset. After a pattern of 2 bars the next one starts at step 32.
        for (IxoGenNote note : pattern.notes) {
            note.step += offset;
            byInstrument[size_t(note.instrument)].push_back(note);
        }
        offset += pattern.bars * kStepsPerBar;
    }
    return byInstrument;
}

// The kicks' level envelope, for the parts that duck under them.
std::vector<float> kickEnvelope(const IxoGenSong& song, const NotesByInstrument& notes, double framesPerStep,
                                size_t total)
{
    std::vector<float> envelope(total, 0.0f);
    for (size_t k = 0; k < song.instruments.size(); ++k) {
        if (song.instruments[k].role != IxoGenInstrument::kDrum ||
            song.instruments[k].drum != IxoGenInstrument::kKick)
            continue;
        for (const IxoGenNote& note : notes[k]) {
            size_t start = size_t(std::llround(note.step * framesPerStep));
            for (size_t i = 0; i < size_t(0.25 * kRate) && start + i < total; ++i) {
                double t            = double(i) / kRate;
                float  e            = float(note.velocity * std::min(1.0, t / 0.004) * std::exp(-t / 0.09));
                // Close kicks share the higher level instead of adding up, so the envelope never
                // exceeds the loudest kick's velocity. Sampled kicks count as well, since only the
                // role and the kind are tested above.
                envelope[start + i] = std::max(envelope[start + i], e);
            }
        }
    }
    return envelope;
}

// The small variations of an instrument's notes, the same on every build.
IxoGenDsp::Random humaniser(const IxoGenSong& song, const IxoGenInstrument& inst)
{
    // The seed comes from the names alone. Adding or moving another instrument leaves this one's
    // variations as they were, while renaming it or the track changes them.
    return IxoGenDsp::Random(IxoGenDsp::hashName(inst.name.c_str()) ^ IxoGenDsp::hashName(song.name.c_str()));
}

// One synthesised instrument's notes, dry and mono.
std::vector<float> renderPart(const IxoGenSong& song, const IxoGenInstrument& inst,
                              const std::vector<IxoGenNote>& notes, double framesPerStep, size_t total)
{
    std::vector<float> dry(total, 0.0f);
    IxoGenDsp::Random  humanise = humaniser(song, inst);
    for (const IxoGenNote& note : notes) {
        size_t   start    = size_t(std::llround(note.step * framesPerStep));
        // The two draws per note have a fixed order, velocity then seed. An extra draw between
        // them would change the sound of the notes that follow.
        float    velocity = note.velocity * (1.0f + 0.06f * humanise.bipolar());
        uint32_t seed     = humanise.next();
        if (inst.role == IxoGenInstrument::kDrum)
            renderDrum(inst, velocity, start, seed, dry);
        else
            renderTone(inst, note.midi, velocity, start, note.length * framesPerStep / kRate, seed, dry);
    }
    return dry;
}

// The General MIDI percussion key of each drum kind: bass drum 1, acoustic snare, closed and
// open hi-hat, hand clap, crash 1, low tom, maracas.
constexpr int kDrumKeys[] = {36, 38, 42, 46, 39, 49, 45, 70};
// A drum's key is let go this long after its hit (a sample's own decay is usually shorter).
constexpr double kDrumHoldSeconds = 2.0;

// One sampled instrument's notes, dry and in the font's stereo, scaled by its gain.
bool renderSampledPart(const IxoGenSong& song, const IxoGenInstrument& inst,
                       const std::vector<IxoGenNote>& notes, double framesPerStep, size_t total,
                       const std::string& soundFont, std::vector<float>& left, std::vector<float>& right,
                       std::string& error)
{
    IxoGenSamplerPart part;
    part.drums                 = inst.role == IxoGenInstrument::kDrum;
    part.program               = inst.gm;
    IxoGenDsp::Random humanise = humaniser(song, inst);
    for (const IxoGenNote& note : notes) {
        IxoGenSamplerNote played;
        played.start    = size_t(std::llround(note.step * framesPerStep));
        float velocity  = note.velocity * (1.0f + 0.06f * humanise.bipolar());
        // An accent has velocity 1.0, so an upward variation would pass the MIDI maximum; the
        // clamp holds it at 127. An unvaried 0.78 becomes 99.
        played.velocity = int(std::lround(std::clamp(velocity, 0.0f, 1.0f) * 127.0f));
        if (part.drums) {
            played.key = inst.drumKey > 0 ? inst.drumKey : kDrumKeys[inst.drum];
            played.end = played.start + size_t(kDrumHoldSeconds * kRate);
        } else {
            played.key = note.midi + 12 * inst.octave;
            // The end is rounded from the sum of start and length, just as the next note's start
            // is, so two notes in a row meet on the same frame with neither gap nor overlap.
            played.end = size_t(std::llround((note.step + note.length) * framesPerStep));
        }
        part.notes.push_back(played);
    }
    if (!IxoGenSampler::render(soundFont, part, total, left, right, error)) {
        error = "'" + inst.name + "': " + error;
        return false;
    }
    for (size_t i = 0; i < total; ++i) {
        left[i] *= float(inst.gain);
        right[i] *= float(inst.gain);
    }
    return true;
}

// A part into the mix and the room's send: a synthesised part (mono `dry`) panned with equal
// power, a sampled one (`left`, `right`) with its far side turned down by the pan.
void addToMix(const IxoGenInstrument& inst, const std::vector<float>& dry, const std::vector<float>& left,
              const std::vector<float>& right, Samples& mix, std::vector<float>& send)
{
    if (inst.gm > 0) {
        // The near side keeps its level and the far side goes down in a straight line: pan 0.5
        // gives left 0.5 and right 1. A centred font sound passes unchanged. The pan must lie
        // within -1 and 1, or a factor would turn negative.
        float toLeft = float(std::min(1.0, 1.0 - inst.pan)), toRight = float(std::min(1.0, 1.0 + inst.pan));
        for (size_t i = 0; i < dry.size(); ++i) {
            mix[2 * i] += left[i] * toLeft;
            mix[2 * i + 1] += right[i] * toRight;
        }
    } else {
        // The pan range maps to a quarter circle, so the squares of both gains add up to 1: centre
        // gives 0.707 on each side, and -1 gives the left side alone.
        double angle  = (inst.pan + 1.0) * IxoGenDsp::kPi / 4.0;
        float  toLeft = float(std::cos(angle)), toRight = float(std::sin(angle));
        for (size_t i = 0; i < dry.size(); ++i) {
            mix[2 * i] += dry[i] * toLeft;
            mix[2 * i + 1] += dry[i] * toRight;
        }
    }
    // The room gets the mono part before panning, so its level does not depend on the pan.
    for (size_t i = 0; i < dry.size(); ++i)
        send[i] += dry[i] * float(inst.reverb);
}

// Folds what rings past the loop back onto its start (played as a loop, that is what sounds
// there), cuts the lowest rumble and levels the loop, all as a circle.
void finishLoop(const IxoGenSong& song, Samples& mix, size_t loop)
{
    // The index wraps by an even count, so left stays left and right stays right. A loop shorter
    // than the tail is wrapped several times: for one of 2 s the 6 s tail goes round three times.
    for (size_t i = loop * 2; i < mix.size(); ++i)
        mix[i % (loop * 2)] += mix[i];
    mix.resize(loop * 2);
    // The low cut runs twice around the loop so its state at the start is that of the end.
    for (int c = 0; c < 2; ++c) {
        IxoGenDsp::Biquad cut = IxoGenDsp::Biquad::highPass(28.0, 0.7);
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < loop; ++i) {
                float value = cut.process(mix[2 * i + size_t(c)]);
                // The first pass only warms up the filter and must leave the samples alone, or the
                // second would filter them twice.
                if (pass == 1)
                    mix[2 * i + size_t(c)] = value;
            }
    }
    // Loudness is measured after the low cut, so rumble does not count, and the limiter comes last
    // to catch the peaks that the gain raises.
    double loudness = IxoGenDsp::averageLoudnessDb(mix, 2);
    IxoGenDsp::applyGainDb(mix, song.loudnessDb - loudness);
    IxoGenDsp::limit(mix, 2, 0.84f, true);
}

} // namespace

bool render(const IxoGenSong& song, const std::string& soundFont, Samples& out, std::string& error)
{
    const size_t             loop          = frames(song);
    // Derived from the rounded loop and not from the tempo, so the last step ends exactly where
    // the loop does.
    const double             framesPerStep = double(loop) / stepsOf(song);
    const size_t             tail  = size_t(6.0 * kRate); // release, echo and reverb ring past the loop end
    const size_t             total = loop + tail;
    const NotesByInstrument  notes = placeNotes(song);
    const std::vector<float> kicks = kickEnvelope(song, notes, framesPerStep, total);

    Samples            mix(total * 2, 0.0f);
    std::vector<float> send(total, 0.0f);
    for (size_t k = 0; k < song.instruments.size(); ++k) {
        const IxoGenInstrument& inst = song.instruments[k];
        // A synthesised part is mono; a sampled one keeps the font's stereo, and its echo and
        // room take the mono sum.
        std::vector<float> dry, left, right;
        if (inst.gm > 0) {
            // On failure `out` is left untouched and the reason is in `error`.
            if (!renderSampledPart(song, inst, notes[k], framesPerStep, total, soundFont, left, right, error))
                return false;
            dry.resize(total);
            for (size_t i = 0; i < total; ++i)
                dry[i] = 0.5f * (left[i] + right[i]);
        } else {
            dry = renderPart(song, inst, notes[k], framesPerStep, total);
        }
        // Ducking comes before the mix, the send and the echo, so the part's echo and room dip
        // with it. The stereo pair of a sampled part has to be scaled along with the mono sum, as
        // the mix takes the pair and the effects take the sum.
        if (inst.duck > 0.0)
            for (size_t i = 0; i < total; ++i) {
                float duck = 1.0f - float(inst.duck) * kicks[i];
                dry[i] *= duck;
                if (inst.gm > 0) {
                    left[i] *= duck;
                    right[i] *= duck;
                }
            }
        addToMix(inst, dry, left, right, mix, send);
        if (inst.delayBeats > 0.0 && inst.delayMix > 0.0)
            addPingPong(dry, mix, size_t(std::max(1.0, inst.delayBeats * framesPerStep * 4.0)),
                        inst.delayFeedback, inst.delayMix, inst.pan);
    }
    // One reverb serves the whole song. It runs before finishLoop so that its tail is folded onto
    // the start too; reversed, the room would break off at the loop point.
    IxoGenDsp::addStereoReverb(send, mix, song.roomSize, song.roomDamping, song.roomWet);
    finishLoop(song, mix, loop);
    out = std::move(mix);
    return true;
}

} // namespace IxoGenMusic
