// Fuzz target: a music file from outside on the music player's stream path: opened from memory
// through the player's callbacks, read chunk by chunk as the stream buffers are filled, across
// the links of a chained stream, seeked and looped back to its start.
#include "audio/IxoWIN32OggPlayer3.h"
#include "audio/OggMemoryFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kMaxChunks = 64; // per pass: enough to cross links, bounded in time

// Reads up to kMaxChunks chunks; answers the bytes decoded.
long readChunks(OggVorbis_File& decoder, int32_t chunkBytes)
{
    std::vector<char> chunk(static_cast<size_t>(chunkBytes));
    long              total = 0;
    int               link  = 0;
    for (int k = 0; k < kMaxChunks; ++k) {
        const long got = ov_read(&decoder, chunk.data(), chunkBytes, 0, 2, 1, &link);
        if (got == 0)
            break;
        if (got < 0)
            continue; // a hole in the data: the player skips it
        if (got > chunkBytes)
            std::abort();
        total += got;
        // Each link may change the channels and the rate.
        const vorbis_info* info = ov_info(&decoder, link);
        if (info == nullptr)
            break;
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > IxoWIN32OggPlayer3::kMaxFileBytes)
        return 0;
    OggMemoryFile image;
    image.data.assign(data, data + size);
    OggVorbis_File decoder;
    if (OggMemoryFile_open(image, decoder) < 0)
        return 0;
    const vorbis_info* info = ov_info(&decoder, -1);
    if (info != nullptr) {
        const int32_t chunk = IxoWIN32OggPlayer3::ChunkBytes(info->channels, uint32_t(info->rate), size);
        if (chunk > IxoWIN32OggPlayer3::kMaxChunkBytes || chunk < 0)
            std::abort();
        if (chunk == 0) { // too short a file to stream: the player refuses it
            ov_clear(&decoder);
            return 0;
        }
        readChunks(decoder, chunk);
        // A seek into the middle, as a loop point may lie, then back to the start, as the loop does.
        const ogg_int64_t length = ov_pcm_total(&decoder, -1);
        if (length > 0)
            ov_pcm_seek(&decoder, length / 2);
        readChunks(decoder, chunk);
        ov_raw_seek(&decoder, 0);
        readChunks(decoder, chunk);
    }
    ov_clear(&decoder);
    return 0;
}
