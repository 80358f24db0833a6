// IxoOggSound: a sound effect decoded whole from an Ogg Vorbis image.
#pragma once

#include "audio/OggMemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// 16-bit signed little-endian samples, interleaved, with the stream's layout.
struct IxoOggSound {
    int32_t           channels = 0;
    int32_t           rate     = 0;
    std::vector<char> pcm;
};

// Decodes the whole image in the decoder's 16384-byte steps. Answers nullptr on success, else
// why the file is refused: not Ogg Vorbis, a layout the player cannot play (more than two channels
// would play at the wrong speed), no samples at all, or more than maxPcmBytes of samples. A decoder
// error ends the decoding and keeps what came before it; a later link of a chained file with
// another layout ends it too.
const char* IxoOggSound_decode(OggMemoryFile& image, size_t maxPcmBytes, IxoOggSound& sound);
