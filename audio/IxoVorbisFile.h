// IxoVorbisFile: the decoder's header as the audio code includes it.
#pragma once

// No unused static callbacks in every file that includes it.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

// The decoder's ready-state macros take plain words the music states use; the decoder itself
// keeps them inside its own source.
#undef NOTOPEN
#undef PARTOPEN
#undef OPENED
#undef STREAMSET
#undef INITSET
