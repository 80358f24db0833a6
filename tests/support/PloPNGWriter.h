// PloPNGWriter: writes an 8-bit RGB picture as a PNG file, for test pictures a person looks at.
#pragma once

#include <string>
#include <vector>

// rgb holds width * height pixels of three bytes, the top row first. False when the file
// cannot be written.
bool ploWritePNG(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb);
