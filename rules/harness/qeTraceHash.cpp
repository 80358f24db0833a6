// qeTraceHash: FNV-1a over the listener calls.
#include "rules/harness/qeTraceHash.h"

#include <cstring>

namespace {
// Reduces the sequence of listener calls to one running FNV-1a hash. Each callback first calls
// op(), which counts the call and hashes its id, and then feeds its arguments through word() or
// real(), all ending in bytes(). The ids keep calls with equal arguments apart, so renumbering
// them or reordering arguments changes the hash.
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
}

void qeTraceHash::bytes(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t k = 0; k < size; ++k) {
        mHash ^= p[k];
        mHash *= kFnvPrime;
    }
}

void qeTraceHash::word(uint32_t value)
{
    // Fixed byte order, so the hash does not depend on the machine.
    const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    bytes(b, sizeof b);
}

// Hashes the bit pattern, so 0.0 and -0.0 count as different although they compare equal.
void qeTraceHash::real(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    word(bits);
}

void qeTraceHash::op(uint32_t id)
{
    ++mCalls;
    word(id);
}

void qeTraceHash::onScriptEvent(const char* text, const qeScriptContext*)
{
    op(0);
    // A null text hashes like an empty one. The length goes in before the characters, so the end
    // of the text is fixed and cannot blend into the call that follows.
    const size_t length = text ? std::strlen(text) : 0;
    word(static_cast<uint32_t>(length));
    bytes(text, length);
}

void qeTraceHash::onScriptSend(uint32_t nameHash, int count, const float* values)
{
    op(23);
    word(nameHash);
    word(static_cast<uint32_t>(count));
    // The full count is hashed but at most two values are: a count of 5 feeds 5, values[0] and
    // values[1]. With a null array only the count goes in.
    for (int k = 0; k < count && k < 2 && values; ++k)
        real(values[k]);
}

void qeTraceHash::onPieceLocked(int column, int row, int direction, float seconds)
{
    op(3);
    ++mPiecesLocked;
    word(static_cast<uint32_t>(column));
    word(static_cast<uint32_t>(row));
    word(static_cast<uint32_t>(direction));
    real(seconds);
}

void qeTraceHash::onHold(int heldDirection, float seconds)
{
    op(5);
    word(static_cast<uint32_t>(heldDirection));
    real(seconds);
}

void qeTraceHash::onCellClearStart(int x, int y, float seconds)
{
    op(8);
    word(static_cast<uint32_t>(x));
    word(static_cast<uint32_t>(y));
    real(seconds);
}

void qeTraceHash::onCellAnimationStart(int x, int y, qeAnimation* animation, float seconds)
{
    op(9);
    word(static_cast<uint32_t>(x));
    word(static_cast<uint32_t>(y));
    word(animation ? 1u : 0u); // an address would differ from run to run
    real(seconds);
}

void qeTraceHash::onGameEnd(int won, float seconds)
{
    op(12);
    word(static_cast<uint32_t>(won));
    real(seconds);
}

void qeTraceHash::onLevelStart(int level)
{
    op(13);
    word(static_cast<uint32_t>(level));
}

void qeTraceHash::onLevelEnd(int level, float seconds)
{
    op(14);
    word(static_cast<uint32_t>(level));
    real(seconds);
}
