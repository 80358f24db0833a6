// IxoWIN32Prefs: the three profile operations of IxoOS, on the profile store under "Profiles".
#pragma once

#include <cstdint>
#include <string>

class IxoWIN32RegistryFiles;

// A copy in which each character that, taken as a signed byte, lies in 58..64 or 91..96 becomes
// 'a' + (its index mod 26). Applying it twice gives the same text as once.
std::string SanitizeProfileName(const std::string& name);

// Exactly 32 characters of [0-9A-Za-z]: what every sanitised storage key and folder name is, and
// the only text accepted as a folder name under "Profiles".
bool IsProfileName(const std::string& name);

// The platform application's prefs operations forward to these. The size argument is not used:
// a stored block is always kIxoOSPrefsBlockSize bytes.
//
// Files: Profiles/<S(folder)>/UID holds S(key) of the last save (32 characters, no terminator or
// line end), Profiles/<S(key)>/UPREFS the block. A save with an empty key removes the folder's
// files and the folder instead.
class IxoWIN32Prefs {
public:
    // Reads the folder's stored identifier into keyOut (32 characters and a zero), then the block
    // stored under it. An identifier that is not a profile name counts as none.
    static bool PrefsLoadWithUid(const char* folder, char* keyOut, void* block, int32_t size);
    static bool PrefsLoad(const char* key, void* block, int32_t size);
    static void PrefsSave(const char* folder, const char* key, const void* block, int32_t size);

    // The same on other file operations (tests).
    static bool PrefsLoadWithUid(IxoWIN32RegistryFiles& files, const char* folder, char* keyOut, void* block);
    static bool PrefsLoad(IxoWIN32RegistryFiles& files, const char* key, void* block);
    static void PrefsSave(IxoWIN32RegistryFiles& files, const char* folder, const char* key,
                          const void* block);
};
