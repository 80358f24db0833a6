// IxoOggSound: a sound effect decoded whole from an Ogg Vorbis image.
#include "audio/IxoOggSound.h"

#include <cstdint>

namespace {

// Turns a compressed image into one block of playable samples: the stream's channels and rate are
// checked first, space is reserved when the length is known, then the decoder is read step by step
// until it gives no more. Once the open has succeeded, refusal and success both pass through the
// same ov_clear.
constexpr int  kDecodeStep = 16384;
constexpr long kMaxRate    = 768000;

} // namespace

const char* IxoOggSound_decode(OggMemoryFile& image, size_t maxPcmBytes, IxoOggSound& sound)
{
    sound = IxoOggSound();
    OggVorbis_File decoder;
    if (OggMemoryFile_open(image, decoder) < 0)
        return "not an Ogg Vorbis file";
    const vorbis_info* info    = ov_info(&decoder, -1);
    const char*        refusal = nullptr;
    if (info == nullptr)
        refusal = "no stream information";
    else if (info->channels < 1 || info->channels > 2)
        refusal = "more than two channels";
    else if (info->rate < 1 || info->rate > kMaxRate)
        refusal = "an unplayable sample rate";
    if (refusal == nullptr) {
        const int  channels = info->channels;
        const long rate     = info->rate;
        char       step[kDecodeStep];
        // The whole length up front, when the stream tells it: no copies as the samples grow.
        const ogg_int64_t frames = ov_pcm_total(&decoder, -1);
        // Two bytes per sample: with maxPcmBytes at 67108864, a stereo stream may have 16777216
        // frames. An unknown length comes back negative and reserves nothing, nor does one over
        // the limit; the loop does its own count either way.
        if (frames > 0 && static_cast<uint64_t>(frames) <= maxPcmBytes / (2u * static_cast<size_t>(channels)))
            sound.pcm.reserve(static_cast<size_t>(frames) * 2u * static_cast<size_t>(channels));
        for (;;) {
            int        link = 0;
            const long got  = ov_read(&decoder, step, kDecodeStep, 0, 2, 1, &link);
            if (got <= 0)
                break;
            const vorbis_info* linkInfo = ov_info(&decoder, link);
            if (linkInfo == nullptr || linkInfo->channels != channels || linkInfo->rate != rate)
                break;
            if (sound.pcm.size() + static_cast<size_t>(got) > maxPcmBytes) {
                refusal = "too long when decoded";
                break;
            }
            sound.pcm.insert(sound.pcm.end(), step, step + got);
        }
        if (refusal == nullptr && sound.pcm.empty())
            refusal = "no samples";
        sound.channels = channels;
        sound.rate     = static_cast<int32_t>(rate);
    }
    ov_clear(&decoder);
    // Samples gathered before the limit was passed are dropped, so a refusal always comes with an
    // empty sound.
    if (refusal != nullptr)
        sound = IxoOggSound();
    return refusal;
}
