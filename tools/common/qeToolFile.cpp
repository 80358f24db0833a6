// qeToolFile: bounded reads and checked writes on POSIX file descriptors.
#include "tools/common/qeToolFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string reason(const std::string& path, const char* what)
{
    return path + ": " + what;
}

} // namespace

bool qeToolFile::read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                      std::string& error)
{
    bytes.clear();
    // Non-blocking, so a named pipe is refused below instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = reason(path, std::strerror(errno));
        return false;
    }
    struct stat info {};
    // Each refusal below leaves ok false and falls through, so the descriptor is closed in one
    // place.
    bool        ok = false;
    // Asks the open descriptor, not the path, so the checks hold for the very file that is read.
    if (::fstat(fd, &info) != 0) {
        error = reason(path, std::strerror(errno));
    } else if (S_ISDIR(info.st_mode)) {
        error = path + " is a directory";
    } else if (!S_ISREG(info.st_mode)) {
        error = path + " is not a regular file";
    } else if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        // One byte more than the size, to see a file that grew while it was read.
        bytes.resize(static_cast<size_t>(info.st_size) + 1);
        size_t got = 0;
        ok         = true;
        while (got < bytes.size()) {
            // A read may return less than was asked for, so the loop goes on until the buffer is
            // full or the file ends.
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = reason(path, std::strerror(errno));
                ok    = false;
                break;
            }
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        // A 10-byte file gets an 11-byte buffer; filling the last byte means it grew. A file that
        // shrank is accepted at its shorter length.
        if (ok && got > static_cast<size_t>(info.st_size)) {
            error = path + " changed while it was read";
            ok    = false;
        }
        // Drops the spare byte, or everything after a failure.
        bytes.resize(ok ? got : 0);
    }
    ::close(fd);
    return ok;
}

bool qeToolFile::write(const std::string& path, const void* data, size_t size, std::string& error)
{
    // Truncation happens at opening, so the old contents are gone even if a later write fails.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Decides both the sync and the removal below: a device or pipe may not support syncing and
    // must not be unlinked.
    const bool  regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const auto* bytes   = static_cast<const uint8_t*>(data);
    size_t      done    = 0;
    int         failure = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in, and the loop ends instead of
            // spinning.
            failure = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // A regular file must be on the disk before the tool says it is done.
    if (failure == 0 && regular && ::fsync(fd) != 0)
        failure = errno;
    // Closes after a failure too, but keeps the first reason.
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0)
        return true;
    error = "cannot write " + path + ": " + std::strerror(failure);
    if (regular)
        ::unlink(path.c_str());
    return false;
}

bool qeToolFile::flushStandardOutput(std::string& error)
{
    // A flush can succeed after an earlier write failed; the stream's error flag still remembers
    // that one.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    error = std::string("cannot write the standard output: ") + std::strerror(errno);
    return false;
}
