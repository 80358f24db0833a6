// The worker-thread base: creation held at the gate, start, stop, wait and destruction.
#include "engine/core/IxoWIN32Thread.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A generous bound: a lifecycle step that takes longer than this is a hang.
constexpr uint32_t kHangMs = 3000;

// Polls the condition until it holds or kHangMs have passed.
template <typename Condition> bool waitUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A body that polls every 10 ms like the real workers do, or returns at once when asked to.
class PloPollingThread : public IxoWIN32Thread {
public:
    explicit PloPollingThread(bool returnAtOnce = false) : mReturnAtOnce(returnAtOnce) {}
    ~PloPollingThread() override
    {
        Stop();
        EXPECT_TRUE(WaitFor(kHangMs));
        Wait();
    }

    std::atomic<bool> mEntered{false};
    std::atomic<int>  mBodies{0};
    std::atomic<int>  mPasses{0};
    std::atomic<bool> mSawRunningAtEnd{false};

protected:
    void Run() override
    {
        mEntered = true;
        ++mBodies;
        if (mReturnAtOnce) {
            mSawRunningAtEnd = IsRunning();
            return;
        }
        while (IsRunning()) {
            ++mPasses;
            SleepWhileRunning(10);
        }
        mSawRunningAtEnd = IsRunning();
    }

private:
    bool mReturnAtOnce;
};

// A body that must never run: the base destructor skips bodies that never got through the gate.
class PloNeverStartedThread : public IxoWIN32Thread {
protected:
    void Run() override { ADD_FAILURE() << "body ran after its object was destroyed"; }
};

enum class Step { Start, Stop, WaitUntilPassed };

struct LifecycleCase {
    const char*       name;
    bool              returnAtOnce;
    std::vector<Step> steps;
    bool              runningAfterEnd; // IsRunning once the thread has ended
};

} // namespace

TEST(IxoWIN32Thread, LifecycleEndsWithinBoundedTime)
{
    const LifecycleCase cases[] = {
        {"stopped before it was ever started", false, {Step::Stop}, false},
        {"started, stopped twice",
         false,
         {Step::Start, Step::WaitUntilPassed, Step::Stop, Step::Stop},
         false},
        {"started again after stop", false, {Step::Stop, Step::Start}, false},
        {"body returns on its own", true, {Step::Start}, true},
    };
    const int baseline = IxoWIN32Thread::LiveCount();
    for (const LifecycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        PloPollingThread thread(c.returnAtOnce);
        EXPECT_TRUE(thread.IsSuspended());
        EXPECT_TRUE(thread.IsRunning());
        ASSERT_TRUE(thread.Create(0));
        EXPECT_NE(thread.ThreadId(), 0u);
        EXPECT_EQ(IxoWIN32Thread::LiveCount(), baseline + 1);
        // Held at the gate: the body has not begun.
        EXPECT_FALSE(thread.WaitFor(30));
        EXPECT_FALSE(thread.mEntered);

        for (Step step : c.steps) {
            switch (step) {
            case Step::Start:
                thread.Start();
                break;
            case Step::Stop:
                thread.Stop();
                break;
            case Step::WaitUntilPassed: {
                auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
                while (thread.mPasses == 0 && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                EXPECT_GT(thread.mPasses, 0);
                break;
            }
            }
        }
        ASSERT_TRUE(thread.WaitFor(kHangMs));
        thread.Wait();
        EXPECT_TRUE(thread.mEntered);
        EXPECT_FALSE(thread.IsSuspended());
        EXPECT_EQ(thread.IsRunning(), c.runningAfterEnd);
        EXPECT_EQ(thread.mSawRunningAtEnd, c.runningAfterEnd);
        EXPECT_EQ(IxoWIN32Thread::LiveCount(), baseline);
        thread.Wait(); // a second wait has nothing to do
    }
}

TEST(IxoWIN32Thread, StopCutsAPollingSleepShort)
{
    class LongSleeper : public IxoWIN32Thread {
    public:
        ~LongSleeper() override
        {
            Stop();
            Wait();
        }

    protected:
        void Run() override
        {
            while (SleepWhileRunning(60000)) {
            }
        }
    } thread;
    ASSERT_TRUE(thread.Create());
    thread.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto before = std::chrono::steady_clock::now();
    thread.Stop();
    ASSERT_TRUE(thread.WaitFor(kHangMs));
    thread.Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
}

TEST(IxoWIN32Thread, DestroyingWithoutStopOrWaitNeitherCrashesNorLeavesAThread)
{
    const int baseline = IxoWIN32Thread::LiveCount();
    {
        PloNeverStartedThread heldAtGate;
        ASSERT_TRUE(heldAtGate.Create());
    }
    {
        // Its own destructor stops it; the body is let in first, since a body that is only now
        // being called would race with the destruction of its object.
        PloPollingThread started;
        ASSERT_TRUE(started.Create());
        started.Start();
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
        while (!started.mEntered && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    {
        PloNeverStartedThread neverCreated;
        neverCreated.Stop();
        neverCreated.Wait();
    }
    EXPECT_EQ(IxoWIN32Thread::LiveCount(), baseline);
}

// A second Create lets go of the thread made before: one held at the gate ends without its body,
// one that has ended is joined, and the new thread waits at the gate for Start. One whose body
// still runs is kept, and the second Create is refused.
TEST(IxoWIN32Thread, ASecondCreateLetsGoOfTheEarlierThreadUnlessItsBodyStillRuns)
{
    struct Case {
        const char* name;
        bool        startFirst, returnAtOnce, created;
        int         bodiesAfterStart;
    };
    const Case cases[] = {
        {"held at the gate", false, false, true, 1},
        {"ended on its own", true, true, true, 2},
        {"body still running", true, false, false, 1},
    };
    const int baseline = IxoWIN32Thread::LiveCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PloDebugCapture capture;
        {
            PloPollingThread thread(c.returnAtOnce);
            ASSERT_TRUE(thread.Create());
            const uint32_t first = thread.ThreadId();
            if (c.startFirst) {
                thread.Start();
                ASSERT_TRUE(waitUntil([&] { return thread.mBodies.load() == 1; }));
                if (c.returnAtOnce) {
                    ASSERT_TRUE(thread.WaitFor(kHangMs));
                }
            }
            EXPECT_EQ(thread.Create(), c.created);
            EXPECT_EQ(capture.asserted("Create( ): the earlier thread still runs"), !c.created);
            EXPECT_EQ(thread.ThreadId() != first, c.created);
            if (c.created) {
                EXPECT_TRUE(thread.IsSuspended());
                EXPECT_EQ(thread.mBodies.load(), c.startFirst ? 1 : 0);
                EXPECT_EQ(IxoWIN32Thread::LiveCount(), baseline + 1);
            }
            thread.Start();
            EXPECT_TRUE(waitUntil([&] { return thread.mBodies.load() == c.bodiesAfterStart; }));
            if (!c.returnAtOnce) {
                const int passes = thread.mPasses.load();
                EXPECT_TRUE(waitUntil([&] { return thread.mPasses.load() > passes; }));
            }
        }
        EXPECT_EQ(IxoWIN32Thread::LiveCount(), baseline);
    }
}

TEST(IxoWIN32Thread, AReleasedObjectIsDeletedWhenItsBodyReturns)
{
    static std::atomic<int>  deleted{0};
    static std::atomic<bool> letGo{false};
    // A body stuck where a stop cannot reach it, until the test lets it go.
    class Stuck : public IxoWIN32Thread {
    public:
        ~Stuck() override { ++deleted; }

    protected:
        void Run() override
        {
            while (!letGo)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    deleted            = 0;
    letGo              = false;
    const int baseline = IxoWIN32Thread::LiveCount();

    Stuck* stuck = new Stuck;
    ASSERT_TRUE(stuck->Create());
    stuck->Start();
    stuck->Stop();
    EXPECT_FALSE(stuck->WaitFor(20));
    stuck->ReleaseToThread();
    EXPECT_EQ(deleted, 0);
    letGo = true;

    Stuck* ended = new Stuck;
    ASSERT_TRUE(ended->Create());
    ended->Start();
    ASSERT_TRUE(ended->WaitFor(kHangMs));
    ended->ReleaseToThread(); // deleted at once
    EXPECT_GE(deleted, 1);

    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    while ((deleted < 2 || IxoWIN32Thread::LiveCount() != baseline) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(IxoWIN32Thread::LiveCount(), baseline);
}
