// IxoWIN32Registry: the profile store, a registry-like tree of folders (keys) and files (values).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file operations the store is built on, so tests can fail any step of a write. Each answers
// 0 or the errno of its failure.
class IxoWIN32RegistryFiles {
public:
    virtual ~IxoWIN32RegistryFiles() = default;

    virtual int makeDirectory(const std::string& path)   = 0;
    virtual int removeFile(const std::string& path)      = 0;
    virtual int removeDirectory(const std::string& path) = 0;
    // The whole content of a regular file of at most limit bytes (EFBIG when longer, EISDIR when
    // it is not a regular file); never waits on a pipe or reads a device.
    virtual int readFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) = 0;
    // The steps of a write: a new, empty file, its bytes (written tells how many went out even on
    // failure), flushed to the disk, closed, and renamed over the old one.
    virtual int createFile(const std::string& path, int& handle)                      = 0;
    virtual int writeFile(int handle, const void* data, size_t size, size_t& written) = 0;
    virtual int syncFile(int handle)                                                  = 0;
    virtual int closeFile(int handle)                                                 = 0;
    virtual int renameFile(const std::string& from, const std::string& to)            = 0;
    virtual int syncDirectory(const std::string& path)                                = 0;

    // The real files, through POSIX.
    static IxoWIN32RegistryFiles& System();
};

// The root folder "Profiles" of the working directory; a key is a folder in it and a value a
// file in that folder. A new store is made for every profile operation, and the constructor
// makes the root when it is missing. A value that cannot be written is named on the debugger
// output (standard error) once, with its path and the reason; failures to remove folders write
// their texts there too. A folder that exists already is no failure and prints nothing.
//
// A value is written to "<name>.tmp" beside it, flushed to the disk and renamed over the old
// file, so a failure or a crash at any step leaves either the old file or the new one.
class IxoWIN32Registry {
public:
    static constexpr const char* kRoot       = "Profiles/";
    static constexpr const char* kRootFolder = "Profiles";
    // Text values are small; a longer file is not a text value of ours.
    static constexpr size_t kMaxTextBytes = 4096;

    explicit IxoWIN32Registry(IxoWIN32RegistryFiles& files = IxoWIN32RegistryFiles::System());

    // Makes the key's folder; 0 when it is there (made now or before), else the errno.
    int CreateKey(const std::string& parent, const std::string& name);
    // Deletes the key's "UID" and "UPREFS" files and then its folder.
    void DeleteRegKey(const std::string& parent, const std::string& name);
    // The file's bytes up to the first zero.
    bool ReadRegText(const std::string& key, const std::string& name, std::string& text);
    // Empty when the file cannot be read.
    std::string GetRegText(const std::string& key, const std::string& name);
    // Fills the block as far as the file goes; a missing file, one longer than the block or one
    // that cannot be read answers false and leaves the block untouched.
    bool ReadRegBlob(const std::string& key, const std::string& name, void* block, size_t blockSize);
    bool WriteRegText(const std::string& key, const std::string& name, const std::string& text);
    bool WriteRegBlob(const std::string& key, const std::string& name, const void* block, size_t blockSize);

private:
    static std::string KeyPath(const std::string& parent, const std::string& name);
    std::string        ValuePath(const std::string& key, const std::string& name) const;
    bool WriteValue(const std::string& key, const std::string& name, const void* data, size_t size);

    std::string            mRoot = kRoot;
    IxoWIN32RegistryFiles& mFiles;
};
