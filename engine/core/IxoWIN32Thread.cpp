// IxoWIN32Thread: base of every object that owns one worker thread of its own.
#include "engine/core/IxoWIN32Thread.h"

#include "engine/core/IxoDebug.h"

#include <chrono>
#include <system_error>

std::atomic<int>      IxoWIN32Thread::cLiveCount{0};
std::atomic<uint32_t> IxoWIN32Thread::cNextThreadId{1};

IxoWIN32Thread::IxoWIN32Thread() = default;

IxoWIN32Thread::~IxoWIN32Thread()
{
    if (!mThread.joinable())
        return;
    // Destroying a joinable std::thread ends the process; end the thread instead. A body that
    // has not started must not be run now: its object is no longer whole.
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Must come before Stop opens the gate; ThreadEntry reads the flag under the same lock as
        // it passes, so it cannot miss it.
        if (!mGateOpen)
            mSkipBody = true;
    }
    Stop();
    Wait();
}

bool IxoWIN32Thread::Create(uint32_t stackSize)
{
    (void)stackSize;
    if (mThread.joinable() && !LetGoOfEndedThread())
        return false;
    try {
        cLiveCount.fetch_add(1, std::memory_order_acq_rel);
        mThread = std::thread(&IxoWIN32Thread::ThreadEntry, this);
    } catch (const std::system_error&) {
        cLiveCount.fetch_sub(1, std::memory_order_acq_rel);
        return false;
    }
    mThreadId = cNextThreadId.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool IxoWIN32Thread::LetGoOfEndedThread()
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (!mGateOpen) {
            // Still held at the gate: it goes through without running the body and ends.
            mSkipBody = true;
            mGateOpen = true;
            mSignal.notify_all();
        } else if (!mEnded) {
            // Its body still runs on this object; a second one beside it, or the first going on
            // alone after the object is gone, would both be wrong.
            return IxoDebug_assert(false, "Create( ): the earlier thread still runs");
        }
    }
    mThread.join();
    // The new thread starts as the first did: held at the gate until Start. The running flag
    // stays as it is: a stopped object's new thread ends as soon as it is let through.
    mGateOpen = false;
    mSkipBody = false;
    mEnded    = false;
    mSuspended.store(true, std::memory_order_release);
    return true;
}

void IxoWIN32Thread::Start()
{
    if (!mSuspended.load(std::memory_order_acquire) || !mThread.joinable())
        return;
    OpenGate();
}

void IxoWIN32Thread::Stop()
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Changed under the lock: otherwise a SleepWhileRunning that had just tested the flag
        // could miss the notify and sleep its full time.
        mRunning.store(false, std::memory_order_release);
        mSignal.notify_all();
    }
    // A thread that never went through the gate must get through to see the flag and end.
    if (mSuspended.load(std::memory_order_acquire) && mThread.joinable())
        OpenGate();
}

void IxoWIN32Thread::OpenGate()
{
    std::lock_guard<std::mutex> guard(mLock);
    mGateOpen = true;
    mSuspended.store(false, std::memory_order_release);
    mSignal.notify_all();
}

void IxoWIN32Thread::Wait()
{
    if (!mThread.joinable())
        return;
    // A thread joining itself would be waiting for its own end.
    if (!IxoDebug_assert(mThread.get_id() != std::this_thread::get_id(),
                         "Wait( ): not from the thread itself"))
        return;
    mThread.join();
}

bool IxoWIN32Thread::WaitFor(uint32_t milliseconds)
{
    if (!mThread.joinable())
        return true;
    std::unique_lock<std::mutex> guard(mLock);
    // mEnded stays set once the body has returned, so a late call answers at once; 0 milliseconds
    // merely polls.
    return mSignal.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return mEnded; });
}

void IxoWIN32Thread::ReleaseToThread()
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        // The lock settles the race with ThreadEntry: either mEnded is still false and the thread
        // will find mDeleteOnEnd set, or the body has returned and the thread is joined below.
        if (!mEnded && mThread.joinable()) {
            mDeleteOnEnd = true;
            // Detaching leaves mThread unjoinable, so the destructor, later run on that very
            // thread, returns at once instead of trying to join itself.
            mThread.detach();
            return;
        }
    }
    Wait();
    delete this;
}

bool IxoWIN32Thread::SleepWhileRunning(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> guard(mLock);
    // The same signal announces the gate and the end of the body, so only a cleared running flag
    // cuts the sleep short.
    mSignal.wait_for(guard, std::chrono::milliseconds(milliseconds),
                     [this] { return !mRunning.load(std::memory_order_acquire); });
    return mRunning.load(std::memory_order_acquire);
}

int IxoWIN32Thread::ThreadEntry(IxoWIN32Thread* thread)
{
    if (thread != nullptr) {
        bool skip;
        {
            std::unique_lock<std::mutex> guard(thread->mLock);
            thread->mSignal.wait(guard, [thread] { return thread->mGateOpen; });
            skip = thread->mSkipBody;
        }
        if (!skip)
            thread->Run();
        bool deleteObject;
        {
            std::lock_guard<std::mutex> guard(thread->mLock);
            thread->mEnded = true;
            deleteObject   = thread->mDeleteOnEnd;
            thread->mSignal.notify_all();
        }
        if (deleteObject)
            delete thread; // nobody waits for it any more; see ReleaseToThread
    }
    // The object may be gone by now; the counter is static and not part of it.
    cLiveCount.fetch_sub(1, std::memory_order_acq_rel);
    return 0;
}
