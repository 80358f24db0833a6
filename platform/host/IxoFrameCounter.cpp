// IxoFrameCounter: the number of frames the window presented, kept where a benchmark can read it.
#include "platform/host/IxoFrameCounter.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

std::unique_ptr<IxoFrameCounter> IxoFrameCounter::fromEnvironment()
{
    const char* path = std::getenv(kVariable);
    if (path == nullptr || *path == 0)
        return nullptr;
    // A link or a device in its place is refused; the file holds nothing but the count.
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    void* shared = MAP_FAILED;
    if (ftruncate(fd, sizeof(uint64_t)) == 0)
        shared = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (shared == MAP_FAILED)
        return nullptr;
    return std::unique_ptr<IxoFrameCounter>(new IxoFrameCounter(static_cast<volatile uint64_t*>(shared)));
}

IxoFrameCounter::IxoFrameCounter(volatile uint64_t* shared) : mShared(shared)
{
    *mShared = 0;
}

IxoFrameCounter::~IxoFrameCounter()
{
    munmap(const_cast<uint64_t*>(mShared), sizeof(uint64_t));
}

void IxoFrameCounter::presented()
{
    *mShared = ++mCount;
}
