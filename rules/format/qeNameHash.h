// nameHash: the hash by which rules name their objects.
#pragma once

#include <cstddef>
#include <cstdint>

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value all ones, final inversion)
// over bytes, as zlib's crc32 computes it. Pass a previous result to continue a running CRC.
uint32_t qeCrc32(const void* data, size_t size, uint32_t previous = 0);

// CRC-32 of the name with 'A'..'Z' lower-cased (no other byte changed) and its terminating NUL
// included. A null name hashes like the empty one.
uint32_t nameHash(const char* name);
// The same for the first `length` bytes of a text that need not end there (script names inside a
// line); the NUL is added by the hash, not read.
uint32_t nameHash(const char* name, size_t length);
