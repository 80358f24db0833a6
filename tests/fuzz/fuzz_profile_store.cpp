// Fuzz target: the profile store on disk. The input becomes the files "UID" and "UPREFS" (the
// block's head: a stored block read as far as it goes) in a working folder of the target's own,
// which the platform's loads read and the profile takes.
#include "game/profile/ZorIZProfile.h"
#include "platform/IxoWIN32Prefs.h"
#include "tests/fuzz/PloFuzzWorkDir.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

const char* const kFolder = "5BCdEFGFIhKLMtOPQRSTUVWxyZABCDEa";
const char* const kKey    = "MXsWTPVYBjoTKTTYKDHUYeVZXJBZHQcU";

// Writes the file whole, over what the last run left (its folder is made once).
void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    if (!std::filesystem::is_directory(path.parent_path()))
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), long(size));
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PloFuzzWorkDir work;
    PloFuzzWorkDir::Run   inside(work);
    if (size < 1)
        return 0;
    // Byte 0: how many of the next bytes are the UID (the rest: UPREFS), and whether the UID is
    // replaced by the key itself, so the block is reached too.
    const size_t                       uidBytes = std::min<size_t>(data[0] & 0x3F, size - 1);
    static const std::filesystem::path kUid     = std::filesystem::path("Profiles") / kFolder / "UID";
    static const std::filesystem::path kPrefs   = std::filesystem::path("Profiles") / kKey / "UPREFS";
    if ((data[0] & 0x40) != 0)
        writeFile(kUid, reinterpret_cast<const uint8_t*>(kKey), 32);
    else
        writeFile(kUid, data + 1, uidBytes);
    writeFile(kPrefs, data + 1 + uidBytes, size - 1 - uidBytes);

    // The block and the profile live across runs (fresh 2.6 MB blocks would take most of a run's
    // time); the profile ends every run logged out, the state it starts from.
    static const auto block   = std::make_unique<ZorIZProfileBlock>();
    static const auto profile = [] {
        auto own = std::make_unique<ZorIZProfile>(1);
        own->logout();
        return own;
    }();
    char keyOut[kIxoOSKeyLength + 1] = {};
    std::memset(block.get(), 0, sizeof *block);
    const bool read = IxoWIN32Prefs::PrefsLoadWithUid(kFolder, keyOut, block.get(), 0);
    require(keyOut[kIxoOSKeyLength] == '\0');
    if (read) {
        // The head of a block, taken as the profile takes a plain one (the scramble is a
        // position-wise mask, so a head stays a head).
        profile->takePlainBlock(*block, false);
        require(profile->isLoggedIn() == (profile->block().accountId != -1));
        profile->logout();
    }
    IxoWIN32Prefs::PrefsLoad(kKey, block.get(), 0);
    return 0;
}
