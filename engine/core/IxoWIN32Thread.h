// IxoWIN32Thread: base of every object that owns one worker thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The thread is made held at a start gate ("suspended"), let through once by Start, and asked to
// end by Stop, which clears the running flag for good. The body, Run, polls IsRunning between
// passes and returns soon after it turns false. The owner ends a worker with Stop, Wait, delete.
// Owner-side calls (Create, Start, Stop, Wait, delete) belong to one thread; the body only reads.
class IxoWIN32Thread {
public:
    IxoWIN32Thread();
    // Joins a thread that still exists: stops it first, and when the body never got through the
    // gate it is not run at all (the derived part is already gone by now). Derived classes whose
    // body touches their own fields stop and wait in their own destructor.
    virtual ~IxoWIN32Thread();
    IxoWIN32Thread(const IxoWIN32Thread&)            = delete;
    IxoWIN32Thread& operator=(const IxoWIN32Thread&) = delete;

    // Makes the thread, held at the gate. The stack size is accepted for the callers' sake; every
    // caller asks for 0, the system's default, which is all std::thread offers. A thread made
    // earlier is let go first: one still held at the gate ends without running the body, one
    // that has ended is joined, and the new one is held at the gate again for Start. False when
    // the earlier thread's body still runs (it keeps running) or no thread could be made.
    bool Create(uint32_t stackSize = 0);
    // Lets the thread through the gate; only the first call does anything.
    void Start();
    // Clears the running flag; a thread still held at the gate is let through so that its body
    // sees the flag and ends. Later calls change nothing.
    void Stop();
    bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }
    // Blocks until the thread has ended (no time-out). Nothing to do without a thread.
    void Wait();
    // Waits at most the given time for the body to have returned; true when it has. A thread
    // that ended is still joined by Wait (or the destructor), which then returns at once.
    bool WaitFor(uint32_t milliseconds);
    // For an owner that cannot wait any longer (the process is ending) for a worker that may be
    // stuck in a system call: the object, made with new, goes to its own thread, which deletes
    // it when the body returns; an ended thread is joined and its object deleted at once. The
    // caller must not touch the object afterwards.
    void ReleaseToThread();

    bool IsCreated() const { return mThread.joinable(); }
    bool IsSuspended() const { return mSuspended.load(std::memory_order_acquire); }
    // A process-unique number of the thread, 0 until it is made.
    uint32_t ThreadId() const { return mThreadId; }

    // Threads made by this class whose body has not yet returned, across the process.
    static int LiveCount() { return cLiveCount.load(std::memory_order_acquire); }

protected:
    // The thread's body.
    virtual void Run() = 0;
    // Sleeps for the given time or until Stop, whichever comes first; answers IsRunning. Lets a
    // polling body end at once when stopped instead of finishing its sleep.
    bool SleepWhileRunning(uint32_t milliseconds);

private:
    static int ThreadEntry(IxoWIN32Thread* thread);
    void       OpenGate();
    // Ends and joins the thread made earlier when its body is not running; false when it is.
    bool LetGoOfEndedThread();

    std::thread       mThread;
    uint32_t          mThreadId = 0;
    std::atomic<bool> mSuspended{true};
    std::atomic<bool> mRunning{true};
    // The gate, the wake-up of SleepWhileRunning and the end of the body share one lock.
    std::mutex              mLock;
    std::condition_variable mSignal;
    bool                    mGateOpen    = false;
    bool                    mSkipBody    = false;
    bool                    mEnded       = false;
    bool                    mDeleteOnEnd = false;

    static std::atomic<int>      cLiveCount;
    static std::atomic<uint32_t> cNextThreadId;
};
