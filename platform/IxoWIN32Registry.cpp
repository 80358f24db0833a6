// IxoWIN32Registry: the profile store, a registry-like tree of folders (keys) and files (values).
#include "platform/IxoWIN32Registry.h"

#include "engine/core/IxoBoundedFile.h"
#include "engine/core/IxoDebug.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps small named values as files under one root folder and replaces each through a temporary
// file, so a reader finds the old content or the new. Both public write methods end in WriteValue,
// which makes the folder, then writes, syncs, closes and renames in that order; the read methods
// fetch a whole file through the same file operations object. That object reports 0 or an errno
// value, which the store turns into its own answer and, for some failures, a line of debug output.
// The store holds only a reference to the object, so the object must outlive it.
constexpr const char* kTempSuffix = ".tmp";

// errno means something only after a failed call, so it is read just when the result is not 0,
// before another call can change it.
int errorOf(int result)
{
    return result == 0 ? 0 : errno;
}

class PosixFiles final : public IxoWIN32RegistryFiles {
public:
    // Mode 0700 keeps the folder to its owner, as 0600 in createFile does for the files.
    int makeDirectory(const std::string& path) override { return errorOf(mkdir(path.c_str(), 0700)); }
    int removeFile(const std::string& path) override { return errorOf(unlink(path.c_str())); }
    int removeDirectory(const std::string& path) override { return errorOf(rmdir(path.c_str())); }

    int readFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) override
    {
        const IxoBoundedFile::Opened opened = IxoBoundedFile::read(path.c_str(), limit, bytes);
        // The two statuses that leave the switch carry the system's own errno, which has to pass
        // through: ReadRegBlob stays quiet on ENOENT and logs other errors.
        switch (opened.status) {
        case IxoBoundedFile::Status::kOk:
            return 0;
        case IxoBoundedFile::Status::kDirectory:
        case IxoBoundedFile::Status::kNotRegular:
            return EISDIR;
        case IxoBoundedFile::Status::kTooLarge:
            return EFBIG;
        case IxoBoundedFile::Status::kChanged:
            return EIO;
        case IxoBoundedFile::Status::kMissing:
        case IxoBoundedFile::Status::kFailed:
            break;
        }
        // A failure that brings no errno must not come out as 0, which callers take for success.
        return opened.error != 0 ? opened.error : EIO;
    }

    int createFile(const std::string& path, int& handle) override
    {
        // O_TRUNC empties a temporary file left by an interrupted write, so no old bytes can trail
        // a shorter new value.
        handle = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        return handle < 0 ? errno : 0;
    }

    int writeFile(int handle, const void* data, size_t size, size_t& written) override
    {
        written              = 0;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // One write may take fewer bytes than asked: if 60 of 100 go out, the next round sends 40
        // from offset 60.
        while (written < size) {
            const ssize_t n = write(handle, bytes + written, size - written);
            // A signal arrived before any byte was taken, so the same range is tried again.
            if (n < 0 && errno == EINTR)
                continue;
            // A count of 0 sets no errno and would keep the loop turning, so it ends as EIO.
            if (n <= 0)
                return n < 0 ? errno : EIO;
            written += static_cast<size_t>(n);
        }
        return 0;
    }

    int syncFile(int handle) override { return errorOf(fsync(handle)); }
    int closeFile(int handle) override { return errorOf(close(handle)); }

    int renameFile(const std::string& from, const std::string& to) override
    {
        return errorOf(rename(from.c_str(), to.c_str()));
    }

    int syncDirectory(const std::string& path) override
    {
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        // The error is kept before the close, which may change errno.
        const int error = errorOf(fsync(fd));
        close(fd);
        return error;
    }
};

} // namespace

IxoWIN32RegistryFiles& IxoWIN32RegistryFiles::System()
{
    static PosixFiles files;
    return files;
}

IxoWIN32Registry::IxoWIN32Registry(IxoWIN32RegistryFiles& files) : mFiles(files)
{
    // The result is dropped because EEXIST is the usual case; a root that is really missing makes
    // the later CreateKey fail.
    mFiles.makeDirectory(kRootFolder);
}

std::string IxoWIN32Registry::KeyPath(const std::string& parent, const std::string& name)
{
    // No root is added here, unlike in ValuePath. The parent "Profiles/" with the name "ab" gives
    // "Profiles//ab", which POSIX resolves like "Profiles/ab".
    return parent.empty() ? name : parent + "/" + name;
}

std::string IxoWIN32Registry::ValuePath(const std::string& key, const std::string& name) const
{
    return mRoot + key + "/" + name;
}

int IxoWIN32Registry::CreateKey(const std::string& parent, const std::string& name)
{
    // A folder that is there already is what was asked for. Nothing is printed here: a folder
    // that cannot be made shows in the write that needs it, which names the path and the reason.
    const int error = mFiles.makeDirectory(KeyPath(parent, name));
    return error == EEXIST ? 0 : error;
}

void IxoWIN32Registry::DeleteRegKey(const std::string& parent, const std::string& name)
{
    // rmdir takes only an empty folder, so the files go first. A failed step does not stop the
    // later ones, and a file of any other name keeps the folder in place.
    const std::string folder = KeyPath(parent, name);
    if (mFiles.removeFile(folder + "/UID") != 0)
        IxoDebug_output("DeleteRegKey - Error deleting UID file\n");
    if (mFiles.removeFile(folder + "/UPREFS") != 0)
        IxoDebug_output("DeleteRegKey - Error deleting UPREFS file\n");
    // What an interrupted write may have left would keep the folder from going.
    mFiles.removeFile(folder + "/UID" + kTempSuffix);
    mFiles.removeFile(folder + "/UPREFS" + kTempSuffix);
    if (mFiles.removeDirectory(folder) != 0)
        IxoDebug_output("DeleteRegKey - Error deleting directory\n");
}

bool IxoWIN32Registry::ReadRegText(const std::string& key, const std::string& name, std::string& text)
{
    std::vector<uint8_t> bytes;
    if (mFiles.readFile(ValuePath(key, name), kMaxTextBytes, bytes) != 0)
        return false;
    // The text ends at the first zero byte, so the bytes a, b, 0, c give "ab"; without a zero the
    // whole file counts.
    const void*  zero   = std::memchr(bytes.data(), 0, bytes.size());
    const size_t length = zero != nullptr ? static_cast<const uint8_t*>(zero) - bytes.data() : bytes.size();
    text.assign(reinterpret_cast<const char*>(bytes.data()), length);
    return true;
}

std::string IxoWIN32Registry::GetRegText(const std::string& key, const std::string& name)
{
    std::string text;
    if (!ReadRegText(key, name, text))
        return std::string();
    return text;
}

bool IxoWIN32Registry::ReadRegBlob(const std::string& key, const std::string& name, void* block,
                                   size_t blockSize)
{
    std::vector<uint8_t> bytes;
    // The block size is also the read limit, so the copy below cannot run past the block.
    const int            error = mFiles.readFile(ValuePath(key, name), blockSize, bytes);
    if (error == ENOENT)
        return false;
    if (error != 0) {
        IxoDebug_output("ReadRegBlob - %s file unreadable or longer than a block\n", name.c_str());
        return false;
    }
    // A short file fills the block as far as it goes; the rest keeps what it held, so the
    // settings and bests at the block's head survive a cut file instead of being replaced by
    // the defaults at the next save.
    if (bytes.size() < blockSize)
        IxoDebug_output("ReadRegBlob - %s file is short, read as far as it goes\n", name.c_str());
    if (!bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    return true;
}

bool IxoWIN32Registry::WriteRegText(const std::string& key, const std::string& name, const std::string& text)
{
    return WriteValue(key, name, text.data(), text.size());
}

bool IxoWIN32Registry::WriteRegBlob(const std::string& key, const std::string& name, const void* block,
                                    size_t blockSize)
{
    return WriteValue(key, name, block, blockSize);
}

bool IxoWIN32Registry::WriteValue(const std::string& key, const std::string& name, const void* data,
                                  size_t size)
{
    const std::string path  = ValuePath(key, name);
    const std::string temp  = path + kTempSuffix;
    int               error = CreateKey(mRoot, key);
    if (error == 0) {
        int handle = -1;
        error      = mFiles.createFile(temp, handle);
        if (error == 0) {
            size_t written = 0;
            error          = mFiles.writeFile(handle, data, size, written);
            if (error == 0 && written != size)
                error = EIO;
            if (error == 0)
                error = mFiles.syncFile(handle);
            // The handle is closed whether or not the write went well; a close error counts only
            // when no earlier step failed, so the first cause is the one reported.
            const int closed = mFiles.closeFile(handle);
            if (error == 0)
                error = closed;
            // Renaming only after the sync and the close keeps the final name from pointing at
            // data that has not reached the disk.
            if (error == 0)
                error = mFiles.renameFile(temp, path);
            // This also covers a failed rename, which leaves the temporary file behind.
            if (error != 0)
                mFiles.removeFile(temp);
        }
    }
    if (error != 0) {
        // The one line a failed save gives: which file, and why.
        IxoDebug_output("WriteRegValue - cannot write %s: %s\n", path.c_str(), std::strerror(error));
        return false;
    }
    // The rename itself reaches the disk with the folder.
    mFiles.syncDirectory(mRoot + key);
    return true;
}
