// IxoRandom: the runtime's random generator, our own, never the C library's.
#include "engine/core/IxoRandom.h"

#include <atomic>

namespace {

// The storage key and the effects draw from the main thread, but nothing stops a worker from
// drawing too; each draw is one atomic step of the state.
constinit std::atomic<uint32_t> gState{IxoRandom::kDefaultSeed};

} // namespace

void ixoSrand(uint32_t seed)
{
    gState.store(seed, std::memory_order_relaxed);
}

int32_t ixoRand()
{
    uint32_t state = gState.load(std::memory_order_relaxed);
    uint32_t next  = IxoRandom::step(state);
    while (!gState.compare_exchange_weak(state, next, std::memory_order_relaxed))
        next = IxoRandom::step(state);
    return IxoRandom::draw(next);
}
