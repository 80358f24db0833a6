// qeToolFile: bounded reads and checked, all-or-nothing writes on POSIX file descriptors.
#include "tools/common/qeToolFile.h"

#include "engine/core/IxoBoundedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes the bytes to the descriptor, flushes a regular file to the disk and closes it; 0 or the
// errno of the first failure.
int writeAndClose(int fd, const void* data, size_t size, bool regular)
{
    const auto* bytes   = static_cast<const uint8_t*>(data);
    size_t      done    = 0;
    int         failure = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failure = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (failure == 0 && regular && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    return failure;
}

// One output under way: its temporary file, or none when it went straight to a device.
struct Staged {
    std::string path;
    std::string temporary;
};

std::string cannotWrite(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}

// Writes one output: a device or pipe directly, a file to a temporary one beside it.
bool stage(const qeToolFile::Output& output, Staged& staged, std::string& error)
{
    staged.path = output.path;
    struct stat info {};
    if (::stat(output.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) {
            error = "cannot write " + output.path + ": it is a directory";
            return false;
        }
        // Non-blocking, so a pipe without a reader is refused instead of waited on.
        const int fd = ::open(output.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            error = "cannot create " + output.path + ": " + std::strerror(errno);
            return false;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        const int failure = writeAndClose(fd, output.data, output.size, false);
        if (failure != 0)
            error = cannotWrite(output.path, failure);
        return failure == 0;
    }
    std::string temporary = output.path + ".XXXXXX";
    const int   fd        = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create " + output.path + ": " + std::strerror(errno);
        return false;
    }
    // The permissions a newly created output has always had.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int failure = ::fchmod(fd, 0666 & ~mask) != 0 ? errno : 0;
    if (failure == 0)
        failure = writeAndClose(fd, output.data, output.size, true);
    else
        ::close(fd);
    if (failure != 0) {
        ::unlink(temporary.c_str());
        error = cannotWrite(output.path, failure);
        return false;
    }
    staged.temporary = temporary;
    return true;
}

} // namespace

bool qeToolFile::read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                      std::string& error)
{
    const IxoBoundedFile::Opened opened = IxoBoundedFile::read(path.c_str(), maxBytes, bytes);
    if (opened.status == IxoBoundedFile::Status::kOk)
        return true;
    error = IxoBoundedFile::reason(path, opened, maxBytes);
    return false;
}

bool qeToolFile::read(const std::string& path, size_t maxBytes, std::string& text, std::string& error)
{
    std::vector<uint8_t> bytes;
    const bool           ok = read(path, maxBytes, bytes, error);
    text.assign(bytes.begin(), bytes.end());
    return ok;
}

bool qeToolFile::write(const std::vector<Output>& outputs, std::string& error)
{
    std::vector<Staged> staged(outputs.size());
    bool                ok = true;
    for (size_t k = 0; ok && k < outputs.size(); ++k)
        ok = stage(outputs[k], staged[k], error);
    for (Staged& s : staged) {
        if (s.temporary.empty())
            continue;
        if (ok && ::rename(s.temporary.c_str(), s.path.c_str()) != 0) {
            error = cannotWrite(s.path, errno);
            ok    = false;
        }
        if (!ok)
            ::unlink(s.temporary.c_str());
    }
    return ok;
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

bool qeToolFile::flushStandardError(std::string& error)
{
    if (std::fflush(stderr) == 0 && !std::ferror(stderr))
        return true;
    error = std::string("cannot write the standard error: ") + std::strerror(errno);
    return false;
}
