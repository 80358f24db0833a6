// IxoWIN32Prefs: the three profile operations of IxoOS, on the profile store under "Profiles".
#include "platform/IxoWIN32Prefs.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoOSRecords.h"
#include "platform/IxoWIN32Registry.h"

#include <cstring>

namespace {

// Loads and saves one fixed-size block per profile, using two links in the store. A save puts the
// block under the key's folder and then the key's name into the UID value of the profile's folder;
// PrefsLoadWithUid follows that path back, while PrefsLoad starts from a known key. Names are
// sanitised and then checked before they become part of a path.
constexpr const char* kUidName   = "UID";
constexpr const char* kBlockName = "UPREFS";
constexpr size_t      kBlockSize = kIxoOSPrefsBlockSize;

bool isAsciiAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::string SanitizeProfileName(const std::string& name)
{
    std::string result = name;
    for (size_t i = 0; i < result.size(); ++i) {
        // Bytes of 128 and above turn negative here, so they stay unchanged and IsProfileName
        // refuses them later.
        const int value = static_cast<signed char>(result[i]);
        // An underscore (95) at index 28 becomes 'c', since 28 mod 26 is 2. A slash (47) or a dot
        // (46) lies outside both ranges and stays, so the check with IsProfileName is still needed
        // afterwards.
        if ((value >= 58 && value <= 64) || (value >= 91 && value <= 96))
            result[i] = static_cast<char>('a' + i % 26);
    }
    return result;
}

bool IsProfileName(const std::string& name)
{
    if (name.size() != static_cast<size_t>(kIxoOSKeyLength))
        return false;
    for (char c : name) {
        // No slash or dot gets through, so an accepted name is always a single folder level.
        if (!isAsciiAlphanumeric(c))
            return false;
    }
    return true;
}

bool IxoWIN32Prefs::PrefsLoadWithUid(const char* folder, char* keyOut, void* block, int32_t)
{
    return PrefsLoadWithUid(IxoWIN32RegistryFiles::System(), folder, keyOut, block);
}

bool IxoWIN32Prefs::PrefsLoad(const char* key, void* block, int32_t)
{
    return PrefsLoad(IxoWIN32RegistryFiles::System(), key, block);
}

void IxoWIN32Prefs::PrefsSave(const char* folder, const char* key, const void* block, int32_t)
{
    PrefsSave(IxoWIN32RegistryFiles::System(), folder, key, block);
}

bool IxoWIN32Prefs::PrefsLoadWithUid(IxoWIN32RegistryFiles& files, const char* folder, char* keyOut,
                                     void* block)
{
    IxoDebug_print("========= Start Loading Prefs ========\n");
    if (folder == nullptr || keyOut == nullptr || block == nullptr)
        return false;
    const std::string f = SanitizeProfileName(folder);
    // Making the store also makes the root folder, even when the name is refused just below.
    IxoWIN32Registry  store(files);
    if (!IsProfileName(f))
        return false;
    const std::string uid = store.GetRegText(f, kUidName);
    if (uid.empty())
        return false;
    // The identifier names the folder read next: only a profile name can, never a path.
    if (!IsProfileName(uid)) {
        IxoDebug_output("PrefsLoad - the stored UID is not a profile name\n");
        return false;
    }
    // keyOut needs room for kIxoOSKeyLength + 1 bytes. It is filled before the block is read, so a
    // false answer can still leave a new key in it.
    std::memcpy(keyOut, uid.data(), kIxoOSKeyLength);
    keyOut[kIxoOSKeyLength] = '\0';
    const bool read         = store.ReadRegBlob(uid, kBlockName, block, kBlockSize);
    IxoDebug_print("========= End Loading Prefs ========\n");
    return read;
}

bool IxoWIN32Prefs::PrefsLoad(IxoWIN32RegistryFiles& files, const char* key, void* block)
{
    IxoDebug_print("========= Start Loading Prefs ========\n");
    if (key == nullptr || block == nullptr)
        return false;
    const std::string k = SanitizeProfileName(key);
    IxoWIN32Registry  store(files);
    if (!IsProfileName(k))
        return false;
    const bool read = store.ReadRegBlob(k, kBlockName, block, kBlockSize);
    IxoDebug_print("========= End Loading Prefs ========\n");
    return read;
}

void IxoWIN32Prefs::PrefsSave(IxoWIN32RegistryFiles& files, const char* folder, const char* key,
                              const void* block)
{
    IxoDebug_print("========= Start Saving Prefs ========\n");
    if (folder == nullptr)
        return;
    const std::string f = SanitizeProfileName(folder);
    // A null key and an empty one mean the same: delete the profile.
    const std::string k = key != nullptr ? SanitizeProfileName(key) : std::string();
    IxoWIN32Registry  store(files);
    if (!IsProfileName(f) || (!k.empty() && !IsProfileName(k))) {
        IxoDebug_output("PrefsSave - not a profile name, nothing saved\n");
        return;
    }
    // Only a save needs the block; a deletion goes ahead without one.
    if (!k.empty() && block == nullptr)
        return;
    if (k.empty()) {
        // Only this folder goes. A block saved under a different key lies in that key's own folder
        // and stays.
        store.DeleteRegKey(IxoWIN32Registry::kRootFolder, f);
    } else {
        store.CreateKey(IxoWIN32Registry::kRootFolder, f);
        // The block goes first, so the identifier never names a key whose block did not arrive.
        if (store.WriteRegBlob(k, kBlockName, block, kBlockSize))
            store.WriteRegText(f, kUidName, k);
    }
    IxoDebug_print("========= End Saving Prefs ========\n");
}
