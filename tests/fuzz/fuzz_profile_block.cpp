// Fuzz target: a stored profile block from outside, taken by the profile and used. The input is a
// list of field edits (PloFuzzEdits.h) over a valid logged-in block whose caches hold playable
// games, so every run reaches the checks of the settings, the login and the cached records.
#include "game/profile/ZorIZProfile.h"
#include "game/session/ZorIZGameMode.h"
#include "tests/fuzz/PloFuzzEdits.h"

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

constexpr int32_t kModes = ZorIZProfileBlock::kModeCount;

std::vector<PloFuzzField> blockFields()
{
    using B                     = ZorIZProfileBlock;
    std::vector<PloFuzzField> f = {
        {offsetof(B, version), 1, 16},
        {offsetof(B, lastUser), 1, B::kNameBytes},
        {offsetof(B, accountId), 4},
        {offsetof(B, mode), 4},
        {offsetof(B, best), 4, size_t(kModes)},
        {offsetof(B, effectsVolume), 4},
        {offsetof(B, musicVolume), 4},
        {offsetof(B, keys), 4, size_t(B::kKeyCount)},
        {offsetof(B, track), 4},
        {offsetof(B, uploadFlags), 1, size_t(kModes)},
        {offsetof(B, todayNames), 1, sizeof(B::todayNames) + sizeof(B::allTimeNames)},
    };
    for (size_t base :
         {offsetof(B, uploads), offsetof(B, personalBest), offsetof(B, today), offsetof(B, allTime)})
        for (int32_t m = 0; m < kModes; ++m)
            ploRecordFields(base + size_t(m) * sizeof(GameRecord), f);
    return f;
}

// A logged-in player with a game of each mode in every cache, the upload records in text form.
std::unique_ptr<ZorIZProfileBlock> validBlock()
{
    ZorIZProfile profile(1);
    auto         block = std::make_unique<ZorIZProfileBlock>(profile.block());
    block->accountId   = 42;
    std::memcpy(block->lastUser, "alice", 5);
    for (int32_t m = 0; m < kModes; ++m) {
        const std::vector<uint8_t> replay = ploDemoReplay(m, uint16_t(100 + m));
        for (GameRecord* cache : {block->uploads, block->personalBest, block->today, block->allTime}) {
            GameRecord& r = cache[m];
            KorPloReplay::storeBytes(r, replay.data(), replay.size());
            std::strncpy(r.modeName, zorizModeName(m), sizeof r.modeName - 1);
            std::strncpy(r.ruleSetName, zorizRuleSetName(m), sizeof r.ruleSetName - 1);
            r.score     = 1000 * (m + 1);
            r.timeStamp = 1773489600u;
        }
        KorPloReplay::encodeText(block->uploads[m]);
        std::memcpy(block->todayNames[m], "Vesna", 5);
        block->uploadFlags[m] = 1;
    }
    return block;
}

// The own profile, logged out: the state every run starts from and ends in.
std::unique_ptr<ZorIZProfile> loggedOutProfile()
{
    auto profile = std::make_unique<ZorIZProfile>(1);
    profile->logout();
    return profile;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<PloFuzzField>          kFields = blockFields();
    static const std::unique_ptr<ZorIZProfileBlock> kValid  = validBlock();
    // The edited block and both profiles live across runs: the edits are taken back as soon as
    // the profile has its copy, and the own profile ends every run logged out. New ones each run
    // would cost four fresh 2.6 MB blocks, most of a run's time under the sanitizers.
    static const auto edited  = std::make_unique<ZorIZProfileBlock>(*kValid);
    static const auto profile = loggedOutProfile();
    static const auto holder  = std::make_unique<ZorIZProfile>(0);
    auto* const       bytes   = reinterpret_cast<uint8_t*>(edited.get());
    ploApplyEdits(data, size, kFields.data(), kFields.size(), bytes);
    const bool byUserKey = size % 8 >= 4; // the trailing bytes of the input pick the load

    // No platform: the profile's saves and reads go nowhere, so a refused login ends as a guest.
    profile->takePlainBlock(*edited, byUserKey);
    ploUndoEdits(data, size, kFields.data(), kFields.size(), bytes,
                 reinterpret_cast<const uint8_t*>(kValid.get()));
    const ZorIZProfileBlock& b = profile->block();
    require(inRange(b.mode, 0, 3));
    require(inRange(b.effectsVolume, 0, 9) && inRange(b.musicVolume, 0, 9));
    require(inRange(b.track, 0, 2));
    for (int32_t key : b.keys)
        require(inRange(key, 0, ZorIZProfile::kMaxKeyCode));
    require(profile->userName().length() <= 16);
    require(profile->isLoggedIn() == (b.accountId != -1));

    // What the screens do with a taken block: volumes, dates of the cached games, the cached games
    // watched (a failed download falls back to the cache), the waiting uploads.
    profile->effectsVolumeUp();
    profile->musicVolumeDown();
    for (const GameRecord* records : {b.personalBest, b.today, b.allTime})
        for (int mode = 0; mode < kModes; ++mode)
            require(profile->dateText(records[mode].timeStamp) < ZorIZProfile::kDateTextBytes);
    holder->setWatchedRecord(b.today[b.mode].replay);
    require(inRange(holder->currentMode(), 0, 3));
    for (int mode = 0; mode < kModes; ++mode) {
        holder->setWatchedRecord(b.personalBest[mode].replay);
        if (holder->watchedRecord() != nullptr)
            KorPloReplay::playable(holder->watchedRecord(), GameRecord::kReplayBytes, mode);
    }
    holder->setWatchedRecord(nullptr);
    profile->uploadPendingRecords();
    profile->logout();
    require(!profile->isLoggedIn());
    return 0;
}
