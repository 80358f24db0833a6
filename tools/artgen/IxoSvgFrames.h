// IxoSvgFrames: fills a drawing's ${NAME} values and renders it off-screen with librsvg and Cairo.
#pragma once

#include <string>

#include "tools/artgen/IxoArtDescription.h"
#include "tools/artgen/IxoArtImage.h"

namespace IxoSvgFrames {

// Replaces every ${NAME} of text by its value; a value "@PATH" is the text of that file under
// artRoot, itself filled. An unknown name or a file that cannot be read is an error.
bool fill(const std::string& text, const IxoArtDescription::Values& values, const std::string& artRoot,
          std::string& filled, std::string& error);

// Renders SVG text into a width x height picture; the document is stretched to fill it.
bool render(const std::string& svg, int width, int height, IxoArtImage& picture, std::string& error);

// Renders every frame of an svg description, side by side in one picture.
bool renderFrames(const IxoArtDescription& description, const std::string& artRoot, IxoArtImage& picture,
                  std::string& error);

} // namespace IxoSvgFrames
