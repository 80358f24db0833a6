// The description languages of the sound generator: what they accept, and the errors that name
// the file and line of what they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tools/soundgen/IxoGenEffect.h"
#include "tools/soundgen/IxoGenMusic.h"
#include "tools/soundgen/IxoGenSampler.h"
#include "tools/soundgen/IxoGenVoice.h"

namespace {

// Hands the test text to IxoGenText::readLines by way of a temporary file, since readLines takes a
// path. Reading errors land in the caller's errors, the same object the parser then adds to. The
// expected messages begin at the ":line:" part, so the name of the temporary file does not matter.
std::vector<IxoGenLine> linesOf(const std::string& text, IxoGenErrors& errors)
{
    // The process id keeps test programs that run side by side out of each other's file. Within
    // one process the name repeats, which works because each call removes the file before it
    // returns.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("soundgen-description-" + std::to_string(::getpid()) + ".txt");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before readLines opens it.
    std::ofstream(path) << text;
    std::vector<IxoGenLine> lines;
    IxoGenText::readLines(path.string(), lines, errors);
    std::filesystem::remove(path);
    return lines;
}

TEST(SoundDescription, WordsQuotesAndComments)
{
    IxoGenErrors errors;
    auto lines = linesOf("# a comment\n\nvoice VO_X \"Two words\" # said\nnotes sine F#4 C5\n", errors);
    // The comment line and the blank line give no entry but still count, so the voice line is
    // number 3.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 3);
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"voice", "VO_X", "Two words"}));
    // '#' inside a word is a sharp, not a comment.
    EXPECT_EQ(lines[1].words, (std::vector<std::string>{"notes", "sine", "F#4", "C5"}));
    EXPECT_FALSE(errors.any());
    linesOf("voice VO_X \"open\n", errors);
    EXPECT_NE(errors.text().find(":1: error: the quoted text is not closed"), std::string::npos);
}

TEST(SoundDescription, EffectLayersAndNoteRuns)
{
    IxoGenErrors              errors;
    std::vector<IxoGenEffect> effects;
    ASSERT_TRUE(IxoGenEffects::parse(linesOf("sound SFX_A\n"
                                             "  tone saw hz 200>400 dur 0.2 lowpass 1000>300 q 2\n"
                                             "  notes sine C5 E5 G5 at 0.1 step 0.05 dur 0.1\n"
                                             "  echo 0.1 0.5 0.3\n"
                                             "  level -2\n"
                                             "end\n",
                                             errors),
                                     effects, errors))
        << errors.text();
    ASSERT_EQ(effects.size(), 1u);
    const IxoGenEffect& e = effects[0];
    // One layer for the tone and one for each of the three notes; echo and level add none. The
    // tone is layer 0 and the notes are 1 to 3.
    ASSERT_EQ(e.layers.size(), 4u);
    EXPECT_EQ(e.layers[0].hzTo, 400.0);
    EXPECT_EQ(e.layers[0].filterMode, IxoGenDsp::Filter::kLow);
    EXPECT_NEAR(e.layers[3].hzFrom, 783.99, 0.01); // G5
    // The third note starts two steps after the first: 0.1 + 2 * 0.05 = 0.2 s.
    EXPECT_DOUBLE_EQ(e.layers[3].at, 0.2);
    EXPECT_EQ(e.levelDb, -2.0);
    IxoGenDsp::Samples mono = IxoGenEffects::render(e);
    EXPECT_EQ(mono.front(), 0.0f);
    EXPECT_EQ(mono.back(), 0.0f);
    EXPECT_LE(IxoGenDsp::peak(mono), IxoGenEffects::kCeiling);
    EXPECT_NEAR(IxoGenDsp::loudnessDb(mono, 1), IxoGenEffects::kLoudnessDb - 2.0, 1.5);
}

TEST(SoundDescription, EffectErrorsNameTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } kCases[] = {
        {"sound A\n  tone buzz\nend\n", ":2: error: 'tone' needs a wave"},
        {"sound A\n  tone sine dur x\nend\n", ":2: error: 'dur' needs a number"},
        {"sound A\n  tone sine color 3\nend\n", ":2: error: unknown key 'color'"},
        {"sound A\n  tone sine dur 9\nend\n", ":2: error: times must be positive"},
        {"sound A\n  notes sine dur 0.1\nend\n", ":2: error: 'notes' needs note names"},
        {"sound A\nend\n", ":2: error: sound A has no layers"},
        {"sound A\n  tone sine\n", ":1: error: sound A has no 'end'"},
        {"tone sine\n", ":1: error: 'tone' outside a sound"},
        {"sound A\n  reverb 1\nend\n", ":2: error: 'reverb' needs 2 number(s)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        IxoGenErrors              errors;
        std::vector<IxoGenEffect> effects;
        EXPECT_FALSE(IxoGenEffects::parse(linesOf(c.text, errors), effects, errors));
        EXPECT_NE(errors.text().find(c.error), std::string::npos) << errors.text();
    }
}

TEST(SoundDescription, VoiceLinesTakeTheSpeakerAboveThem)
{
    IxoGenErrors                 errors;
    std::vector<IxoGenVoiceLine> voices;
    // The second speaker line changes what it names and leaves the rest: speed is still 150 for
    // VO_B, though only the first line sets it. A voice line takes the settings as they stand when
    // it is read, so the later ring 380 does not reach back to VO_A.
    ASSERT_TRUE(IxoGenVoices::parse(linesOf("speaker en-us+m3 speed 150 pitch 38\n"
                                            "voice VO_A \"One!\"\n"
                                            "speaker en-gb gap 2 ring 380\n"
                                            "voice VO_B \"Two!\" level -3\n",
                                            errors),
                                    voices, errors))
        << errors.text();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].speaker, "en-us+m3");
    EXPECT_EQ(voices[0].pitch, 38);
    EXPECT_EQ(voices[1].speaker, "en-gb");
    EXPECT_EQ(voices[1].speed, 150);
    EXPECT_EQ(voices[1].gap, 2);
    EXPECT_EQ(voices[1].levelDb, -3.0);
    // No ring has been named when VO_A is read, so 900 is the value used by default.
    EXPECT_EQ(voices[0].ringMs, 900);
    EXPECT_EQ(voices[1].ringMs, 380);
    for (const char* bad : {"voice VO_A\n", "speaker en speed\n", "speaker en volume 3\n",
                            "speaker en ring 2001\n", "say \"x\"\n"}) {
        IxoGenErrors                 more;
        std::vector<IxoGenVoiceLine> none;
        EXPECT_FALSE(IxoGenVoices::parse(linesOf(bad, more), none, more)) << bad;
        EXPECT_NE(more.text().find(":1: error:"), std::string::npos) << bad;
    }
}

const char* const kSong = "track Music_Test\n"
                          "tempo 120\n"
                          "instrument lead melody wave square release 1.5\n"
                          "instrument bass bass wave saw\n"
                          "instrument pad chords wave saw low C4\n"
                          "instrument arp arp wave pluck\n"
                          "drum kick kick\n"
                          "pattern A 2\n"
                          "  chords Am:16 C/E:8 G7:8\n"
                          "  lead C5:4 r:4 E5+G5:4 -:4 | r:12 A5:4\n"
                          "  bass r.o.f.t.|r---r---\n"
                          "  pad x-------\n"
                          "  arp 1234\n"
                          "  kick X...g...*4\n"
                          "end\n"
                          "song A\n";

TEST(MusicDescription, NotesChordsAndRhythmsBecomeNotes)
{
    IxoGenErrors errors;
    IxoGenSong   song;
    ASSERT_TRUE(IxoGenMusic::parse(linesOf(kSong, errors), song, errors)) << errors.text();
    ASSERT_EQ(song.patterns.size(), 1u);
    auto notesOf = [&](int instrument) {
        std::vector<IxoGenNote> notes;
        for (const IxoGenNote& n : song.patterns[0].notes)
            if (n.instrument == instrument)
                notes.push_back(n);
        return notes;
    };
    auto lead = notesOf(0);
    // Traced by steps: C5 at 0, a rest from 4, E5 and G5 together at 8, lengthened from 4 to 8
    // steps by "-:4", then in the second bar a rest of 12, which puts A5 at 16 + 12 = 28. Each
    // tone of E5+G5 is a note of its own.
    ASSERT_EQ(lead.size(), 4u); // C5, E5+G5 tied to 8 steps, A5
    EXPECT_EQ(lead[1].midi, 76);
    EXPECT_EQ(lead[2].length, 8.0);
    EXPECT_EQ(lead[3].step, 28.0);
    // Bass of Am at A1 (the octave from E1 up): root, octave, fifth, third; then over C/E the
    // bass note E and, held four steps, again.
    auto bass = notesOf(1);
    ASSERT_GE(bass.size(), 6u);
    // A1 is 33; the octave adds 12 (45), the fifth 7 (40) and the minor third 3 (36).
    EXPECT_EQ(bass[0].midi, 33);
    EXPECT_EQ(bass[1].midi, 45);
    EXPECT_EQ(bass[2].midi, 40);
    EXPECT_EQ(bass[3].midi, 36);
    EXPECT_EQ(bass[4].length, 4.0);
    int cOverE = 0;
    // Keeps the last bass note that starts in steps 16 to 23, the eight steps of C/E after the
    // sixteen of Am. Modulo 12, E is 4 in whatever octave the bass lies. With no such note the
    // value stays 0 and the check fails.
    for (const IxoGenNote& n : bass)
        if (n.step >= 16 && n.step < 24)
            cOverE = n.midi;
    EXPECT_EQ(cOverE % 12, 4); // E
    // The chord voicing starts at the instrument's lowest note: Am from C4 is C4 E4 A4.
    auto pad = notesOf(2);
    ASSERT_GE(pad.size(), 3u);
    EXPECT_EQ(pad[0].midi, 60);
    EXPECT_EQ(pad[1].midi, 64);
    EXPECT_EQ(pad[2].midi, 69);
    // Arpeggio digits count the chord tones upward: 4 is the root an octave up.
    auto arp = notesOf(3);
    EXPECT_EQ(arp[3].midi, 72);
    auto kick = notesOf(4);
    // "X...g..." is 8 steps and "*4" repeats it to fill the 32, with two hits each time. X is the
    // full velocity and g the soft one.
    ASSERT_EQ(kick.size(), 8u);
    EXPECT_FLOAT_EQ(kick[0].velocity, 1.0f);
    EXPECT_LT(kick[1].velocity, 0.5f);
}

TEST(MusicDescription, ErrorsNameTheLine)
{
    // Each line is added to kSong on its own, and the numbers expected come from there: a bar is
    // 16 steps, so a bar line after C5:4 stands wrongly at step 4, and a melody line has to fill
    // all 32 steps of the pattern.
    const struct {
        const char* line;
        const char* error;
    } kCases[] = {
        {"  lead C5:4 | E5:16\n", "bar line at step 4"},
        {"  lead C5:16\n", "the line lasts 16 steps, the pattern 32"},
        {"  lead H5:32\n", "'H5' is not a note"},
        {"  bass r.o\n", "the rhythm has 3 steps"},
        {"  bass rzrz\n", "bass rhythms use r, o, f, t"},
        {"  kick x.o.\n", "drum rhythms use x, X, g"},
        {"  arp 1.a.\n", "arpeggios use the digits"},
        {"  flute C5:32\n", "no instrument 'flute'"},
        {"  chords Am:16 Q:16\n", "'Q:16' is not a chord"},
        {"  chords Am:8\n", "the chords last 8 steps"},
        {"  lead -:32\n", "'-' ties nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        std::string text = kSong;
        // Puts the line just before "end", the fifteenth line of kSong, so the new line becomes
        // number 15. find takes the first "end" followed by a line break, so no earlier line of
        // kSong may finish in those letters.
        text.insert(text.find("end\n"), c.line);
        IxoGenErrors errors;
        IxoGenSong   song;
        EXPECT_FALSE(IxoGenMusic::parse(linesOf(text, errors), song, errors));
        EXPECT_NE(errors.text().find(c.error), std::string::npos) << errors.text();
        EXPECT_NE(errors.text().find(":15: error:"), std::string::npos) << errors.text();
    }
}

TEST(MusicRendering, TheLoopIsWholeChunksAndWhatRingsPastTheEndSoundsAtTheStart)
{
    // One note on the last step with a long release: played as a loop, its tail is heard at the
    // start, and the start joins the end without a step.
    IxoGenErrors errors;
    IxoGenSong   song;
    // At tempo 120 a step lasts 0.125 s, so the bar is 2 s long and the note runs from 1.875 s to
    // 2 s. Its release of 1 s therefore lies past the end.
    ASSERT_TRUE(IxoGenMusic::parse(linesOf("track Music_Tail\n"
                                           "tempo 120\n"
                                           "instrument lead melody wave sine attack 0.001 release 1.0\n"
                                           "pattern A 1\n"
                                           "  lead r:15 A4:1\n"
                                           "end\n"
                                           "song A\n",
                                           errors),
                                   song, errors))
        << errors.text();
    size_t frames = IxoGenMusic::frames(song);
    EXPECT_EQ(frames % IxoGenMusic::kChunkFrames, 0u);
    // The length is made of whole chunks, so it may miss the exact 88200 frames by up to one
    // chunk.
    EXPECT_NEAR(double(frames), 2.0 * 44100, double(IxoGenMusic::kChunkFrames));
    IxoGenDsp::Samples stereo;
    std::string        error;
    ASSERT_TRUE(IxoGenMusic::render(song, IxoGenSampler::defaultSoundFont(), stereo, error)) << error;
    ASSERT_EQ(stereo.size(), frames * 2);
    float early = 0.0f;
    // The first tenth of a second, left channel. The melody rests here, so what is heard is the
    // tail.
    for (size_t i = 0; i < 4410; ++i)
        early = std::max(early, std::fabs(stereo[2 * i]));
    EXPECT_GT(early, 0.05f);
    // The step from the last frame to the first is no larger than the steps just before it.
    float seam = std::fabs(stereo[0] - stereo[stereo.size() - 2]), steps = 0.0f;
    // 200 frames hold about two periods of A4 (44100 / 440 is about 100), so the steepest part of
    // the wave is among them. The last pair compared is frames - 2 and frames - 1; the seam itself
    // stays out of the measure.
    for (size_t i = frames - 200; i + 1 < frames; ++i)
        steps = std::max(steps, std::fabs(stereo[2 * i + 2] - stereo[2 * i]));
    EXPECT_GT(seam, 0.0f);
    EXPECT_LE(seam, steps * 1.05f);
    EXPECT_LE(IxoGenDsp::peak(stereo), 0.84f + 1e-6f);
}

// The strongest frequency between `low` and `high` Hz (1 Hz apart) in a mono stretch.
double strongestHz(const std::vector<float>& mono, double low, double high)
{
    // Starting below zero lets the first frequency win even for silence or an empty stretch, which
    // then give `low`. Of equal powers the lower frequency stays. Each frequency tried costs a
    // full pass over mono.
    double best = 0.0, bestPower = -1.0;
    for (double hz = low; hz <= high; hz += 1.0) {
        // Goertzel: the power of one frequency.
        double coefficient = 2.0 * std::cos(2.0 * IxoGenDsp::kPi * hz / 44100.0), s1 = 0.0, s2 = 0.0;
        for (float x : mono) {
            double s0 = x + coefficient * s1 - s2;
            s2        = s1;
            s1        = s0;
        }
        // The power comes from the last two states alone, without working out the phase.
        double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best      = hz;
        }
    }
    return best;
}

TEST(MusicRendering, SampledInstrumentsPlayTheirNotesFromTheSoundFont)
{
    // A held A4 on a flute, a square lead and a piano, and a kick from the standard kit: each
    // sounds, and the notes at 440 Hz.
    const struct {
        const char* instrument;
        // At tempo 120 the twelve steps of A4 last 1.5 s, so the stretch measured below, 0.3 s to
        // 0.55 s, ends well before the note does.
        const char* line;
        bool        pitched;
    } kCases[] = {
        {"instrument i melody gm 74\n", "  i A4:12 r:4\n", true},
        {"instrument i melody gm 81\n", "  i A4:12 r:4\n", true},
        {"instrument i melody gm 1\n", "  i A4:12 r:4\n", true},
        {"drum i kick gm 1\n", "  i x...............\n", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.instrument);
        IxoGenErrors errors;
        IxoGenSong   song;
        std::string  text = std::string("track Music_Sampled\ntempo 120\n") + c.instrument + "pattern A 1\n" +
                           c.line + "end\nsong A\n";
        ASSERT_TRUE(IxoGenMusic::parse(linesOf(text, errors), song, errors)) << errors.text();
        IxoGenDsp::Samples stereo;
        std::string        error;
        ASSERT_TRUE(IxoGenMusic::render(song, IxoGenSampler::defaultSoundFont(), stereo, error)) << error;
        // A quarter second from 0.3 s, in the held part of the note (the kick: its first 0.2 s).
        size_t             from = c.pitched ? 13230 : 0, count = c.pitched ? 11025 : 8820;
        std::vector<float> mono(count);
        double             power = 0.0;
        for (size_t i = 0; i < count; ++i) {
            mono[i] = 0.5f * (stereo[2 * (from + i)] + stereo[2 * (from + i) + 1]);
            power += double(mono[i]) * mono[i];
        }
        EXPECT_GT(10.0 * std::log10(power / double(count)), -40.0);
        if (c.pitched) {
            // In a quarter of a second, frequencies closer than about 4 Hz run into each other,
            // hence the tolerance. The range takes in 880 Hz, so a sound strongest an octave too
            // high fails.
            EXPECT_NEAR(strongestHz(mono, 300.0, 900.0), 440.0, 4.0);
        }
    }
}

TEST(MusicRendering, ASoundFontOrProgramThatIsNotThereIsAnError)
{
    const struct {
        const char* instrument;
        std::string font;
        const char* error;
    } kCases[] = {
        {"instrument i melody gm 74\n", "/nonexistent/none.sf2", "no sound font at /nonexistent/none.sf2"},
        {"drum i kick gm 128\n", IxoGenSampler::defaultSoundFont(),
         "'i': the sound font has no drum kit 128"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.instrument);
        IxoGenErrors errors;
        IxoGenSong   song;
        std::string  text = std::string("track Music_Missing\n") + c.instrument + "pattern A 1\n" +
                           (c.instrument[0] == 'd' ? "  i x...\n" : "  i A4:16\n") + "end\nsong A\n";
        // Both songs have to parse: the sound font is first named to render, and 128 is a valid
        // program number for which this font has no kit.
        ASSERT_TRUE(IxoGenMusic::parse(linesOf(text, errors), song, errors)) << errors.text();
        IxoGenDsp::Samples stereo;
        std::string        error;
        EXPECT_FALSE(IxoGenMusic::render(song, c.font, stereo, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A program outside General MIDI's numbers is refused when the track is read.
    IxoGenErrors errors;
    IxoGenSong   song;
    EXPECT_FALSE(IxoGenMusic::parse(
        linesOf("track Music_Wrong\ninstrument i melody gm 129\npattern A 1\n  i A4:16\nend\nsong A\n",
                errors),
        song, errors));
    EXPECT_NE(errors.text().find("'gm' needs a General MIDI program 1-128"), std::string::npos)
        << errors.text();
    // Numbers far outside int's range are refused the same way, never converted (the sanitizer
    // build stops on such a conversion).
    for (const char* instrument : {"instrument i melody gm 99999999999999999999999\n",
                                   "drum k kick note -8888888888888888888888888880.75\n"}) {
        IxoGenErrors huge;
        IxoGenSong   hugeSong;
        EXPECT_FALSE(IxoGenMusic::parse(
            linesOf(std::string("track Music_Huge\n") + instrument + "pattern A 1\n  i A4:16\nend\nsong A\n",
                    huge),
            hugeSong, huge))
            << instrument;
    }
}

} // namespace
