// IxoModuleEntry: the entry point of a module the program loads when it first needs it.
#include "platform/host/IxoModuleEntry.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

namespace {

// The path of a file of that name in the running program's folder.
std::string besideProgram(const char* fileName)
{
    std::error_code             error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return fileName;
    return (program.parent_path() / fileName).string();
}

} // namespace

IxoModuleEntry::IxoModuleEntry(std::string path, const char* fileName, const char* symbol, const char* what)
    : mPath(std::move(path)), mSymbol(symbol), mWhat(what)
{
    if (mPath.empty())
        mPath = besideProgram(fileName);
}

void* IxoModuleEntry::address()
{
    if (mTried)
        return mAddress;
    mTried = true;
    // Never closed: see the class comment.
    void* module = dlopen(mPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "%s: %s\n", mWhat, dlerror());
        return nullptr;
    }
    mAddress = dlsym(module, mSymbol);
    if (mAddress == nullptr)
        std::fprintf(stderr, "%s: %s has no %s\n", mWhat, mPath.c_str(), mSymbol);
    return mAddress;
}
