// IxoWIN32App: resource files, documents, the help and web pages.
#include "platform/IxoWIN32App.h"

#include "audio/IxoWIN32OggPlayer3.h"
#include "engine/core/IxoBoundedFile.h"
#include "engine/core/IxoDebug.h"
#include "engine/render/IxoBMPTexture.h"
#include "game/profile/ZorIZProfile.h"
#include "rules/match/qeRuleSet.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Opens documents and web addresses through the desktop's opener, and reads resource files for the
// engine. Documents and addresses each pass a check of their own before Open hands them to the
// host's spawner. A resource file starts with IxoOSApp_fileOpen, which picks the folder from the
// name and keeps the stream in the caller's handle; the status, length, read and close operations
// all find it there through fileOf. The stream's position is shared state, so the order of length
// and read calls matters.
constexpr const char* kOpener = "xdg-open";

// A null handle and a closed one both give null, so callers need a single test.
FILE* fileOf(const IxoOSFileHandle* handle)
{
    return handle != nullptr ? static_cast<FILE*>(handle->file) : nullptr;
}

bool hasControlCharacter(const char* text)
{
    // Bytes are compared as unsigned: a UTF-8 byte such as 0xC3 would be negative as a signed char
    // and count as below 0x20.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
        if (*c < 0x20 || *c == 0x7f)
            return true;
    return false;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Empty when the system cannot tell the folder; the document is then not opened.
std::string workingDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string();
}

} // namespace

const char* IxoWIN32App::IxoOSApp_platformName()
{
    // The service knows the game's platforms by this name.
    return "win";
}

const char* IxoWIN32App::ResourceFolder(const char* name)
{
    // The tests look in this order and the first match wins, so "QPF_a.ogg" goes to SFX. The two
    // extensions match anywhere in the name, the prefix only at its start.
    if (std::strstr(name, ".ogg") != nullptr)
        return "SFX";
    if (startsWith(name, "QPF_"))
        return "QPF";
    if (std::strstr(name, ".qvr") != nullptr)
        return "QVR";
    return "GFX";
}

uint64_t IxoWIN32App::ResourceLimit(const char* folder)
{
    if (std::strcmp(folder, "SFX") == 0)
        return IxoWIN32OggPlayer3::kMaxFileBytes;
    if (std::strcmp(folder, "QPF") == 0)
        return qeRuleSet::kMaxFileBytes;
    if (std::strcmp(folder, "QVR") == 0)
        return uint64_t(ZorIZProfile::kBuiltInRecordBytes);
    // Packed images and fonts.
    return IxoBMPTexture::kMaxFileBytes;
}

bool IxoWIN32App::IsSafeWebAddress(const char* text)
{
    if (text == nullptr || hasControlCharacter(text))
        return false;
    for (const char* scheme : {"https://", "http://"})
        if (startsWith(text, scheme))
            return text[std::strlen(scheme)] != 0 && text[std::strlen(scheme)] != '/';
    return false;
}

bool IxoWIN32App::IsSafeDocumentName(const char* name)
{
    if (name == nullptr || *name == 0 || *name == '/' || hasControlCharacter(name) ||
        std::strchr(name, '\\') != nullptr)
        return false;
    // Every part of the path is a real name: no "", "." or "..".
    const char* part = name;
    // "help/index.html" is checked as "help", then "index.html". "a//b" and "a/" fail on their
    // empty part.
    for (;;) {
        const char*  end    = std::strchr(part, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - part) : std::strlen(part);
        if (length == 0 || (length == 1 && part[0] == '.') ||
            (length == 2 && part[0] == '.' && part[1] == '.'))
            return false;
        if (end == nullptr)
            return true;
        part = end + 1;
    }
}

void IxoWIN32App::Open(const std::string& target)
{
    // Without a spawner the request is silently dropped.
    if (mHost.spawner != nullptr)
        mHost.spawner->spawn({kOpener, target});
}

void IxoWIN32App::IxoOSApp_openDocument(const char* fileName)
{
    if (!IsSafeDocumentName(fileName))
        return;
    const std::string folder = workingDirectory();
    if (!folder.empty())
        Open(folder + "/" + fileName);
}

void IxoWIN32App::IxoOSApp_shellOpen(const char* target)
{
    // The address may come from the service's answer: only a web address goes out, as one
    // argument; anything else is dropped without a word.
    if (IsSafeWebAddress(target))
        Open(target);
}

void IxoWIN32App::IxoOSApp_openHelp()
{
    IxoOSApp_openDocument(kHelpPage);
}

int32_t IxoWIN32App::IxoOSApp_fileOpen(IxoOSFileHandle* handle, const char* name)
{
    if (handle == nullptr)
        return kIxoOSFileFailed;
    IxoOSApp_fileClose(handle);
    // Names are bare file names: nothing that could reach outside the folder.
    if (name == nullptr || *name == 0 || std::strchr(name, '/') != nullptr ||
        std::strchr(name, '\\') != nullptr || std::strstr(name, "..") != nullptr)
        return kIxoOSFileFailed;
    char      path[kMaxPath + 1];
    const int length = std::snprintf(path, sizeof(path), "rsrc/%s/%s", ResourceFolder(name), name);
    if (length < 0 || length > kMaxPath)
        return kIxoOSFileFailed;
    // Never waits on a pipe, never reads a device, never takes more than the kind of file can be.
    const char*                  folder = ResourceFolder(name);
    const IxoBoundedFile::Opened opened = IxoBoundedFile::open(path, ResourceLimit(folder));
    if (opened.status != IxoBoundedFile::Status::kOk) {
        if (opened.status != IxoBoundedFile::Status::kMissing)
            IxoDebug_print("fileOpen: %s\n",
                           IxoBoundedFile::reason(path, opened, ResourceLimit(folder)).c_str());
        return kIxoOSFileFailed;
    }
    FILE* file = fdopen(opened.fd, "rb");
    if (file == nullptr) {
        close(opened.fd);
        return kIxoOSFileFailed;
    }
    handle->file = file;
    return kIxoOSFileOk;
}

int32_t IxoWIN32App::IxoOSApp_fileStatus(IxoOSFileHandle* handle)
{
    return fileOf(handle) != nullptr ? kIxoOSFileOk : kIxoOSFileFailed;
}

int32_t IxoWIN32App::IxoOSApp_fileClose(IxoOSFileHandle* handle)
{
    if (FILE* file = fileOf(handle)) {
        std::fclose(file);
        // Cleared so that a second close finds nothing to do.
        handle->file = nullptr;
    }
    return kIxoOSFileOk;
}

// Leaves the stream open; IxoOSApp_fileClose is what ends it.
int32_t IxoWIN32App::IxoOSApp_fileRelease(IxoOSFileHandle* /*handle*/)
{
    return kIxoOSFileOk;
}

int32_t IxoWIN32App::IxoOSApp_fileNoOp(int32_t /*value*/)
{
    return kIxoOSFileOk;
}

int32_t IxoWIN32App::IxoOSApp_fileLength(IxoOSFileHandle* handle, int32_t* length)
{
    FILE* file = fileOf(handle);
    if (file == nullptr || length == nullptr)
        return kIxoOSFileFailed;
    // The size from the system rather than a byte-by-byte count: the same number, at once.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || info.st_size < 0 || info.st_size > INT32_MAX)
        return kIxoOSFileFailed;
    *length = static_cast<int32_t>(info.st_size);
    // A call in the middle of reading starts the file over from its first byte.
    std::rewind(file);
    return kIxoOSFileOk;
}

int32_t IxoWIN32App::IxoOSApp_fileBeginRead(IxoOSFileHandle* /*handle*/, void* /*buffer*/, int32_t /*length*/)
{
    return kIxoOSFileOk;
}

int32_t IxoWIN32App::IxoOSApp_fileRead(IxoOSFileHandle* handle, void* buffer, int32_t count, int32_t* got)
{
    FILE* file = fileOf(handle);
    // Set before the checks, so a refused read reports 0 bytes.
    if (got != nullptr)
        *got = 0;
    if (file == nullptr || count < 0 || (buffer == nullptr && count > 0))
        return kIxoOSFileFailed;
    const size_t read = count > 0 ? std::fread(buffer, 1, static_cast<size_t>(count), file) : 0;
    if (got != nullptr)
        *got = static_cast<int32_t>(read);
    // A short read counts as failed although its bytes are delivered: asking for 100 with 40 left
    // gives 40 in got and kIxoOSFileFailed. A count of 0 succeeds, even with a null buffer.
    return read == static_cast<size_t>(count) ? kIxoOSFileOk : kIxoOSFileFailed;
}
