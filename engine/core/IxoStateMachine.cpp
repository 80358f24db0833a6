// IxoStateMachine: per-frame driver with independent state slots and an optional message ring.
#include "engine/core/IxoStateMachine.h"

#include "engine/core/IxoDebug.h"

IxoStateMachine::IxoStateMachine(int32_t slotCount, int32_t ringCapacity) : IxoObject(0)
{
    if (ringCapacity != 0)
        IxoRef::assign(static_cast<IxoMessageRing*>((new IxoMessageRing(ringCapacity))->dropInitialRef()),
                       &mRing);
    mSlotCount = slotCount > 0 ? slotCount : 0;
    IxoRef::assign(
        static_cast<IxoArray<IxoStateRecord>*>((new IxoArray<IxoStateRecord>(mSlotCount))->dropInitialRef()),
        &mRecords);
}

IxoStateMachine::~IxoStateMachine()
{
    delete mRing;
    delete mRecords;
}

void IxoStateMachine::preUpdate(float /*dt*/) {}

void IxoStateMachine::onEnterState(int32_t /*slot*/, int32_t /*newState*/, int32_t /*oldState*/) {}

void IxoStateMachine::onUpdateState(int32_t /*slot*/, IxoStateRecord* /*record*/, float /*dt*/) {}

void IxoStateMachine::onExitState(int32_t /*slot*/, IxoStateRecord* /*record*/, int32_t /*newState*/) {}

void IxoStateMachine::changeState(int32_t slot, int32_t state)
{
    if (!IxoDebug_assert(slot >= 0 && slot < mSlotCount, "getPtr( ): pIndex >= 0 && pIndex < mSize"))
        return;
    IxoStateRecord* rec = mRecords->getPtr(slot);
    onExitState(slot, rec, state);
    const int32_t old = rec->current;
    *rec              = IxoStateRecord{state, 0.0f, 0, state};
    onEnterState(slot, state, old);
}

void IxoStateMachine::setNextState(int32_t slot, int32_t state)
{
    if (!IxoDebug_assert(slot >= 0 && slot < mSlotCount, "getPtr( ): pIndex >= 0 && pIndex < mSize"))
        return;
    mRecords->getPtr(slot)->next = state;
}

void IxoStateMachine::postMessage(int32_t type, int32_t a, intptr_t b)
{
    // Only the application has a ring; a post anywhere else is a caller's mistake.
    if (!IxoDebug_assert(mRing != nullptr, "postMessage( ): mRing != 0"))
        return;
    IxoMessage* slot = mRing->pushGetInPtr();
    if (slot == nullptr)
        return;
    *slot = IxoMessage{type, a, b};
}

void IxoStateMachine::update(float dt)
{
    preUpdate(dt);
    if (mRing != nullptr && !mRing->empty()) {
        // A copy: the handler may post again and reuse the slot.
        IxoMessage message = *mRing->popGetOutPtr();
        handleMessage(&message, 0);
    }
    for (int32_t slot = 0; slot < mSlotCount; ++slot) {
        IxoStateRecord* rec = mRecords->getPtr(slot);
        if (rec->current != rec->next)
            changeState(slot, rec->next);
        rec->time += dt;
        onUpdateState(slot, rec, dt);
        rec->ticks += 1;
    }
}
