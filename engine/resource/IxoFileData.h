// IxoFileData: reads one resource file through the platform, one step per status request.
#pragma once

#include "engine/core/IxoBuffer.h"
#include "engine/core/IxoOSRecords.h"
#include "engine/core/IxoStateMachine.h"
#include "engine/core/IxoString.h"

#include <cstdint>

// Slot 0 is the status, slot 1 the reading step. The reader advances only when asked for its
// status. A failed read leaves an empty buffer, so nothing half-read is ever taken for content;
// a packed file (".gvr") has every byte inverted back once it has been read whole.
class IxoFileData : public IxoStateMachine {
public:
    static constexpr int32_t kStatusSlot = 0;
    static constexpr int32_t kStepSlot   = 1;

    static constexpr int32_t kIdle    = 0;
    static constexpr int32_t kReading = 1;
    static constexpr int32_t kFailed  = 2;
    static constexpr int32_t kDone    = 3;

    static constexpr int32_t kStepIdle  = 8;
    static constexpr int32_t kStepOpen  = 9;
    static constexpr int32_t kStepWait  = 10;
    static constexpr int32_t kStepBegin = 11;
    static constexpr int32_t kStepRead  = 12;

    static constexpr int32_t kWholeFile = -1;

    // The path stays the caller's.
    IxoFileData(IxoString* path, bool packed);

    void onUpdateState(int32_t slot, IxoStateRecord* record, float dt) override;

    // Starts reading length bytes (kWholeFile for all of it) from the beginning.
    void startRead(int32_t length);
    // One reading step, then the status.
    int32_t status();

    const IxoBuffer& buffer() const { return mBuffer; }
    IxoBuffer&       buffer() { return mBuffer; }
    const char*      path() const { return mPath != nullptr ? mPath->getText() : ""; }
    bool             packed() const { return mPacked; }
    int32_t          requestedLength() const { return mRequestedLength; }
    int32_t          bytesRead() const { return mBytesRead; }

private:
    void readStep(int32_t step);
    void fail();
    void closeFile();

    IxoBuffer       mBuffer;
    IxoString*      mPath = nullptr;
    IxoOSFileHandle mHandle;
    bool            mPacked;
    int32_t         mRequestedLength = kWholeFile;
    int32_t         mBytesRead       = 0;
};
