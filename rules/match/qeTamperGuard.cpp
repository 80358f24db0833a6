// qeTamperGuard: masked score, gain and goal with a check word.
#include "rules/match/qeTamperGuard.h"

namespace {

// A plain integer mixer (the finaliser of a well-known 32-bit hash); it spreads every input
// bit over the word so that one changed stored bit changes the check.
uint32_t mix(uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

} // namespace

void qeTamperGuard::reset(uint32_t guardValue)
{
    mKey      = mix(guardValue ^ 0x9e3779b9U);
    mTampered = false;
    for (int k = 0; k < kSlots; ++k)
        mStored[k] = mask(k);
    seal();
}

uint32_t qeTamperGuard::mask(int slot) const
{
    return mix(mKey + static_cast<uint32_t>(slot) * 0x632be5abU);
}

int32_t qeTamperGuard::get(Slot slot) const
{
    return static_cast<int32_t>(mStored[slot] ^ mask(slot));
}

void qeTamperGuard::set(Slot slot, int32_t value)
{
    // Sealing again would make an earlier edit fit the check; remember it first.
    if (!fitsCheck())
        mTampered = true;
    mStored[slot] = static_cast<uint32_t>(value) ^ mask(slot);
    seal();
}

void qeTamperGuard::add(Slot slot, int32_t amount)
{
    // Wraps like the 32-bit counter it stands for, without signed overflow.
    set(slot, static_cast<int32_t>(static_cast<uint32_t>(get(slot)) + static_cast<uint32_t>(amount)));
}

uint32_t qeTamperGuard::currentCheck() const
{
    uint32_t c = mKey;
    for (int k = 0; k < kSlots; ++k)
        c = mix(c ^ static_cast<uint32_t>(get(static_cast<Slot>(k))));
    return c;
}

void qeTamperGuard::seal()
{
    mCheck = currentCheck();
}

bool qeTamperGuard::fitsCheck() const
{
    return currentCheck() == mCheck;
}

bool qeTamperGuard::intact() const
{
    return !mTampered && fitsCheck();
}
