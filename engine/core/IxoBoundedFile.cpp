// IxoBoundedFile: non-blocking, size-bounded opens and reads of regular files.
#include "engine/core/IxoBoundedFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Status = IxoBoundedFile::Status;

// What a stat says about the file against the limit.
Status judge(const struct stat& info, uint64_t maxBytes)
{
    if (S_ISDIR(info.st_mode))
        return Status::kDirectory;
    if (!S_ISREG(info.st_mode))
        return Status::kNotRegular;
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > maxBytes)
        return Status::kTooLarge;
    return Status::kOk;
}

IxoBoundedFile::Opened failed(int error)
{
    IxoBoundedFile::Opened opened;
    opened.status = error == ENOENT || error == ENOTDIR ? Status::kMissing : Status::kFailed;
    opened.error  = error;
    return opened;
}

} // namespace

IxoBoundedFile::Opened IxoBoundedFile::open(const char* path, uint64_t maxBytes)
{
    if (path == nullptr || *path == '\0')
        return failed(ENOENT);
    // A look before the open, so a device is never opened at all (some act on an open).
    struct stat info {};
    if (::stat(path, &info) != 0)
        return failed(errno);
    Opened opened;
    opened.status = judge(info, maxBytes);
    if (opened.status != Status::kOk)
        return opened;
    // Non-blocking: a pipe put in its place meanwhile opens at once and is refused below.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    if (::fstat(fd, &info) != 0) {
        opened = failed(errno);
        ::close(fd);
        return opened;
    }
    opened.status = judge(info, maxBytes);
    if (opened.status != Status::kOk) {
        ::close(fd);
        return opened;
    }
    opened.fd   = fd;
    opened.size = static_cast<uint64_t>(info.st_size);
    return opened;
}

IxoBoundedFile::Opened IxoBoundedFile::read(const char* path, uint64_t maxBytes, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    Opened opened = open(path, maxBytes);
    if (opened.status != Status::kOk)
        return opened;
    // One byte more than the size, to see a file that grew while it was read.
    bytes.resize(static_cast<size_t>(opened.size) + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(opened.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            opened.status = Status::kFailed;
            opened.error  = errno;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(opened.fd);
    opened.fd = -1;
    if (opened.status == Status::kOk && got != opened.size)
        opened.status = Status::kChanged;
    if (opened.status != Status::kOk)
        bytes.clear();
    else
        bytes.resize(got);
    return opened;
}

std::string IxoBoundedFile::reason(const std::string& path, const Opened& opened, uint64_t maxBytes)
{
    switch (opened.status) {
    case Status::kOk:
        return std::string();
    case Status::kDirectory:
        return path + " is a directory";
    case Status::kNotRegular:
        return path + " is not a regular file";
    case Status::kTooLarge:
        return path + " is larger than " + std::to_string(maxBytes) + " bytes";
    case Status::kChanged:
        return path + " changed while it was read";
    case Status::kMissing:
    case Status::kFailed:
        break;
    }
    return path + ": " + std::strerror(opened.error != 0 ? opened.error : EIO);
}
