// ZorIZProfileBlock: the 2,625,584-byte profile block, the content of a stored profile.
#pragma once

#include "engine/core/GameRecord.h"
#include "engine/core/IxoOSRecords.h"

#include <cstddef>
#include <cstdint>

// Saved and loaded whole (scrambled on disk). Integers are 32-bit little-endian, which is the
// host order (IxoByteOrder insists on a little-endian host). Texts end with a zero inside their
// field, except that a 16-byte name may fill its field: read names as at most 16 characters.
struct ZorIZProfileBlock {
    static constexpr int32_t kModeCount = 4;
    static constexpr int32_t kKeyCount  = 9;
    static constexpr size_t  kNameBytes = 16;

    char       version[16];          // the client version, written when the login is cleared
    char       lastUser[kNameBytes]; // the user name, copied in at each save while logged in
    int32_t    accountId;            // -1: not logged in
    uint8_t    reserved36;           // 0 when the login is cleared
    uint8_t    reserved[3];
    int32_t    mode;                     // 0 marathon, 1 challenge, 2 sprint, 3 master
    int32_t    best[kModeCount];         // scores; sprint: time in milliseconds
    int32_t    effectsVolume;            // step 0..9
    int32_t    musicVolume;              // step 0..9
    int32_t    keys[kKeyCount];          // engine key codes, in ZorIZProfileKey order
    int32_t    track;                    // music track 0..2
    uint8_t    uploadFlags[kModeCount];  // 1: the mode's upload record waits to be sent
    GameRecord uploads[kModeCount];      // replay field in text form
    GameRecord personalBest[kModeCount]; // replay fields decoded, as in the two caches below
    GameRecord today[kModeCount];
    GameRecord allTime[kModeCount];
    char       todayNames[kModeCount][kNameBytes];
    char       allTimeNames[kModeCount][kNameBytes];
};

// The slots of the key table.
enum ZorIZProfileKey : int32_t {
    kZorIZKeyMoveLeft    = 0,
    kZorIZKeyMoveRight   = 1,
    kZorIZKeyRotateLeft  = 2,
    kZorIZKeyRotateRight = 3,
    kZorIZKeyHardDrop    = 4,
    kZorIZKeySoftDrop    = 5,
    kZorIZKeyHold        = 6,
    kZorIZKeyPause       = 7,
    kZorIZKeyHide        = 8,
};

constexpr int32_t kZorIZProfileBlockSize = kIxoOSPrefsBlockSize;

static_assert(sizeof(ZorIZProfileBlock) == kZorIZProfileBlockSize);
static_assert(offsetof(ZorIZProfileBlock, lastUser) == 16);
static_assert(offsetof(ZorIZProfileBlock, accountId) == 32);
static_assert(offsetof(ZorIZProfileBlock, reserved36) == 36);
static_assert(offsetof(ZorIZProfileBlock, mode) == 40);
static_assert(offsetof(ZorIZProfileBlock, best) == 44);
static_assert(offsetof(ZorIZProfileBlock, effectsVolume) == 60);
static_assert(offsetof(ZorIZProfileBlock, musicVolume) == 64);
static_assert(offsetof(ZorIZProfileBlock, keys) == 68);
static_assert(offsetof(ZorIZProfileBlock, track) == 104);
static_assert(offsetof(ZorIZProfileBlock, uploadFlags) == 108);
static_assert(offsetof(ZorIZProfileBlock, uploads) == 112);
static_assert(offsetof(ZorIZProfileBlock, personalBest) == 656448);
static_assert(offsetof(ZorIZProfileBlock, today) == 1312784);
static_assert(offsetof(ZorIZProfileBlock, allTime) == 1969120);
static_assert(offsetof(ZorIZProfileBlock, todayNames) == 2625456);
static_assert(offsetof(ZorIZProfileBlock, allTimeNames) == 2625520);
