// IxoGenOgg: writes float samples as an Ogg Vorbis file with libvorbisenc, byte for byte the
// same on every run for the same samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/IxoGenDsp.h"

namespace IxoGenOgg {

// Encodes interleaved samples (1 or 2 channels) at the generator's rate with variable bit rate
// `quality` (-0.1 to 1.0). The stream serial number comes from the title, so it is stable.
bool encode(const IxoGenDsp::Samples& samples, int channels, float quality, const std::string& title,
            std::vector<unsigned char>& out, std::string& error);
// Writes bytes to a file through a temporary name, so a failed run leaves no half file.
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);

} // namespace IxoGenOgg
