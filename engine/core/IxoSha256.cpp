// IxoSha256: the SHA-256 digest of FIPS 180-2.
#include "engine/core/IxoSha256.h"

#include <bit>
#include <cstring>

namespace {

// Computes a SHA-256 digest over input that may arrive in pieces. Init sets the starting hash,
// Update collects bytes in the context's block and compresses it whenever it is full, and Final
// pads the rest and writes the digest; Sha256Digest runs the three for data held in one buffer.
// All progress lives in the context, so separate contexts do not affect each other. Final uses the
// context up: Init must run before it takes another message.
constexpr uint32_t kInitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Bytes at the end of the final block that hold the message length in bits.
constexpr size_t kLengthBytes = 8;

uint32_t loadBigEndian32(const uint8_t* p)
{
    // Shifting single bytes gives the same word on any host byte order and needs no alignment. The
    // casts come first because a byte promoted to int could be shifted into the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void compress(uint32_t hash[8], const uint8_t* block)
{
    uint32_t w[64];
    for (int t = 0; t < 16; ++t)
        w[t] = loadBigEndian32(block + 4 * t);
    // Each new word needs those 16, 15, 7 and 2 places back, so the schedule must be filled in
    // rising order.
    for (int t = 16; t < 64; ++t) {
        uint32_t s0 = std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        uint32_t s1 = std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t]        = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    for (int t = 0; t < 64; ++t) {
        uint32_t sum1     = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
        uint32_t choose   = (e & f) ^ (~e & g);
        uint32_t t1       = h + sum1 + choose + kRoundConstants[t] + w[t];
        uint32_t sum0     = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
        uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        uint32_t t2       = sum0 + majority;
        // The order of these moves matters: each variable takes its neighbour's old value, and e
        // must use d before d is overwritten by c.
        h                 = g;
        g                 = f;
        f                 = e;
        e                 = d + t1;
        d                 = c;
        c                 = b;
        b                 = a;
        a                 = t1 + t2;
    }
    // Adding the rounds' result to the previous hash, modulo 2^32, chains the blocks together; the
    // rounds alone could be run backwards.
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}

} // namespace

void Sha256Init(IxoSha256Context* context)
{
    context->totalLength   = 0;
    context->waitingLength = 0;
    std::memcpy(context->hash, kInitialHash, sizeof kInitialHash);
}

void Sha256Update(IxoSha256Context* context, const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // A zero length never enters the loop, so data is not read then.
    while (length > 0) {
        size_t take = kSha256BlockSize - context->waitingLength;
        if (take > length)
            take = length;
        std::memcpy(context->block + context->waitingLength, bytes, take);
        context->waitingLength += static_cast<uint32_t>(take);
        bytes += take;
        length -= take;
        // A full block is compressed at once, so fewer than 64 bytes wait between calls, and Final
        // relies on that for its padding byte. Given 70 bytes, an empty context compresses 64 and
        // keeps 6.
        if (context->waitingLength == kSha256BlockSize) {
            compress(context->hash, context->block);
            context->totalLength += kSha256BlockSize;
            context->waitingLength = 0;
        }
    }
}

void Sha256Final(IxoSha256Context* context, uint8_t digest[kSha256DigestSize])
{
    size_t waiting          = context->waitingLength;
    // The 0x80 byte and the length must fit behind the waiting bytes. With 55 waiting, 55 + 1 + 8
    // = 64 fits one block; with 56 the sum is 65 and a second block is needed, so the context's
    // buffer must hold two.
    size_t blocks           = waiting + 1 + kLengthBytes <= kSha256BlockSize ? 1 : 2;
    size_t end              = blocks * kSha256BlockSize;
    context->block[waiting] = 0x80;
    std::memset(context->block + waiting + 1, 0, end - waiting - 1);
    // totalLength counts only compressed bytes, so the waiting ones are added. The three bytes
    // "abc" give 24 bits.
    uint64_t bits = (context->totalLength + waiting) * 8;
    for (size_t i = 0; i < kLengthBytes; ++i)
        context->block[end - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    for (size_t i = 0; i < blocks; ++i)
        compress(context->hash, context->block + i * kSha256BlockSize);
    for (size_t i = 0; i < 8; ++i) {
        // The digest is big-endian too: a word 0x6a09e667 comes out as 6a, 09, e6, 67.
        digest[4 * i]     = static_cast<uint8_t>(context->hash[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(context->hash[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(context->hash[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(context->hash[i]);
    }
}

void Sha256Digest(const void* data, size_t length, uint8_t digest[kSha256DigestSize])
{
    IxoSha256Context context;
    Sha256Init(&context);
    Sha256Update(&context, data, length);
    Sha256Final(&context, digest);
}
