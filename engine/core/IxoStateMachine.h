// IxoStateMachine: per-frame driver with independent state slots and an optional message ring.
#pragma once

#include "engine/core/IxoArray.h"
#include "engine/core/IxoMessage.h"
#include "engine/core/IxoMessageRing.h"
#include "engine/core/IxoObject.h"

#include <cstdint>

// One state slot. A new slot is zeroed, {0, 0, 0, 0}: state 0 with no change pending.
struct IxoStateRecord {
    int32_t current;
    float   time;  // seconds in the current state, the update in progress included
    int32_t ticks; // updates since the current state was entered
    int32_t next;  // differs from current while a change is pending
};

// Each update handles at most one queued message (through handleMessage) and then advances
// every slot in ascending order. Owners read the records directly.
class IxoStateMachine : public IxoObject {
public:
    // No ring is made for a capacity of 0; such a machine refuses posts.
    IxoStateMachine(int32_t slotCount, int32_t ringCapacity);
    ~IxoStateMachine() override;

    virtual void preUpdate(float dt);
    virtual void onEnterState(int32_t slot, int32_t newState, int32_t oldState);
    virtual void onUpdateState(int32_t slot, IxoStateRecord* record, float dt);
    virtual void onExitState(int32_t slot, IxoStateRecord* record, int32_t newState);

    // Exit (the record still shows the old state), reset the record, enter; also for the
    // state the slot is in already.
    void changeState(int32_t slot, int32_t state);
    // Takes effect at the slot's turn in the next update.
    void setNextState(int32_t slot, int32_t state);
    // Queues {type, a, b}; a full ring, or a machine without one, reports and drops it.
    void postMessage(int32_t type, int32_t a, intptr_t b);
    void update(float dt);

    IxoStateRecord* record(int32_t slot) { return mRecords->getPtr(slot); }
    int32_t         currentState(int32_t slot) { return record(slot)->current; }
    int32_t         slotCount() const { return mSlotCount; }
    IxoMessageRing* ring() const { return mRing; }

private:
    IxoMessageRing*           mRing      = nullptr;
    int32_t                   mSlotCount = 0;
    IxoArray<IxoStateRecord>* mRecords   = nullptr;
};
