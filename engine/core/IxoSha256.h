// IxoSha256: the SHA-256 digest of FIPS 180-2.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kSha256DigestSize = 32;
constexpr size_t kSha256BlockSize  = 64;

// State of an incremental digest.
struct IxoSha256Context {
    uint64_t totalLength;                 // bytes already compressed
    uint32_t waitingLength;               // bytes waiting in block, 0..63
    uint8_t  block[2 * kSha256BlockSize]; // the waiting bytes, room for the final padding
    uint32_t hash[8];
};

void Sha256Init(IxoSha256Context* context);
void Sha256Update(IxoSha256Context* context, const void* data, size_t length);
// Pads, compresses and writes the digest: each hash word big-endian, word 0 first.
void Sha256Final(IxoSha256Context* context, uint8_t digest[kSha256DigestSize]);

// Digest of length bytes.
void Sha256Digest(const void* data, size_t length, uint8_t digest[kSha256DigestSize]);
