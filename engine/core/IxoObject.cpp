// IxoObject: the common base of engine objects, with serial number and reference count.
#include "engine/core/IxoObject.h"

#include "engine/core/IxoDebug.h"

#include <atomic>

namespace {

// Objects are made on the audio and service threads too, so the serial counter is atomic.
constinit std::atomic<int32_t> gLastIDNum{0};

} // namespace

IxoObject::IxoObject(int32_t /*unused*/) : mIDNum(gLastIDNum.fetch_add(1, std::memory_order_relaxed) + 1) {}

IxoObject::~IxoObject() = default;

bool IxoObject::handleMessage(IxoMessage* /*message*/, int32_t /*param*/) { return false; }

bool IxoObject::command(int32_t /*id*/) { return false; }

int32_t IxoObject::queryValue(int32_t /*value*/) { return 0; }

void IxoObject::IxoObject_debugPrint()
{
    // The trace text has no field for the lock.
    IxoDebug_print("IxoObject::IxoObject_debugPrint:  mIDString = %s  mIDNum = %i  mRefCount = %i  mLock = \n",
                   mIDString != nullptr ? mIDString : "(null)", mIDNum, mRefCount);
}

int32_t* IxoObject::fillResult(int32_t* result)
{
    if (result != nullptr)
        *result = 0;
    return result;
}

void IxoObject::hook6(int32_t /*value*/) {}

void IxoObject::hook7(int32_t /*value*/) {}

void IxoObject::retain() { ++mRefCount; }

void IxoObject::release() { --mRefCount; }

IxoObject* IxoObject::dropInitialRef()
{
    if (mRefCount >= 1)
        --mRefCount;
    return this;
}

int32_t IxoObject::lastIDNum() { return gLastIDNum.load(std::memory_order_relaxed); }
