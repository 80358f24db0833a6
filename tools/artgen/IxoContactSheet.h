// IxoContactSheet: one PNG showing every made image and font at 1:1 with its id and name, for review.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/IxoArtGenerator.h"

namespace IxoContactSheet {

// Additive art is shown on black, the rest on a dark checkerboard; a strip's frames are marked
// by a bar of its marker colours under it.
bool write(const std::vector<IxoArtEntry>& entries, const std::string& pngPath, std::string& error);

} // namespace IxoContactSheet
