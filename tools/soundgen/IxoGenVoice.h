// IxoGenVoice: the announcer's lines, spoken by espeak-ng and dressed as a game announcer.
#pragma once

#include <string>
#include <vector>

#include "tools/soundgen/IxoGenDsp.h"
#include "tools/soundgen/IxoGenText.h"

// One spoken line and the speaker settings in force where it was written.
struct IxoGenVoiceLine {
    std::string name;
    std::string text;
    IxoGenLine  where;
    std::string speaker = "en-us";
    int         speed   = 150; // words per minute
    int         pitch   = 40;  // 0-99
    int         gap     = 0;   // pause between words, 10 ms units
    int         ringMs  = 900; // the hall kept after the words, faded out over its end
    double      levelDb = 0.0;
};

namespace IxoGenVoices {

// Parses "speaker VOICE [speed N] [pitch N] [gap N] [ring MS]" lines and "voice NAME "text" [level dB]".
bool parse(const std::vector<IxoGenLine>& lines, std::vector<IxoGenVoiceLine>& voices, IxoGenErrors& errors);
// Speaks the line with the espeak-ng program found in PATH and returns it processed, mono at
// the generator's rate; false with a message when the speaker fails.
bool render(const IxoGenVoiceLine& voice, IxoGenDsp::Samples& out, std::string& error);
// The processing alone, on speech at 22050 Hz (kept apart so it is tested without the speaker).
IxoGenDsp::Samples dress(const IxoGenDsp::Samples& speech22k, double levelDb, int ringMs = 900);
// Reads 16-bit mono PCM from a RIFF WAVE image; the data size may be unset (streamed output).
bool readWave(const std::vector<unsigned char>& bytes, IxoGenDsp::Samples& out, int& rate,
              std::string& error);

} // namespace IxoGenVoices
