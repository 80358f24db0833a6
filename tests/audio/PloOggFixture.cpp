// PloOggFixture: Ogg Vorbis test files made at test time by oggenc, and their oggdec decode.
#include "PloOggFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// mkdtemp writes the final name over the X characters, so the pattern must be a writable array. On
// failure the path stays empty, and the destructor then removes nothing.
PloTempFolder::PloTempFolder()
{
    char pattern[] = "/tmp/plo-audio-XXXXXX";
    if (mkdtemp(pattern) != nullptr)
        mPath = pattern;
}

PloTempFolder::~PloTempFolder()
{
    if (!mPath.empty()) {
        // The overload with an error code reports a failed removal through it, so such a failure
        // does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
}

namespace PloOgg {

std::vector<int16_t> tone(int frames, int channels, int rate, int amplitude)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    // A two-hundredth of a second in frames: 220 at 44100 Hz. The envelope is 0 on the first frame
    // and, unless the tone is too short for both fades, on the last.
    const int            fade = rate / 200;
    for (int i = 0; i < frames; ++i) {
        double envelope = 1.0;
        if (i < fade)
            envelope = static_cast<double>(i) / fade;
        else if (frames - 1 - i < fade)
            envelope = static_cast<double>(frames - 1 - i) / fade;
        for (int c = 0; c < channels; ++c) {
            const double frequency = 440.0 + 110.0 * c;
            const double value     = amplitude * envelope * std::sin(2.0 * M_PI * frequency * i / rate);
            // Channel c of frame i sits at i * channels + c, so the second channel of stereo frame
            // 3 is sample 7.
            samples[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(std::lround(value));
        }
    }
    return samples;
}

std::vector<int16_t> noisyTone(int frames, int channels, int rate)
{
    // The amplitude leaves room for the noise of -2048 to 2047, so a sum stays within about 11048
    // and fits 16 bits.
    std::vector<int16_t> samples = tone(frames, channels, rate, 9000);
    uint32_t             state   = 12345;
    for (int16_t& sample : samples) {
        // The unsigned arithmetic wraps, and the fixed start value gives the same noise on each
        // run. The top 12 bits, 0 to 4095, are used and then centred by taking off 2048.
        state  = state * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(sample + static_cast<int>(state >> 20) - 2048);
    }
    return samples;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool encode(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate)
{
    const std::string    raw = path + ".raw";
    // The low byte goes first whatever the host's byte order: -2 is 0xfffe and becomes fe, ff.
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto value = static_cast<uint16_t>(samples[i]);
        bytes[2 * i]     = static_cast<uint8_t>(value & 0xff);
        bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    if (!writeBytes(raw, bytes))
        return false;
    // Raw input has no header, so the sample width, channel count and rate have to be given here.
    const std::string command = "oggenc -Q -r -B 16 -C " + std::to_string(channels) + " -R " +
                                std::to_string(rate) + " -q 4 -o '" + path + "' '" + raw + "'";
    const bool ok = std::system(command.c_str()) == 0;
    std::remove(raw.c_str());
    return ok;
}

std::vector<int16_t> decode(const std::string& path)
{
    const std::string    raw     = path + ".dec.raw";
    const std::string    command = "oggdec -Q -R -o '" + raw + "' '" + path + "'";
    std::vector<int16_t> samples;
    // A failed tool run answers no samples.
    if (std::system(command.c_str()) != 0)
        return samples;
    const std::vector<uint8_t> bytes = readBytes(raw);
    std::remove(raw.c_str());
    // Two bytes make one sample, and an odd last byte would be dropped.
    samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return samples;
}

} // namespace PloOgg
