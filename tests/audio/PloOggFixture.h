// PloOggFixture: Ogg Vorbis test files made at test time by oggenc, and their oggdec decode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A temporary folder, removed with what it holds.
class PloTempFolder {
public:
    PloTempFolder();
    ~PloTempFolder();
    PloTempFolder(const PloTempFolder&)                = delete;
    PloTempFolder&     operator=(const PloTempFolder&) = delete;
    const std::string& path() const { return mPath; }
    std::string        file(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

namespace PloOgg {

// Interleaved 16-bit samples: one sine per channel (440 Hz, then 550, 660, ...) at the amplitude,
// with a fade of a few milliseconds at both ends.
std::vector<int16_t> tone(int frames, int channels, int rate, int amplitude = 12000);
// The tone with a deterministic noise over it, which does not compress: a file large enough for
// whole music chunks, and a sample-exact check that cannot line up by chance.
std::vector<int16_t> noisyTone(int frames, int channels, int rate);
// Writes the samples with oggenc; false when the tool failed.
bool encode(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate);
// The samples oggdec decodes from the file (signed 16-bit little-endian, interleaved).
std::vector<int16_t> decode(const std::string& path);
bool                 writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);

} // namespace PloOgg
