// IxoFileData: reads one resource file through the platform, one step per status request.
#include "engine/resource/IxoFileData.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoOS.h"

// Reads a file into a buffer as a state machine with a status for the caller and an internal step.
// startRead only arms it; each later status() call runs an update, in which readStep opens the
// file, waits for it, sizes the buffer, starts the read or takes the next piece. The caller
// therefore has to keep asking for the status until it is done or failed. Once the file is open,
// either outcome closes and releases it.
IxoFileData::IxoFileData(IxoString* path, bool packed) : IxoStateMachine(2, 0), mPacked(packed)
{
    IxoRef::assign(path, &mPath);
    changeState(kStatusSlot, kIdle);
}

void IxoFileData::startRead(int32_t length)
{
    mBuffer.requestBuffer(0);
    changeState(kStatusSlot, kIdle);
    changeState(kStepSlot, kStepIdle);
    // Zero or less asks for the whole file; kStepBegin then puts the real length here.
    mRequestedLength = length;
    mBytesRead       = 0;
    changeState(kStatusSlot, kReading);
    changeState(kStepSlot, kStepOpen);
}

int32_t IxoFileData::status()
{
    update(0.0f);
    return currentState(kStatusSlot);
}

void IxoFileData::onUpdateState(int32_t slot, IxoStateRecord* record, float /*dt*/)
{
    if (slot == kStepSlot)
        readStep(record->current);
}

void IxoFileData::closeFile()
{
    IxoOS* os = IxoOS::cInstance;
    if (os == nullptr)
        return;
    os->IxoOSApp_fileClose(&mHandle);
    os->IxoOSApp_fileRelease(&mHandle);
}

// Status failed, the file closed and released, the buffer emptied; the reader goes idle.
void IxoFileData::fail()
{
    // Meant for failures after a successful open; a failed open has nothing to close and sets the
    // states itself.
    changeState(kStatusSlot, kFailed);
    closeFile();
    mBuffer.requestBuffer(0);
    mBytesRead = 0;
    setNextState(kStepSlot, kStepIdle);
}

void IxoFileData::readStep(int32_t step)
{
    IxoOS* os = IxoOS::cInstance;
    if (step < kStepOpen || step > kStepRead)
        return;
    if (!IxoDebug_assert(os != nullptr, "readStep( ): IxoOS::cInstance != 0")) {
        changeState(kStatusSlot, kFailed);
        setNextState(kStepSlot, kStepIdle);
        return;
    }
    switch (step) {
    case kStepOpen: {
        // Any other answer leaves the step unchanged, so the next status request tries again.
        const int32_t result = os->IxoOSApp_fileOpen(&mHandle, path());
        if (result == kIxoOSFileOk) {
            setNextState(kStepSlot, kStepWait);
        } else if (result == kIxoOSFileFailed) {
            // Nothing is open; idle, so a later status does not open again.
            changeState(kStatusSlot, kFailed);
            setNextState(kStepSlot, kStepIdle);
        }
        break;
    }
    case kStepWait: {
        const int32_t result = os->IxoOSApp_fileStatus(&mHandle);
        if (result == kIxoOSFileOk)
            setNextState(kStepSlot, kStepBegin);
        else if (result == kIxoOSFileFailed)
            fail();
        break;
    }
    case kStepBegin: {
        if (mRequestedLength <= 0) {
            int32_t length = -1;
            // An empty file is no failure: length 0 leads to a read of 0 bytes, which kStepRead
            // accepts and finishes as done.
            if (os->IxoOSApp_fileLength(&mHandle, &length) != kIxoOSFileOk || length < 0) {
                fail();
                break;
            }
            mRequestedLength = length;
        }
        mBuffer.resize(mRequestedLength);
        // The platform is told it has mRequestedLength bytes of room, so a buffer of another size
        // must not reach it.
        if (mBuffer.size() != mRequestedLength) {
            fail();
            break;
        }
        if (os->IxoOSApp_fileBeginRead(&mHandle, mBuffer.data(), mRequestedLength) != kIxoOSFileOk) {
            fail();
            break;
        }
        mBytesRead = 0;
        setNextState(kStepSlot, kStepRead);
        break;
    }
    case kStepRead: {
        // Pieces are appended: of 1000 bytes with 600 read, 400 remain and go in at 600.
        const int32_t remaining = mRequestedLength - mBytesRead;
        int32_t       got       = 0;
        const int32_t result = os->IxoOSApp_fileRead(&mHandle, mBuffer.data() + mBytesRead, remaining, &got);
        // A read that brings nothing while bytes are missing would never end; more than was
        // asked for means the platform overran the block.
        if (result != kIxoOSFileOk || got < 0 || got > remaining || (got == 0 && remaining > 0)) {
            fail();
            break;
        }
        mBytesRead += got;
        if (mBytesRead < mRequestedLength)
            break;
        changeState(kStatusSlot, kDone);
        closeFile();
        // Waits for the last piece, since invert works on the whole buffer. It runs in the same
        // update that sets the status, so a caller who gets kDone from status() finds the bytes
        // ready.
        if (mPacked)
            mBuffer.invert();
        setNextState(kStepSlot, kStepIdle);
        break;
    }
    default:
        break;
    }
}
