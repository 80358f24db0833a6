// ZorIZProfile: the object, the block and its settings, scramble, load and save.
#include "game/profile/ZorIZProfile.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoMath.h"
#include "engine/core/IxoOS.h"
#include "engine/core/IxoRecordScramble.h"
#include "game/profile/ZorIZProfileConstants.h"
#include "game/session/KorPloReplay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Indexed by key slot, and copied whole by defaultKeys, so the order must match the slots of the
// block.
constexpr int32_t kDefaultKeys[ZorIZProfileBlock::kKeyCount]  = {73, 74, 79, 75, 77, 76, 78, 87, 91};
// Mode 2 starts from kNoSprintTime and the others from -1, so one fill value cannot replace the
// table.
constexpr int32_t kDefaultBest[ZorIZProfileBlock::kModeCount] = {-1, -1, ZorIZProfile::kNoSprintTime, -1};
// The user name and the password share this capacity; changing it changes both.
constexpr int32_t kStringCapacity                             = 16;
constexpr int32_t kDisplayCapacity                            = 256;
constexpr int32_t kMessageCapacity                            = 512;
constexpr int32_t kAddressCapacity                            = 256;

// Used until the application gives a host: nothing to select, no factory, no service.
class InertHost final : public ZorIZProfileHost {
public:
    void        setPendingRequest(ZorIZProfile*, int32_t) override {}
    int32_t     selectedMode() const override { return 0; }
    void        setSelectedMode(int32_t) override {}
    void        setHideKey(int32_t) override {}
    // False makes applyVolumes return early, so a profile without a host does not touch the audio
    // when it is reset or loaded.
    bool        factoryExists() const override { return false; }
    const char* serviceAccessKey() const override { return ""; }
    const char* serviceSiteRoot() const override { return ""; }
};

// One object serves every profile built without a host; it has no data, so they cannot affect each
// other through it.
InertHost gInertHost;

// Volumes are step / 9 in double precision, rounded to a float (5 gives 0.5555556).
float volumeOf(int32_t step)
{
    // The divisor is a double on purpose: in integers each step from 0 to 8 would give 0.
    return static_cast<float>(step / 9.0);
}

// Zeroes the bytes a page at a time, leaving alone what is zero already: a record that was
// never written stays on the system's zero page.
void zeroWhereWritten(void* bytes, size_t size)
{
    // A size of 10000 is handled as chunks of 4096, 4096 and 1808 bytes.
    constexpr size_t kPage = 4096;
    auto*            at    = static_cast<unsigned char*>(bytes);
    for (size_t done = 0; done < size; done += kPage) {
        unsigned char* chunk = at + done;
        const size_t   n     = std::min(kPage, size - done);
        // If the first byte is 0 and the chunk equals itself shifted by one byte, each byte equals
        // the one before it and all are 0. A chunk of one byte compares nothing and rests on the
        // first test.
        if (chunk[0] != 0 || std::memcmp(chunk, chunk + 1, n - 1) != 0)
            std::memset(chunk, 0, n);
    }
}

// Expects an array of kModeCount records.
void clearRecords(GameRecord* records)
{
    for (int32_t mode = 0; mode < ZorIZProfileBlock::kModeCount; ++mode) {
        zeroWhereWritten(&records[mode], sizeof(GameRecord));
        // Must follow the zeroing, which would wipe it. A cleared record is therefore not all
        // zero, and the next clearing rewrites the chunk that holds the score.
        records[mode].score = -1;
    }
}

ZorIZProfileBlock* zeroBlock()
{
    // calloc gives zeroed memory without running a constructor, so the block must stay a type that
    // plain bytes can represent. BlockRelease frees it.
    void* block = std::calloc(1, sizeof(ZorIZProfileBlock));
    if (block == nullptr)
        std::abort(); // as a failed new would end the program
    return static_cast<ZorIZProfileBlock*>(block);
}

// Both ends belong to the range, which is why callers pass a count minus 1.
bool inRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// Stored settings index tables and reach the audio: values outside their ranges are corrected
// before anything uses them. Answers whether something had to be corrected.
bool correctSettings(ZorIZProfileBlock& block)
{
    bool corrected = false;
    if (!inRange(block.mode, 0, ZorIZProfileBlock::kModeCount - 1)) {
        block.mode = 0;
        corrected  = true;
    }
    for (int32_t* step : {&block.effectsVolume, &block.musicVolume}) {
        // A volume goes to the nearer end, not to the default: -3 becomes 0 and anything too high
        // becomes kMaxVolumeStep.
        if (!inRange(*step, 0, ZorIZProfile::kMaxVolumeStep)) {
            *step     = *step < 0 ? 0 : ZorIZProfile::kMaxVolumeStep;
            corrected = true;
        }
    }
    if (!inRange(block.track, 0, ZorIZProfile::kTrackCount - 1)) {
        block.track = 0;
        corrected   = true;
    }
    // Only the bad slot is replaced and the player's other keys stay: a bad code in slot 2 becomes
    // 79.
    for (int32_t slot = 0; slot < ZorIZProfileBlock::kKeyCount; ++slot) {
        if (!inRange(block.keys[slot], 0, ZorIZProfile::kMaxKeyCode)) {
            block.keys[slot] = kDefaultKeys[slot];
            corrected        = true;
        }
    }
    return corrected;
}

} // namespace

// The host is already called during construction, by reset, so it must be ready to answer before a
// profile is made.
ZorIZProfile::ZorIZProfile(int32_t isOwn, ZorIZProfileHost* host)
    : mHost(host != nullptr ? host : &gInertHost), mUserName("", kStringCapacity),
      mDisplayName("", kDisplayCapacity), mPassword("", kStringCapacity),
      mServerMessage("", kMessageCapacity), mDownloadAddress("", kAddressCapacity), mBlock(zeroBlock()),
      mIsOwn(isOwn != 0), mVersionAnswer(std::make_unique<IxoOSVersionAnswer>()),
      mLoginAnswer(std::make_unique<IxoOSAuthAnswer>()), mDownloadAnswer(std::make_unique<IxoOSGameAnswer>())
{
    // Made once from the fixed guest name and password; save stores under this key whenever nobody
    // is logged in.
    makeKey(kZorIZGuestName, kZorIZGuestPassword, mGuestKey);
    std::memset(mVersionAnswer.get(), 0, sizeof(IxoOSVersionAnswer));
    std::memset(mLoginAnswer.get(), 0, sizeof(IxoOSAuthAnswer));
    std::memset(mDownloadAnswer.get(), 0, sizeof(IxoOSGameAnswer));
    reset(true);
    // The folder name is needed only by save and load, which refuse a profile that is not the
    // player's own.
    if (mIsOwn) {
        mDownloadAddress.setText(mHost->serviceSiteRoot());
        installationFolderName(mFolderName);
    }
}

// Nothing is saved here; settings that should last need a call of save before.
ZorIZProfile::~ZorIZProfile() = default;

void ZorIZProfile::BlockRelease::operator()(ZorIZProfileBlock* block) const
{
    // The block comes from calloc, so it must go back through free and not delete.
    std::free(block);
}

bool ZorIZProfile::command(int32_t)
{
    return true;
}

// The constructor resets in full. A guest's save passes false, which keeps today's and the
// all-time records with their names but still clears the personal bests.
void ZorIZProfile::reset(bool full)
{
    ZorIZProfileBlock& b = *mBlock;
    // This value is what adoptBlock reads as a guest, so a block saved after a reset loads without
    // a login.
    b.accountId          = -1;
    defaultVolumes();
    b.track = 0;
    b.mode  = 0;
    std::memcpy(b.best, kDefaultBest, sizeof b.best);
    std::memset(b.uploadFlags, 0, sizeof b.uploadFlags);
    clearRecords(b.personalBest);
    if (full) {
        clearRecords(b.today);
        clearRecords(b.allTime);
        std::memset(b.todayNames, 0, sizeof b.todayNames);
        std::memset(b.allTimeNames, 0, sizeof b.allTimeNames);
    }
    defaultKeys();
}

void ZorIZProfile::defaultKeys()
{
    std::memcpy(mBlock->keys, kDefaultKeys, sizeof mBlock->keys);
    // The host gets the constant, not the slot just copied, so a new default for the hide key has
    // to be set in both kDefaultKeys and kDefaultHideKey.
    mHost->setHideKey(kDefaultHideKey);
}

// Without a platform object the step stays in the block and is simply not heard.
void ZorIZProfile::applyEffectsVolume()
{
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_audioSetSoundVolume(volumeOf(mBlock->effectsVolume));
}

void ZorIZProfile::applyMusicVolume()
{
    if (IxoOS::cInstance != nullptr)
        IxoOS::cInstance->IxoOSApp_audioSetMusicVolume(volumeOf(mBlock->musicVolume));
}

// Before the factory exists the steps are only stored. The methods that change a single step do
// not ask this and go to the audio directly.
void ZorIZProfile::applyVolumes()
{
    if (!mHost->factoryExists())
        return;
    applyEffectsVolume();
    applyMusicVolume();
}

// At step 0 the value stays 0. From step 5 it goes to 4, and the level from 0.5555556 to about
// 0.444.
void ZorIZProfile::effectsVolumeDown()
{
    clampAdd(&mBlock->effectsVolume, -1, 0, kMaxVolumeStep);
    applyEffectsVolume();
}

void ZorIZProfile::effectsVolumeUp()
{
    clampAdd(&mBlock->effectsVolume, 1, 0, kMaxVolumeStep);
    applyEffectsVolume();
}

void ZorIZProfile::musicVolumeDown()
{
    clampAdd(&mBlock->musicVolume, -1, 0, kMaxVolumeStep);
    applyMusicVolume();
}

void ZorIZProfile::musicVolumeUp()
{
    clampAdd(&mBlock->musicVolume, 1, 0, kMaxVolumeStep);
    applyMusicVolume();
}

void ZorIZProfile::defaultVolumes()
{
    mBlock->effectsVolume = kDefaultVolumeStep;
    mBlock->musicVolume   = kDefaultVolumeStep;
    applyVolumes();
}

void ZorIZProfile::setMusic(int32_t track)
{
    // The assertion's answer doubles as the guard: a track outside the range leaves the old one in
    // place.
    if (IxoDebug_assert(inRange(track, 0, kTrackCount - 1), "ZorIZProfile::setMusic: no such track"))
        mBlock->track = track;
}

// The player's own profile follows the host's selection; a replay holder takes the mode from the
// record being watched, and 0 when there is none.
int32_t ZorIZProfile::currentMode() const
{
    if (mIsOwn)
        return mHost->selectedMode();
    if (mWatchedRecord == nullptr)
        return 0;
    const uint32_t mode = KorPloReplay::word(mWatchedRecord, KorPloReplay::kWordMode);
    // The comparison is unsigned, so a stored -1 reads as 4294967295 and falls back to 0 together
    // with the values that are too large.
    return mode < static_cast<uint32_t>(ZorIZProfileBlock::kModeCount) ? static_cast<int32_t>(mode) : 0;
}

int32_t ZorIZProfile::dateText(int64_t timeStamp)
{
    // Emptied first, so an early return leaves an empty text and not the previous date.
    mDateText[0]       = '\0';
    const time_t stamp = static_cast<time_t>(timeStamp);
    struct tm    local {};
    // The comparison catches a time_t narrower than 64 bits: in 32 bits a stamp of 4294967296
    // would turn into 0 and show a wrong date.
    if (static_cast<int64_t>(stamp) != timeStamp || localtime_r(&stamp, &local) == nullptr)
        return 0;
    // A year too long for the field makes strftime answer 0, which leaves the text empty.
    const size_t length = strftime(mDateText, sizeof mDateText, "%m/%d/%Y", &local);
    // strftime leaves the buffer undefined when it answers 0, so the end is written here again. A
    // four-digit year gives a length of 10.
    mDateText[length]   = '\0';
    return static_cast<int32_t>(length);
}

// Running it twice must restore the bytes: save undoes its own scrambling this way, and takeBlock
// undoes that of scratchBlock.
void ZorIZProfile::scramble(void* buffer, int32_t length)
{
    ixoScramble(buffer, length);
}

void ZorIZProfile::save()
{
    if (!IxoDebug_assert(mIsOwn, "ZorIZProfile::save: the replay holder is never saved"))
        return;
    const char* key = mUserKey;
    if (mLoggedIn) {
        // Cleared first so that no tail of a longer earlier name remains. A name that fills the
        // field is stored without a terminator, which adoptBlock allows for.
        std::memset(mBlock->lastUser, 0, sizeof mBlock->lastUser);
        std::memcpy(mBlock->lastUser, mUserName.getText(),
                    strnlen(mUserName.getText(), sizeof mBlock->lastUser));
        // The host holds the live selection; the block's mode is brought up to date only at this
        // point.
        mBlock->mode = mHost->selectedMode();
    } else {
        // A guest's settings are saved as the defaults, and they become the defaults here too.
        reset(false);
        key = mGuestKey;
    }
    if (IxoOS::cInstance == nullptr)
        return;
    // The live block itself is scrambled for the call, so nothing may read the settings until the
    // second scramble restores them.
    scramble(mBlock.get(), kZorIZProfileBlockSize);
    IxoOS::cInstance->IxoOSApp_prefsSave(mFolderName, key, mBlock.get(), kZorIZProfileBlockSize);
    scramble(mBlock.get(), kZorIZProfileBlockSize);
}

// With byUserKey the record under mUserKey is read. Otherwise the platform looks in the folder and
// also reports the key it found, which becomes the user key.
void ZorIZProfile::load(bool byUserKey)
{
    if (!IxoDebug_assert(mIsOwn, "ZorIZProfile::load: the replay holder is never loaded"))
        return;
    // The platform reads into a scratch block, so a failed read cannot reach this one.
    auto scratch              = scratchBlock();
    char storedKey[kKeyBytes] = {};
    bool read                 = false;
    if (IxoOS::cInstance != nullptr) {
        if (byUserKey)
            read = IxoOS::cInstance->IxoOSApp_prefsLoad(mUserKey, scratch.get(), kZorIZProfileBlockSize);
        else
            read = IxoOS::cInstance->IxoOSApp_prefsLoadWithUid(mFolderName, storedKey, scratch.get(),
                                                               kZorIZProfileBlockSize);
    }
    // Runs before the result is checked, so a failed read counts as loaded too.
    if (!byUserKey)
        mLoadedThisRun = true;
    // A failed read by key changes nothing in the profile, while one by folder ends in a logout.
    if (!read) {
        IxoDebug_print("ZorIZProfile::load: no stored profile\n");
        if (!byUserKey)
            logout();
        return;
    }
    if (!byUserKey) {
        // The key is taken over only after a successful read, and before the block is adopted, so
        // a later save as this user goes to the same record.
        storedKey[kIxoOSKeyLength] = '\0';
        std::memcpy(mUserKey, storedKey, sizeof mUserKey);
    }
    // kNoUserName arises only when byUserKey is false, so a load by key never logs out here.
    if (takeBlock(*scratch, byUserKey) == Taken::kNoUserName)
        logout();
}

// True means only that the size matched and the block was taken; the result may still be a guest
// or a logout.
bool ZorIZProfile::takeStoredBlock(const void* bytes, size_t size, bool byUserKey)
{
    if (bytes == nullptr || size != sizeof(ZorIZProfileBlock)) {
        IxoDebug_print("ZorIZProfile: a stored profile of the wrong size is refused\n");
        return false;
    }
    auto scratch = std::make_unique<ZorIZProfileBlock>();
    std::memcpy(scratch.get(), bytes, sizeof(ZorIZProfileBlock));
    if (takeBlock(*scratch, byUserKey) == Taken::kNoUserName && !byUserKey)
        logout();
    return true;
}

std::unique_ptr<ZorIZProfileBlock> ZorIZProfile::scratchBlock() const
{
    // Starts as a scrambled copy of the current block, so a read that reports success without
    // writing anything gives the same settings back.
    auto scratch = std::make_unique<ZorIZProfileBlock>(*mBlock);
    scramble(scratch.get(), kZorIZProfileBlockSize);
    return scratch;
}

// For a block that is not scrambled: it skips the unscrambling of takeBlock and shares the rest
// through adoptBlock.
void ZorIZProfile::takePlainBlock(const ZorIZProfileBlock& plain, bool byUserKey)
{
    *mBlock = plain;
    if (adoptBlock(byUserKey) == Taken::kNoUserName && !byUserKey)
        logout();
}

// A missing user name is only reported; the logout is left to the caller.
ZorIZProfile::Taken ZorIZProfile::takeBlock(const ZorIZProfileBlock& scrambled, bool byUserKey)
{
    *mBlock = scrambled;
    scramble(mBlock.get(), kZorIZProfileBlockSize);
    return adoptBlock(byUserKey);
}

ZorIZProfile::Taken ZorIZProfile::adoptBlock(bool byUserKey)
{
    // Has to come first: the mode, the hide key and the volumes are passed on below and must be
    // within their ranges by then.
    if (correctSettings(*mBlock))
        IxoDebug_output("ZorIZProfile: stored settings out of range were corrected\n");
    // A guest keeps the corrected block, but the host and the audio are not told of its settings.
    if (mBlock->accountId == -1) {
        mLoggedIn = false;
        return Taken::kGuest;
    }
    // A stored account id logs in without asking the service: the offline login is the service's
    // design, and so is an upload identified by the account id alone.
    mLoginAnswer->accountId                          = mBlock->accountId;
    mLoggedIn                                        = true;
    // One byte more than the stored field, and all zero, so a name that uses every byte still ends
    // in a terminator.
    char lastUser[ZorIZProfileBlock::kNameBytes + 1] = {};
    std::memcpy(lastUser, mBlock->lastUser, sizeof mBlock->lastUser);
    mUserName.setText(lastUser);
    // The profile already counts as logged in at this point, so callers must answer kNoUserName
    // with a logout. A load by key accepts an empty name.
    if (!byUserKey && mUserName.length() == 0)
        return Taken::kNoUserName;
    mDisplayName.setText(mUserName.getText());
    mHost->setSelectedMode(mBlock->mode);
    mHost->setHideKey(mBlock->keys[kZorIZKeyHide]);
    applyVolumes();
    return Taken::kLoggedIn;
}
