// OggMemoryFile: an Ogg Vorbis file held whole in memory, and the decoder's callbacks over it.
#include "audio/OggMemoryFile.h"

#include "engine/core/IxoBoundedFile.h"

#include <algorithm>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define PLO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define PLO_LEAK_CHECKED 1
#endif
#endif
#ifdef PLO_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

// Lets the Vorbis decoder read a memory image as if it were a file. OggMemoryFile_load fills a
// byte vector, and the callbacks work on an OggMemoryFile passed as the untyped file pointer,
// sharing its position as the cursor. Reading advances position and seeking clamps it, so both
// keep it between 0 and the image size.
size_t OggMemoryFile_read(void* destination, size_t size, size_t count, void* file)
{
    auto* image = static_cast<OggMemoryFile*>(file);
    if (image == nullptr || destination == nullptr || size == 0 || image->position >= image->data.size())
        return 0;
    const size_t left     = image->data.size() - image->position;
    // A partial element at the end stays unread: with 10 bytes left, size 4 and count 5, two
    // elements are copied and position moves by 8. Dividing left, rather than multiplying count by
    // size, keeps a huge count from overflowing.
    const size_t elements = std::min(count, left / size);
    const size_t bytes    = elements * size;
    std::memcpy(destination, image->data.data() + image->position, bytes);
    image->position += bytes;
    return elements;
}

int OggMemoryFile_seek(void* file, ogg_int64_t offset, int whence)
{
    auto* image = static_cast<OggMemoryFile*>(file);
    if (image == nullptr)
        return -1;
    const auto  size = static_cast<ogg_int64_t>(image->data.size());
    ogg_int64_t origin;
    switch (whence) {
    case SEEK_SET:
        origin = 0;
        break;
    case SEEK_CUR:
        origin = static_cast<ogg_int64_t>(image->position);
        break;
    case SEEK_END:
        origin = size;
        break;
    default:
        std::fputs("*** ERROR *** Unknown seek command in VorbisSeek\n", stdout);
        return -1;
    }
    // The image is far below the 64-bit range, so only the offset can overflow the sum.
    ogg_int64_t target;
    // The origin lies between 0 and size, so an offset larger than size either way settles the
    // result without the addition. With size 100 and position 40, offset 30 gives 70 and offset
    // -60 clamps to 0.
    if (offset > size)
        target = size;
    else if (offset < -size)
        target = 0;
    else
        target = std::clamp<ogg_int64_t>(origin + offset, 0, size);
    image->position = static_cast<size_t>(target);
    return 0;
}

int OggMemoryFile_close(void* /*file*/)
{
    return 1;
}

long OggMemoryFile_tell(void* file)
{
    auto* image = static_cast<OggMemoryFile*>(file);
    return image == nullptr ? -1 : static_cast<long>(image->position);
}

ov_callbacks OggMemoryFile_callbacks()
{
    ov_callbacks callbacks;
    callbacks.read_func  = OggMemoryFile_read;
    callbacks.seek_func  = OggMemoryFile_seek;
    callbacks.close_func = OggMemoryFile_close;
    callbacks.tell_func  = OggMemoryFile_tell;
    return callbacks;
}

int OggMemoryFile_open(OggMemoryFile& image, OggVorbis_File& decoder)
{
#ifdef PLO_LEAK_CHECKED
    // libvorbisfile 1.3.7 loses a few bytes of its own when the open of some damaged chained files
    // fails: a list of serial numbers it makes while it scans a later link is dropped on the way
    // out, after it has cleared the decoder, so nothing the caller holds reaches it. Under the
    // leak checker the open is first tried untracked: a failure ends there, its loss ignored; a
    // success is cleared and the file opened again tracked, so whatever an open decoder holds is
    // still checked.
    {
        __lsan::ScopedDisabler untracked;
        image.position  = 0;
        const int tried = ov_open_callbacks(&image, &decoder, nullptr, 0, OggMemoryFile_callbacks());
        if (tried < 0)
            return tried;
        ov_clear(&decoder);
    }
#endif
    image.position = 0;
    return ov_open_callbacks(&image, &decoder, nullptr, 0, OggMemoryFile_callbacks());
}

OggFileLoad OggMemoryFile_load(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data)
{
    switch (IxoBoundedFile::read(path.c_str(), maxBytes, data).status) {
    case IxoBoundedFile::Status::kOk:
        return OggFileLoad::Ok;
    case IxoBoundedFile::Status::kMissing:
        return OggFileLoad::NotFound;
    case IxoBoundedFile::Status::kTooLarge:
        return OggFileLoad::TooLarge;
    default:
        return OggFileLoad::ReadFailed;
    }
}
