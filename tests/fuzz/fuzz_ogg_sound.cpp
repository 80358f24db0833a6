// Fuzz target: a sound or music file from outside, decoded whole through the memory callbacks.
#include "audio/IxoOggSound.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OggMemoryFile image;
    image.data.assign(data, data + size);
    IxoOggSound  sound;
    const size_t limit = 1u << 22;
    if (IxoOggSound_decode(image, limit, sound) == nullptr) {
        // What is accepted can be uploaded as it stands: whole frames, one or two channels.
        require(sound.channels == 1 || sound.channels == 2);
        require(sound.rate > 0);
        require(!sound.pcm.empty() && sound.pcm.size() <= limit);
        require(sound.pcm.size() % (2 * static_cast<size_t>(sound.channels)) == 0);
    } else {
        require(sound.pcm.empty());
    }
    require(image.position <= image.data.size());
    return 0;
}
