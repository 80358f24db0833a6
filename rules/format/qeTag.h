// qeTag: four-character chunk tags of rule files, as the big-endian words the reader compares.
#pragma once

#include <cstdint>

// "mino" -> 0x6D696E6F: the first character is the most significant byte. `text` holds at
// least four characters.
constexpr uint32_t qeTagOf(const char* text)
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}
constexpr uint32_t qeTag(const char (&text)[5])
{
    return qeTagOf(text);
}

constexpr uint32_t kQpfMagic  = qeTag("qpf2");
constexpr uint32_t kQpfEndTag = qeTag("xxxx");
// Ends every list chunk.
constexpr uint8_t kQpfListEnd = 'x';
