// Fuzz target: the sound generator's readers: effect, voice and music descriptions, and the
// speaker's WAVE output. The first byte chooses the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/IxoGenEffect.h"
#include "tools/soundgen/IxoGenMusic.h"
#include "tools/soundgen/IxoGenVoice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string       text(reinterpret_cast<const char*>(data) + 1, size - 1);
    IxoGenErrors            errors;
    std::vector<IxoGenLine> lines;
    switch (data[0] % 4) {
    case 0: {
        std::vector<IxoGenEffect> effects;
        IxoGenText::splitLines(text, "fuzz.sfx", lines, errors);
        // Rendering is bounded (layers of at most 3 s), so parsed effects are rendered too.
        if (IxoGenEffects::parse(lines, effects, errors) && effects.size() <= 4)
            for (const IxoGenEffect& effect : effects)
                if (effect.layers.size() <= 8)
                    IxoGenEffects::render(effect);
        break;
    }
    case 1: {
        std::vector<IxoGenVoiceLine> voices;
        IxoGenText::splitLines(text, "fuzz.voice", lines, errors);
        IxoGenVoices::parse(lines, voices, errors);
        break;
    }
    case 2: {
        IxoGenSong song;
        IxoGenText::splitLines(text, "fuzz.music", lines, errors);
        if (IxoGenMusic::parse(lines, song, errors))
            IxoGenMusic::frames(song);
        break;
    }
    default: {
        IxoGenDsp::Samples out;
        int                rate = 0;
        std::string        error;
        IxoGenVoices::readWave(std::vector<unsigned char>(data + 1, data + size), out, rate, error);
        break;
    }
    }
    return 0;
}
