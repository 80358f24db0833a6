// IxoArtGenerator: makes every image and font that the art folder describes and writes them packed.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/IxoArtDescription.h"
#include "tools/artgen/IxoArtImage.h"

// One made image: its description, its picture and, for strips, grids and fonts, its frames.
struct IxoArtEntry {
    IxoArtDescription description;
    IxoArtImage       picture;
    std::vector<int>  frameWidths; // empty for a plain image
};

namespace IxoArtGenerator {

// Reads every "*.art" file under artRoot, in path order, and makes its picture. File names and
// ids must be unique.
bool build(const std::string& artRoot, std::vector<IxoArtEntry>& entries, std::string& error);

// The packed file of an entry, as the game reads it.
std::vector<uint8_t> packedFile(const IxoArtEntry& entry);

// Writes each entry into outDir, leaving alone a file that already holds the same bytes (so a
// change rebuilds only what it touches). written receives the names of the files written.
bool write(const std::vector<IxoArtEntry>& entries, const std::string& outDir,
           std::vector<std::string>& written, std::string& error);

} // namespace IxoArtGenerator
