// Fuzz target: a stored profile block from outside, taken by the profile and used.
#include "game/profile/ZorIZProfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool inRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No platform: the profile's saves and reads go nowhere, so a refused block ends as a guest.
    ZorIZProfile profile(1);

    // The raw bytes as a stored file: anything but the exact size is refused and changes nothing.
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(&profile.block()),
                                      reinterpret_cast<const uint8_t*>(&profile.block()) +
                                          sizeof(ZorIZProfileBlock));
    if (size != sizeof(ZorIZProfileBlock)) {
        require(!profile.takeStoredBlock(data, size, false));
        require(std::memcmp(before.data(), &profile.block(), before.size()) == 0);
    }

    // The input as the start of a block's plain bytes, the rest a filler the first byte picks; it
    // is scrambled as storage holds it.
    std::vector<uint8_t> stored(sizeof(ZorIZProfileBlock), size > 0 ? data[0] : 0);
    std::memcpy(stored.data(), data, std::min(size, stored.size()));
    ZorIZProfile::scramble(stored.data(), static_cast<int32_t>(stored.size()));
    const bool byUserKey = size > 1 && (data[1] & 1) != 0;
    require(profile.takeStoredBlock(stored.data(), stored.size(), byUserKey));

    const ZorIZProfileBlock& b = profile.block();
    require(inRange(b.mode, 0, 3));
    require(inRange(b.effectsVolume, 0, 9) && inRange(b.musicVolume, 0, 9));
    require(inRange(b.track, 0, 2));
    for (int32_t key : b.keys)
        require(inRange(key, 0, ZorIZProfile::kMaxKeyCode));
    require(profile.userName().length() <= 16);
    require(profile.isLoggedIn() == (b.accountId != -1));

    // What the screens do with a taken block: volumes, dates of the cached games, the modes.
    profile.effectsVolumeUp();
    profile.musicVolumeDown();
    for (const GameRecord* records : {b.personalBest, b.today, b.allTime})
        for (int mode = 0; mode < ZorIZProfileBlock::kModeCount; ++mode)
            require(profile.dateText(records[mode].timeStamp) < ZorIZProfile::kDateTextBytes);
    ZorIZProfile holder(0);
    holder.setWatchedRecord(b.today[b.mode].replay);
    require(inRange(holder.currentMode(), 0, 3));
    profile.logout();
    require(!profile.isLoggedIn());
    return 0;
}
