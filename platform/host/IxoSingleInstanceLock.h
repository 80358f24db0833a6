// IxoSingleInstanceLock: the lock that lets only one copy of the game run at a time.
#pragma once

#include <sys/types.h>

#include <string>

// A name in the abstract socket namespace: no file is made, and the system frees the name when
// the process holding it ends, however it ends. The namespace is the machine's, so the game's
// name carries the user's id: one copy per player, and another user's copy stops nobody.
class IxoSingleInstanceLock {
public:
    enum Result { kAcquired, kHeldElsewhere, kFailed };

    static constexpr const char* kGameLockName = "PlomirVekt.EXE";

    // The game's lock name for a user: kGameLockName, a dot and the decimal user id.
    static std::string nameForUser(uid_t uid);

    explicit IxoSingleInstanceLock(std::string name);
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
