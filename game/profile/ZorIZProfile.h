// ZorIZProfile: one player's profile: login state, settings, best results, games and service answers.
#pragma once

#include "engine/core/IxoOSRecords.h"
#include "engine/core/IxoObject.h"
#include "engine/core/IxoString.h"
#include "game/profile/ZorIZProfileBlock.h"
#include "game/profile/ZorIZProfileHost.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class KorPloGame;

// The application owns two: the player's own profile (is own 1) and the replay holder (is own 0),
// which only shows a watched record and is never loaded or saved. Everything saved lives in the
// profile block, held on the heap with the service answer records (the platform writes those
// records during its per-frame poll, so a profile must outlive the calls it started).
//
// The class is spread over three files:
//   ZorIZProfile.cpp         the object, the block and its settings, scramble, load and save
//   ZorIZProfileLogin.cpp    storage keys, login, logout, the version check and the server answers
//   ZorIZProfileRecords.cpp  finished games, uploads, downloads, watching and built-in records
class ZorIZProfile : public IxoObject {
public:
    static constexpr int32_t kKeyBytes          = kIxoOSKeyLength + 1;
    static constexpr int32_t kMaxVolumeStep     = 9;
    static constexpr int32_t kDefaultVolumeStep = 5;
    static constexpr int32_t kTrackCount        = 3;
    static constexpr int32_t kMaxKeyCode        = 104;
    static constexpr int32_t kDefaultHideKey    = 91;
    static constexpr int32_t kNoSprintTime      = 999999999;
    static constexpr int32_t kDateTextBytes     = 16;
    // How often logout saves the guest profile and reads it back before it settles for the guest
    // defaults in memory (the profile folder may be unwritable).
    static constexpr int32_t     kLogoutAttempts    = 3;
    static constexpr const char* kNotLoggedIn       = "- NOT LOGGED IN -";
    static constexpr const char* kNewVersionText    = "A NEW VERSION IS AVAILABLE.";
    static constexpr const char* kForcedUpgradeText = "A NEW VERSION IS AVAILABLE.\nPLEASE DOWNLOAD.";
    static constexpr const char* kInvalidCredentialsText =
        "INCORRECT USERNAME OR PASSWORD.\nPLEASE TRY AGAIN.";
    static constexpr const char* kNoResponseText =
        "NO RESPONSE FROM THE SERVER.\nPLEASE CHECK YOUR INTERNET CONNECTION\nOR TRY AGAIN LATER.";

    // The host must outlive the profile; null gives the inert host.
    explicit ZorIZProfile(int32_t isOwn, ZorIZProfileHost* host = nullptr);
    ~ZorIZProfile() override;

    bool command(int32_t id) override; // answers true

    // Settings (ZorIZProfile.cpp).
    void reset(bool full);
    void defaultKeys();
    void effectsVolumeDown();
    void effectsVolumeUp();
    void musicVolumeDown();
    void musicVolumeUp();
    void defaultVolumes();
    // Apply the stored step (step / 9) to the platform's effects or music volume.
    void applyEffectsVolume();
    void applyMusicVolume();
    void setMusic(int32_t track);
    // Own profile: the application's selected mode; holder: the mode word of the watched
    // record's replay header (0 when none is watched or the word is not a mode).
    int32_t currentMode() const;
    // "%m/%d/%Y" of the local time of the stamp into the date text; answers its length. A stamp
    // the calendar cannot convert gives the empty text.
    int32_t dateText(int64_t timeStamp);

    // The reversible byte scramble of profile blocks and built-in recorded games: the same call
    // scrambles and unscrambles.
    static void scramble(void* buffer, int32_t length);

    // Storage (ZorIZProfile.cpp). load by user key leaves the profile as it was when nothing is
    // stored under the key; the start-up load (false) falls back to logout.
    void load(bool byUserKey);
    void save();
    // The steps of a load after the platform has read a stored (scrambled) block: exactly one
    // block's bytes are unscrambled, checked, corrected and taken; anything else is refused and
    // changes nothing. Answers whether the bytes were taken.
    bool takeStoredBlock(const void* bytes, size_t size, bool byUserKey);
    // The same steps for a block already unscrambled.
    void takePlainBlock(const ZorIZProfileBlock& plain, bool byUserKey);

    // Keys and login (ZorIZProfileLogin.cpp).
    // The 32-character storage key of two texts, zero-terminated in out.
    static void makeKey(const char* text1, const char* text2, char out[kKeyBytes]);
    // This installation's folder name: the same on every run.
    static void installationFolderName(char out[kKeyBytes]);
    void        login(IxoObject* screen);
    void        clearLogin();
    void        logout();
    void        checkVersion(IxoObject* screen);
    // Called every frame while a request of this type is pending; acts once per finished call.
    void onServerAnswer(int32_t type);
    // A screen that is going away: an answer arriving later notifies nobody.
    void forgetScreen(IxoObject* screen);

    // Games and watching (ZorIZProfileRecords.cpp).
    // The built-in recorded game file: a byte-order flag, a GameRecord (replay field decoded)
    // and a 16-byte player name, the record and the name each scrambled on its own.
    static constexpr int32_t kBuiltInRecordBytes   = 1 + int32_t(sizeof(GameRecord)) + 16;
    static constexpr int32_t kBuiltInRecordFirstId = 1004; // today 1004 + mode, all time 1008 + mode
    static constexpr int32_t kBuiltInRecordCount   = 8;
    // The download kinds.
    static constexpr int32_t kDownloadPersonal = 0;
    static constexpr int32_t kDownloadToday    = 1;
    static constexpr int32_t kDownloadAllTime  = 2;
    static constexpr int32_t kPeriodCount      = 4;
    static const char*       periodName(int32_t period); // "today" ... "alltime"; "" outside 0..3

    // Own profile, at game over of a game played (not watched).
    void storeGame(KorPloGame& session);
    void uploadPendingRecords();
    // On the replay holder.
    void downloadPersonalBest(int32_t mode, int32_t period, IxoObject* screen);
    void downloadBest(int32_t mode, int32_t period, IxoObject* screen);
    void selectWatchedRecord();
    void loadBuiltInRecord();
    // Reverses the bytes of the integers a built-in record file holds in its own byte order
    // (level, time stamp, qpm, lpm, lines, duration, score, the replay header words) in a
    // record at any alignment.
    static void swapRecordByteOrder(uint8_t* record);
    // A new run: every built-in record is taken as stored again at its next use (the resource
    // manager that held the unscrambled bytes is gone).
    static void resetBuiltInRecords();

    // State.
    ZorIZProfileBlock&       block() { return *mBlock; }
    const ZorIZProfileBlock& block() const { return *mBlock; }
    IxoString&               userName() { return mUserName; }
    IxoString&               password() { return mPassword; }
    IxoString&               displayName() { return mDisplayName; }
    IxoString&               serverMessage() { return mServerMessage; }
    IxoString&               downloadAddress() { return mDownloadAddress; }
    bool                     isOwn() const { return mIsOwn; }
    bool                     isLoggedIn() const { return mLoggedIn; }
    bool                     versionCheckStarted() const { return mVersionCheckStarted; }
    bool                     hasNewVersion() const { return mNewVersion; }
    bool                     isForcedUpgrade() const { return mForcedUpgrade; }
    // True once the start-up load has run in this run; until then shutdown must not save.
    bool                wasLoadedThisRun() const { return mLoadedThisRun; }
    const char*         userKey() const { return mUserKey; }
    const char*         guestKey() const { return mGuestKey; }
    const char*         folderName() const { return mFolderName; }
    const char*         dateTextBuffer() const { return mDateText; }
    const uint8_t*      watchedRecord() const { return mWatchedRecord; }
    void                setWatchedRecord(const uint8_t* replay) { mWatchedRecord = replay; }
    IxoObject*          screenToNotify() const { return mScreenToNotify; }
    IxoOSVersionAnswer& versionAnswer() { return *mVersionAnswer; }
    IxoOSAuthAnswer&    loginAnswer() { return *mLoginAnswer; }
    IxoOSGameAnswer&    downloadAnswer() { return *mDownloadAnswer; }
    int32_t&            uploadStatus() { return mUploadStatus; }
    int32_t             uploadMode() const { return mUploadMode; }
    int32_t             downloadKind() const { return mDownloadKind; }
    int32_t             downloadMode() const { return mDownloadMode; }
    int32_t             downloadFailed() const { return mDownloadFailed; }
    ZorIZProfileHost&   host() const { return *mHost; }

private:
    // What a taken block says about the login.
    enum class Taken { kGuest, kLoggedIn, kNoUserName };

    // A platform may end a call with this status too; it counts as a failure.
    static constexpr int32_t kAnswerOtherFailure = 4;
    // Success or one of the two failures: the answer is there to act on.
    static bool answerFinished(int32_t status);
    Taken       takeBlock(const ZorIZProfileBlock& scrambled, bool byUserKey);
    // Checks, corrects and logs in from the plain block in place.
    Taken adoptBlock(bool byUserKey);
    // The block as it would be stored, for the platform to read a stored one over: a short file
    // fills only the block's head, and the rest then keeps what this profile holds.
    std::unique_ptr<ZorIZProfileBlock> scratchBlock() const;
    void                               applyVolumes();
    // Logout step 1: the guest state in memory.
    void becomeGuest();
    void onVersionAnswer();
    void onLoginAnswer();
    void onUploadAnswer();
    void onDownloadAnswer();
    void startDownload(int32_t mode, int32_t period, IxoObject* screen, int32_t type);
    // The own profile (this one when the host names none).
    ZorIZProfile& own();
    // Watches a cached record of the download mode when it is there and playable.
    bool watchCached(const GameRecord& record, const char* player);
    void notify(int32_t commandId);

    ZorIZProfileHost* mHost;
    IxoString         mUserName;
    IxoString         mDisplayName;
    IxoString         mPassword;
    bool              mVersionCheckStarted = false;
    bool              mLoggedIn            = false;
    IxoString         mServerMessage;
    bool              mNewVersion    = false;
    bool              mForcedUpgrade = false;
    IxoString         mDownloadAddress;
    char              mFolderName[kKeyBytes] = {};
    char              mUserKey[kKeyBytes]    = {};
    char              mGuestKey[kKeyBytes]   = {};
    // The block comes from calloc: its pages stay the system's zero page until written, so a
    // profile whose records are empty (the replay holder until a game is watched) costs little.
    struct BlockRelease {
        void operator()(ZorIZProfileBlock* block) const;
    };
    std::unique_ptr<ZorIZProfileBlock, BlockRelease> mBlock;
    const uint8_t*                                   mWatchedRecord            = nullptr;
    char                                             mDateText[kDateTextBytes] = {};
    bool                                             mIsOwn;
    bool                                             mLoadedThisRun = false;
    std::unique_ptr<IxoOSVersionAnswer>              mVersionAnswer;
    std::unique_ptr<IxoOSAuthAnswer>                 mLoginAnswer;
    int32_t                                          mUploadStatus = 0;
    int32_t                                          mUploadMode   = 0;
    std::unique_ptr<IxoOSGameAnswer>                 mDownloadAnswer;
    IxoObject*                                       mScreenToNotify = nullptr;
    int32_t                                          mDownloadKind   = 0;
    int32_t                                          mDownloadMode   = 0;
    int32_t                                          mDownloadFailed = 0;
};
