/*
 * Turns description lines into announcer samples in two separate stages. parse collects the lines
 * to speak together with the speaker settings in force, and render later handles one of them at a
 * time. Within render, data flows from the standard output of a child process through readWave,
 * which decodes the bytes, to dress, which filters, doubles and reverberates the speech. The
 * stages share no state; each reports failure by returning false, with its message in the errors
 * object or string it was given.
 */
#include "tools/soundgen/IxoGenVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/soundgen/IxoGenEffect.h"

extern char** environ;

using IxoGenDsp::Samples;

namespace IxoGenVoices {

// Lines are handled in order because a speaker line affects only the voice lines after it. A bad
// line is reported and parsing goes on, so one run can list several mistakes. Voices from good
// lines are still appended when the result is false.
bool parse(const std::vector<IxoGenLine>& lines, std::vector<IxoGenVoiceLine>& voices, IxoGenErrors& errors)
{
    bool            ok = true;
    IxoGenVoiceLine settings;
    for (const IxoGenLine& line : lines) {
        const auto& w = line.words;
        // Reading w[0] relies on each line holding at least one word, which the line reader
        // ensures by dropping blank lines.
        if (w[0] == "speaker") {
            // The keyword and voice name plus whole pairs make an even count: "speaker en-us speed
            // 160 ring 500" has 6 words, with pairs starting at 2 and 4.
            if (w.size() < 2 || w.size() % 2 != 0) {
                errors.add(line, "'speaker' needs a voice name and key-number pairs");
                ok = false;
                continue;
            }
            // Only the named settings change, so a speed given on an earlier speaker line stays in
            // force after a new one that omits it.
            settings.speaker = w[1];
            for (size_t i = 2; i + 1 < w.size(); i += 2) {
                double       value  = 0.0;
                int*         target = w[i] == "speed"   ? &settings.speed
                                      : w[i] == "pitch" ? &settings.pitch
                                      : w[i] == "gap"   ? &settings.gap
                                      : w[i] == "ring"  ? &settings.ringMs
                                                        : nullptr;
                const double most   = target == &settings.ringMs ? 2000 : 500;
                // The null test must come first, since an unknown key leaves no target. A rejected
                // pair is skipped on its own, and the line's other pairs still apply. Fractions
                // that pass are truncated, so 150.9 is stored as 150.
                if (!target || !IxoGenText::toNumber(w[i + 1], value) || value < 0 || value > most) {
                    errors.add(line, "unknown speaker setting '" + w[i] + " " + w[i + 1] + "'");
                    ok = false;
                    continue;
                }
                *target = int(value);
            }
        } else if (w[0] == "voice") {
            // Copying the settings freezes them for this voice, so later speaker lines cannot
            // alter it.
            IxoGenVoiceLine voice = settings;
            voice.where           = line;
            voice.levelDb         = 0.0;
            bool good             = w.size() == 3 ||
                        (w.size() == 5 && w[3] == "level" && IxoGenText::toNumber(w[4], voice.levelDb));
            if (!good || w[2].empty()) {
                errors.add(line, "'voice' needs a name, a quoted text and maybe 'level dB'");
                ok = false;
                continue;
            }
            voice.name = w[1];
            voice.text = w[2];
            voices.push_back(voice);
        } else {
            errors.add(line, "unknown word '" + w[0] + "'");
            ok = false;
        }
    }
    return ok;
}

// Walks the chunks until it meets the data, skipping kinds it does not know. The rate is set as
// soon as the format is read, so it may have changed even when the result is false.
bool readWave(const std::vector<unsigned char>& bytes, Samples& out, int& rate, std::string& error)
{
    auto u32 = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(&bytes[8], "WAVE", 4) != 0) {
        error = "the speaker's output is not a WAVE file";
        return false;
    }
    size_t at         = 12;
    bool   haveFormat = false;
    while (at + 8 <= bytes.size()) {
        uint32_t size = u32(at + 4);
        size_t   body = at + 8;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > bytes.size()) {
                error = "the WAVE format block is short";
                return false;
            }
            // These three fields are the format tag (1 is PCM), the channel count and the bits per
            // sample.
            if (u16(body) != 1 || u16(body + 2) != 1 || u16(body + 14) != 16) {
                error = "the speaker's output is not 16-bit mono PCM";
                return false;
            }
            rate       = int(u32(body + 4));
            haveFormat = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            if (!haveFormat) {
                error = "the WAVE data comes before its format";
                return false;
            }
            // A streamed file cannot say its length; the data then runs to the end of the bytes.
            size_t available = bytes.size() - body;
            // With a stated size of 0xFFFFFFFF and 1000 bytes left, the minimum picks 1000 and
            // gives 500 samples. Halving drops an odd last byte.
            size_t length    = std::min<size_t>(size, available) / 2;
            out.resize(length);
            for (size_t i = 0; i < length; ++i)
                out[i] = float(int16_t(u16(body + 2 * i))) / 32768.0f;
            return true;
        }
        if (size > bytes.size() - body)
            break;
        // RIFF pads chunks to an even length, so a 5-byte body moves the position on by 6.
        at = body + size + (size & 1);
    }
    error = "the WAVE file has no data";
    return false;
}

namespace {

// Runs the speaker without a shell and collects its standard output.
bool runSpeaker(const std::vector<std::string>& args, std::vector<unsigned char>& output, std::string& error)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child drops the read end, puts the write end on its standard output, then closes the
    // spare descriptor. The duplication has to precede that last close.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid     = 0;
    int   spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end before reading, or the loop below would never see
    // the end of the output.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        error = "cannot start " + args[0] + " (is the espeak-ng package installed?)";
        return false;
    }
    unsigned char buffer[65536];
    ssize_t       got;
    // The output is drained before waiting for the child: a full pipe would block the child while
    // the parent waited for its exit. An interrupted read is retried.
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            output.insert(output.end(), buffer, buffer + got);
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure too, so partial output is not passed on.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = args[0] + " failed";
        return false;
    }
    return true;
}

} // namespace

Samples dress(const Samples& speech22k, double levelDb, int ringMs)
{
    Samples voice = speech22k;
    IxoGenDsp::removeDc(voice);
    IxoGenDsp::trimHead(voice, -46.0, 0.004);
    IxoGenDsp::trimTail(voice, -46.0, 0.03);
    voice = IxoGenDsp::upsample2(voice);
    // A fuller, closer voice: no rumble, warmth in the low mids, presence for the consonants,
    // and the synthetic fizz above 9 kHz softened.
    IxoGenDsp::Biquad::highPass(110.0, 0.7).apply(voice);
    IxoGenDsp::Biquad::peak(220.0, 0.9, 3.0).apply(voice);
    IxoGenDsp::Biquad::peak(3000.0, 1.0, 3.5).apply(voice);
    IxoGenDsp::Biquad::lowPass(9000.0, 0.7).apply(voice);
    // Even level like a broadcast voice, then a short doubling and a hall behind it.
    double loudness = IxoGenDsp::loudnessDb(voice, 1);
    // Brings the measured loudness to -12 dB before the compressor, whose fixed threshold then
    // acts alike on quiet and loud speech. Speech measured at -20 dB gets +8 dB.
    IxoGenDsp::applyGainDb(voice, -12.0 - loudness);
    IxoGenDsp::compress(voice, -22.0, 3.5, 0.004, 0.09);
    Samples doubled = voice;
    // At 44100 Hz this is 485 samples. The delayed copy is taken from the unchanged voice, so it
    // is heard once and does not repeat itself.
    size_t  offset  = size_t(0.011 * IxoGenDsp::kRate);
    doubled.resize(doubled.size() + offset, 0.0f);
    for (size_t i = 0; i < voice.size(); ++i)
        doubled[i + offset] += 0.28f * voice[i];
    // A negative ring counts as zero. The silence appended next gives the echo and reverb room to
    // sound: 500 ms adds 22050 samples, and the fade then covers the last 350 ms.
    const double ring = std::max(0, ringMs) / 1000.0;
    doubled.resize(doubled.size() + size_t(ring * IxoGenDsp::kRate), 0.0f);
    IxoGenDsp::addEcho(doubled, 0.085, 0.25, 0.16);
    IxoGenDsp::addMonoReverb(doubled, 0.72, 0.45, 0.9);
    // A short ring is cut before the hall dies away by itself: it fades out over most of it, so
    // a voice spoken once a second has ended before the next one starts.
    if (ringMs < 900)
        IxoGenDsp::fadeEnds(doubled, 0.0, 0.7 * ring);
    IxoGenEffects::level(doubled, levelDb);
    return doubled;
}

bool render(const IxoGenVoiceLine& voice, Samples& out, std::string& error)
{
    std::vector<unsigned char> wave;
    std::vector<std::string>   args = {"espeak-ng",
                                       "-v",
                                       voice.speaker,
                                       "-s",
                                       std::to_string(voice.speed),
                                       "-p",
                                       std::to_string(voice.pitch),
                                       "-g",
                                       std::to_string(voice.gap),
                                       "-z",
                                       "--stdout",
                                       voice.text};
    if (!runSpeaker(args, wave, error))
        return false;
    Samples speech;
    int     rate = 0;
    if (!readWave(wave, speech, rate, error))
        return false;
    // dress doubles the sample rate without knowing the real one, so speech at another rate would
    // come out at the wrong pitch and speed.
    if (rate != IxoGenDsp::kRate / 2) {
        error = "the speaker gave " + std::to_string(rate) + " Hz, not 22050 Hz";
        return false;
    }
    out = dress(speech, voice.levelDb, voice.ringMs);
    return true;
}

} // namespace IxoGenVoices
