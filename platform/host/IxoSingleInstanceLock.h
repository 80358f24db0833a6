// IxoSingleInstanceLock: the lock that lets only one copy of the game run at a time.
#pragma once

#include <string>

// A name in the abstract socket namespace: no file is made, and the system frees the name when
// the process holding it ends, however it ends.
class IxoSingleInstanceLock {
public:
    enum Result { kAcquired, kHeldElsewhere, kFailed };

    static constexpr const char* kGameLockName = "PlomirVekt.EXE";

    explicit IxoSingleInstanceLock(std::string name = kGameLockName);
    ~IxoSingleInstanceLock();
    IxoSingleInstanceLock(const IxoSingleInstanceLock&)            = delete;
    IxoSingleInstanceLock& operator=(const IxoSingleInstanceLock&) = delete;

    // Takes the name; kHeldElsewhere when another holder has it (this process or another).
    Result acquire();
    // Gives the name back; nothing to do when it is not held.
    void release();
    bool held() const { return mSocket >= 0; }

private:
    std::string mName;
    int         mSocket = -1;
};
