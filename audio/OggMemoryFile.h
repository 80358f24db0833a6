// OggMemoryFile: an Ogg Vorbis file held whole in memory, and the decoder's callbacks over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/IxoVorbisFile.h"

// The decoder reads the image through the four callbacks; the image is owned here and freed by
// whoever owns the record, never by the close callback.
struct OggMemoryFile {
    std::vector<uint8_t> data;
    size_t               position = 0;
};

// Answers whole elements copied, as the C library's fread does; never reads past the end.
size_t OggMemoryFile_read(void* destination, size_t size, size_t count, void* file);
// Standard seek: from the start, the position or the end, clamped to the image; -1 for an unknown
// origin, 0 otherwise.
int  OggMemoryFile_seek(void* file, ogg_int64_t offset, int whence);
int  OggMemoryFile_close(void* file);
long OggMemoryFile_tell(void* file);

ov_callbacks OggMemoryFile_callbacks();

// Opens the decoder over the image from its start through the callbacks above; answers what
// ov_open_callbacks answers. After a failure the decoder holds nothing and is not cleared (the
// library clears it itself); after a success the caller owns it until ov_clear.
int OggMemoryFile_open(OggMemoryFile& image, OggVorbis_File& decoder);

enum class OggFileLoad { Ok, NotFound, TooLarge, ReadFailed };

// Reads a whole file into data, refusing one larger than maxBytes before reading it, and anything
// that is not a regular file without waiting on it.
OggFileLoad OggMemoryFile_load(const std::string& path, size_t maxBytes, std::vector<uint8_t>& data);
