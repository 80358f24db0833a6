// The state machine's slots and its message ring.
#include "engine/core/IxoStateMachine.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Logs every hook as "hook slot state ticks time" and lets a test act inside onUpdateState.
class RecordingMachine : public IxoStateMachine {
public:
    RecordingMachine(int32_t slots, int32_t ring) : IxoStateMachine(slots, ring) {}

    // Slot -1 tells add to leave out slot, state and ticks, since this hook runs once per update
    // and not per slot.
    void preUpdate(float dt) override { add("pre", -1, 0, 0, dt); }
    void onEnterState(int32_t slot, int32_t newState, int32_t oldState) override
    {
        std::ostringstream line;
        line << "enter " << slot << " " << newState << " from " << oldState;
        log.push_back(line.str());
    }
    void onUpdateState(int32_t slot, IxoStateRecord* record, float /*dt*/) override
    {
        // The line is logged before the test's action runs, so exits and enters caused by that
        // action come after it in the log.
        add("update", slot, record->current, record->ticks, record->time);
        if (onUpdate)
            onUpdate(slot, record);
    }
    void onExitState(int32_t slot, IxoStateRecord* record, int32_t newState) override
    {
        std::ostringstream line;
        line << "exit " << slot << " " << record->current << " to " << newState;
        log.push_back(line.str());
    }
    // param is logged as well. The expected lines below show that it is 0 for messages taken from
    // the ring.
    bool handleMessage(IxoMessage* message, int32_t param) override
    {
        std::ostringstream line;
        line << "message " << message->type << " " << message->a << " " << message->b << " " << param;
        log.push_back(line.str());
        return true;
    }

    void add(const char* hook, int32_t slot, int32_t state, int32_t ticks, float time)
    {
        std::ostringstream line;
        line << hook;
        if (slot >= 0)
            line << " " << slot << " " << state << " " << ticks;
        line << " " << time;
        log.push_back(line.str());
    }

    std::vector<std::string>                      log;
    // May be left empty, in which case the machine only records.
    std::function<void(int32_t, IxoStateRecord*)> onUpdate;
};

using Lines = std::vector<std::string>;

} // namespace

TEST(IxoStateMachine, NewSlotsStartAtZeroAndUpdateInOrder)
{
    RecordingMachine machine(2, 0);
    EXPECT_EQ(machine.record(0)->current, 0);
    EXPECT_EQ(machine.record(1)->next, 0);
    machine.update(0.5f);
    machine.update(0.25f);
    // Time already includes the current step when the hook runs, so the first update shows 0.5 and
    // the second 0.75. Ticks are counted after the hook: it sees 0 and then 1, and the record
    // holds 2 at the end.
    EXPECT_EQ(machine.log, (Lines{"pre 0.5", "update 0 0 0 0.5", "update 1 0 0 0.5", "pre 0.25",
                                  "update 0 0 1 0.75", "update 1 0 1 0.75"}));
    EXPECT_EQ(machine.record(1)->ticks, 2);
}

TEST(IxoStateMachine, ChangesTakeEffectAsSpecifiedByKind)
{
    struct Case {
        const char*                            name;
        std::function<void(RecordingMachine&)> act;      // inside the first update of state 0
        Lines                                  expected; // the log of that update and the next
    };
    // With setNextState the exit and enter wait for the next update, which then runs the new state
    // with ticks 0. With changeState they happen at once inside the hook, and the tick counted
    // after the hook already goes to the new state, so its first update shows ticks 1. Time starts
    // again from 0 in both, hence 0.5.
    const std::vector<Case> cases = {
        {"deferred change happens at the slot's next turn",
         [](RecordingMachine& m) { m.setNextState(0, 5); },
         {"pre 0.5", "update 0 0 0 0.5", "pre 0.5", "exit 0 0 to 5", "enter 0 5 from 0", "update 0 5 0 0.5"}},
        {"immediate change inside the update leaves ticks 1 and time 0",
         [](RecordingMachine& m) { m.changeState(0, 7); },
         {"pre 0.5", "update 0 0 0 0.5", "exit 0 0 to 7", "enter 0 7 from 0", "pre 0.5", "update 0 7 1 0.5"}},
        {"a change to the same state still exits and enters",
         [](RecordingMachine& m) { m.changeState(0, 0); },
         {"pre 0.5", "update 0 0 0 0.5", "exit 0 0 to 0", "enter 0 0 from 0", "pre 0.5", "update 0 0 1 0.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMachine machine(1, 0);
        // The action must run only once: repeated in the second update, it would add further
        // changes to the log.
        bool             done = false;
        machine.onUpdate      = [&](int32_t, IxoStateRecord*) {
            if (!done) {
                done = true;
                c.act(machine);
            }
        };
        machine.update(0.5f);
        machine.update(0.5f);
        EXPECT_EQ(machine.log, c.expected);
    }
}

TEST(IxoStateMachine, BadSlotIndexIsReportedAndChangesNothing)
{
    RecordingMachine machine(1, 0);
    PloDebugCapture  capture;
    // The machine has one slot, so index 1 is just past the end and -1 just before the start.
    // Neither call may run a hook or touch slot 0.
    machine.changeState(1, 3);
    machine.setNextState(-1, 3);
    EXPECT_TRUE(capture.asserted("getPtr( ): pIndex >= 0 && pIndex < mSize"));
    EXPECT_TRUE(machine.log.empty());
    EXPECT_EQ(machine.record(0)->next, 0);
}

TEST(IxoStateMachine, OneMessagePerUpdateOldestFirst)
{
    RecordingMachine machine(1, 256);
    machine.postMessage(1, 10, 100);
    machine.postMessage(2, 20, 200);
    machine.postMessage(3, 30, 300);
    // One update more than there are messages, so the last one finds the ring empty and must
    // deliver nothing.
    for (int i = 0; i < 4; ++i)
        machine.update(0.0f);
    Lines messages;
    for (const std::string& line : machine.log)
        if (line.rfind("message", 0) == 0)
            messages.push_back(line);
    EXPECT_EQ(messages, (Lines{"message 1 10 100 0", "message 2 20 200 0", "message 3 30 300 0"}));
    // The message comes after preUpdate and before the slots.
    EXPECT_EQ(machine.log[0], "pre 0");
    EXPECT_EQ(machine.log[1], "message 1 10 100 0");
}

TEST(IxoStateMachine, FullRingRefusesThePostAndKeepsTheWaitingOnes)
{
    RecordingMachine machine(1, 256);
    PloDebugCapture  capture;
    // A ring of 256 holds 255 messages. Equal in and out indexes mean empty, so one place stays
    // free to tell a full ring from an empty one.
    for (int i = 0; i < 255; ++i)
        machine.postMessage(i, 0, 0);
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_EQ(machine.ring()->count(), 255);
    machine.postMessage(999, 0, 0);
    EXPECT_TRUE(capture.asserted("pushGetInPtr( ): mInIndex != mOutIndex"));
    EXPECT_EQ(machine.ring()->count(), 255);
    for (int i = 0; i < 255; ++i)
        machine.update(0.0f);
    EXPECT_TRUE(machine.ring()->empty());
    // The last line in the log is the slot's update, so the message is the one before it. Type 254
    // there shows that the refused 999 never got in.
    EXPECT_EQ(machine.log[machine.log.size() - 2], "message 254 0 0 0");
}

TEST(IxoStateMachine, RingIndexesWrap)
{
    RecordingMachine machine(1, 256);
    // Each post is taken out by the update that follows, so the ring never fills while both
    // indexes pass the end once: 300 % 256 is 44.
    for (int i = 0; i < 300; ++i) {
        machine.postMessage(i, 0, 0);
        machine.update(0.0f);
    }
    EXPECT_TRUE(machine.ring()->empty());
    EXPECT_EQ(machine.ring()->inIndex(), 300 % 256);
    EXPECT_EQ(machine.ring()->outIndex(), 300 % 256);
}

TEST(IxoStateMachine, WithoutARingPostsAreRefusedAndUpdatesSkipMessages)
{
    RecordingMachine machine(1, 0);
    EXPECT_EQ(machine.ring(), nullptr);
    PloDebugCapture capture;
    // The post is reported and dropped, and the update below goes straight from preUpdate to the
    // slot.
    machine.postMessage(1, 2, 3);
    EXPECT_TRUE(capture.asserted("postMessage( ): mRing != 0"));
    machine.update(0.0f);
    EXPECT_EQ(machine.log, (Lines{"pre 0", "update 0 0 0 0"}));
}

TEST(IxoStateMachine, MessageWordBHoldsAPointer)
{
    // Static storage keeps the address valid however long the message waits in the ring.
    static const char kName[] = "ZorIZHandlerSplash";
    IxoStateMachine   machine(1, 4);
    machine.postMessage(0, 0, reinterpret_cast<intptr_t>(kName));
    IxoMessage* message = machine.ring()->popGetOutPtr();
    ASSERT_NE(message, nullptr);
    // This compares addresses, not text: the pointer must come back from the ring with all its
    // bits.
    EXPECT_EQ(reinterpret_cast<const char*>(message->b), kName);
}
