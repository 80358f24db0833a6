// IxoModuleEntry: the entry point of a module the program loads when it first needs it.
#pragma once

#include <string>

// A module is a shared library beside the program (the dialogs, the online link) that keeps
// what it brings out of a run that never uses it. It is opened at the first ask and stays
// loaded for the rest of the process: neither a toolkit nor a TLS library can be unloaded.
// When it cannot be opened or lacks its entry point, one line on standard error says so
// (starting with the given name of what it is for) and every ask answers null.
class IxoModuleEntry {
public:
    // The module at the path, or with an empty path the file of that name beside the program.
    IxoModuleEntry(std::string path, const char* fileName, const char* symbol, const char* what);

    // The entry point's address; the first ask opens the module.
    void* address();

private:
    std::string mPath;
    const char* mSymbol;
    const char* mWhat;
    bool        mTried   = false;
    void*       mAddress = nullptr;
};
