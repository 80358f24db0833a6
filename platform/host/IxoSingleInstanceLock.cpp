// IxoSingleInstanceLock: the lock that lets only one copy of the game run at a time.
#include "platform/host/IxoSingleInstanceLock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

std::string IxoSingleInstanceLock::nameForUser(uid_t uid)
{
    return std::string(kGameLockName) + "." + std::to_string(static_cast<unsigned long long>(uid));
}

IxoSingleInstanceLock::IxoSingleInstanceLock(std::string name) : mName(std::move(name)) {}

IxoSingleInstanceLock::~IxoSingleInstanceLock()
{
    release();
}

IxoSingleInstanceLock::Result IxoSingleInstanceLock::acquire()
{
    if (held())
        return kAcquired;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The abstract namespace: a leading zero byte, then the name (not zero-terminated).
    if (mName.empty() || mName.size() + 1 > sizeof(address.sun_path))
        return kFailed;
    std::memcpy(address.sun_path + 1, mName.data(), mName.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + mName.size());

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kFailed;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int error = errno;
        close(fd);
        return error == EADDRINUSE ? kHeldElsewhere : kFailed;
    }
    mSocket = fd;
    return kAcquired;
}

void IxoSingleInstanceLock::release()
{
    if (mSocket >= 0) {
        close(mSocket);
        mSocket = -1;
    }
}
