// ZorIZProfile: finished games, uploads, downloads, the watched record and the built-in recorded games.
#include "engine/core/IxoDebug.h"
#include "engine/core/IxoFactory.h"
#include "engine/core/IxoOS.h"
#include "engine/core/IxoRecordScramble.h"
#include "engine/resource/IxoFileData.h"
#include "game/profile/ZorIZProfile.h"
#include "game/session/KorPloGame.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameMode.h"
#include "rules/match/qePlayer.h"

#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>

namespace {

static_assert(ZorIZProfileBlock::kModeCount == kZorIZModeCount);
constexpr const char* kPeriodNames[ZorIZProfile::kPeriodCount] = {"today", "week", "month", "alltime"};
constexpr int32_t     kPeriodToday                             = 0;
constexpr int32_t     kPeriodAllTime                           = 3;

// The built-in recorded game file, by byte offset: the flag, the record, the name.
constexpr size_t kFileRecord = IxoRecordFile::kRecord;
constexpr size_t kFileName   = IxoRecordFile::kName;
constexpr size_t kNameBytes  = ZorIZProfileBlock::kNameBytes;
static_assert(kFileName + kNameBytes == size_t(ZorIZProfile::kBuiltInRecordBytes));
static_assert(IxoRecordFile::kBytes == size_t(ZorIZProfile::kBuiltInRecordBytes));
// Set at start: the file of each slot (today 0..3, all time 4..7) is still as stored.
bool gBuiltInAsStored[ZorIZProfile::kBuiltInRecordCount] = {true, true, true, true, true, true, true, true};

// A name field of 16 bytes, terminated or not, as a text.
void copyName(char (&out)[kNameBytes + 1], const char* field)
{
    std::memset(out, 0, sizeof out);
    std::memcpy(out, field, strnlen(field, kNameBytes));
}

} // namespace

const char* ZorIZProfile::periodName(int32_t period)
{
    return period >= 0 && period < kPeriodCount ? kPeriodNames[period] : "";
}

void ZorIZProfile::swapRecordByteOrder(uint8_t* record)
{
    IxoRecordFile::swapByteOrder(record);
}

void ZorIZProfile::resetBuiltInRecords()
{
    for (bool& asStored : gBuiltInAsStored)
        asStored = true;
}

ZorIZProfile& ZorIZProfile::own()
{
    ZorIZProfile* profile = mHost->ownProfile();
    return profile != nullptr ? *profile : *this;
}

void ZorIZProfile::storeGame(KorPloGame& session)
{
    if (!IxoDebug_assert(mIsOwn, "storeGame( ): games are stored in the own profile"))
        return;
    if (!session.player().guardIntact()) {
        IxoDebug_print(
            "ZorIZProfile::storeGame: the match's guarded values were altered; nothing is stored\n");
        return;
    }
    const int32_t m = session.mode();
    if (!IxoDebug_assert(zorizIsMode(m), "storeGame( ): zorizIsMode(m)"))
        return;
    ZorIZProfileBlock& b = *mBlock;
    if (!mLoggedIn) {
        b.uploadFlags[m] = 0;
        return;
    }
    if (m == kZorIZModeSprint && !session.won())
        return;
    const bool better =
        m == kZorIZModeSprint ? session.stats().timeMs < b.best[m] : session.stats().score > b.best[m];
    if (better)
        b.best[m] = m == kZorIZModeSprint ? session.stats().timeMs : session.stats().score;
    const time_t now = time(nullptr);
    dateText(now);
    if (b.uploadFlags[m] != 0 && !better)
        return;

    b.uploadFlags[m]   = 1;
    GameRecord& record = b.uploads[m];
    std::memset(&record, 0, sizeof record);
    record.level     = session.stats().level;
    record.duration  = session.stats().timeMs;
    record.timeStamp = static_cast<uint32_t>(now);
    record.qpm       = session.stats().piecesPerMinute;
    record.lpm       = session.stats().linesPerMinute;
    record.lines     = session.stats().lines;
    std::strncpy(record.ruleSetName, zorizRuleSetName(m), sizeof record.ruleSetName - 1);
    std::strncpy(record.modeName, zorizModeName(m), sizeof record.modeName - 1);
    record.score = session.stats().score;
    KorPloReplay::storeText(record, session.replayData(), KorPloReplay::kDataBytes);
    if (better) {
        b.personalBest[m] = record;
        KorPloReplay::decodeText(b.personalBest[m]);
    }
    // On disk as soon as it is in the profile: a run that never reaches its normal end (killed,
    // a power cut) keeps the game and its upload flag.
    save();
}

void ZorIZProfile::uploadPendingRecords()
{
    ZorIZProfileBlock& b = *mBlock;
    if (!mLoggedIn) {
        std::memset(b.uploadFlags, 0, sizeof b.uploadFlags);
        return;
    }
    for (int32_t m = 0; m < kZorIZModeCount; ++m) {
        if (b.uploadFlags[m] == 0)
            continue;
        mUploadStatus = kIxoOSAnswerPending;
        mUploadMode   = m;
        mHost->setPendingRequest(this, kZorIZRequestUpload);
        if (IxoOS::cInstance != nullptr)
            IxoOS::cInstance->IxoOSApp_vektServerUploadGame(mHost->serviceAccessKey(), b.accountId,
                                                            &b.uploads[m], &mUploadStatus);
        return;
    }
}

void ZorIZProfile::onUploadAnswer()
{
    if (!answerFinished(mUploadStatus))
        return;
    const bool sent = mUploadStatus == kIxoOSAnswerSuccess;
    // Idle before the next record goes, so the next upload's pending status is its own.
    mUploadStatus = 0;
    if (!zorizIsMode(mUploadMode))
        return;
    // A flag that changed is saved at once, so a later run neither sends a game again nor
    // forgets one. A guest has no flags to keep (a guest's save also resets the settings).
    uint8_t&      flag    = mBlock->uploadFlags[mUploadMode];
    const uint8_t wanted  = sent ? 0 : 1;
    const bool    changed = flag != wanted;
    flag                  = wanted;
    if (changed && mLoggedIn && mIsOwn)
        save();
    if (sent)
        uploadPendingRecords();
}

void ZorIZProfile::startDownload(int32_t mode, int32_t period, IxoObject* screen, int32_t type)
{
    if (!IxoDebug_assert(zorizIsMode(mode) && period >= 0 && period < kPeriodCount,
                         "startDownload( ): a mode 0..3 and a period 0..3"))
        return;
    mDownloadMode   = mode;
    mScreenToNotify = screen;
    std::memset(mDownloadAnswer.get(), 0, sizeof(IxoOSGameAnswer));
    mDownloadAnswer->status = kIxoOSAnswerPending;
    mHost->setPendingRequest(this, type);
    if (IxoOS::cInstance == nullptr)
        return;
    if (type == kZorIZRequestPersonalBest)
        IxoOS::cInstance->IxoOSApp_vektServerDownloadMyBestGame(mHost->serviceAccessKey(),
                                                                own().block().accountId, zorizModeName(mode),
                                                                periodName(period), mDownloadAnswer.get());
    else
        IxoOS::cInstance->IxoOSApp_vektServerDownloadBestGame(mHost->serviceAccessKey(), zorizModeName(mode),
                                                              periodName(period), mDownloadAnswer.get());
}

void ZorIZProfile::downloadPersonalBest(int32_t mode, int32_t period, IxoObject* screen)
{
    mDownloadKind = kDownloadPersonal;
    startDownload(mode, period, screen, kZorIZRequestPersonalBest);
}

void ZorIZProfile::downloadBest(int32_t mode, int32_t period, IxoObject* screen)
{
    if (period == kPeriodToday)
        mDownloadKind = kDownloadToday;
    else if (period == kPeriodAllTime)
        mDownloadKind = kDownloadAllTime;
    startDownload(mode, period, screen, kZorIZRequestBestGame);
}

void ZorIZProfile::onDownloadAnswer()
{
    IxoOSGameAnswer& answer = *mDownloadAnswer;
    if (!answerFinished(answer.status))
        return;
    GameRecord&   game   = answer.game;
    const int32_t m      = mDownloadMode;
    bool          failed = answer.status != kIxoOSAnswerSuccess;
    if (!failed && game.replay[0] == '\0') {
        mWatchedRecord = nullptr;
        selectWatchedRecord();
        mDownloadFailed = 0;
    } else if (!failed) {
        // The platform cuts the text to its field; a text that still runs to the end of it is
        // refused by the decoding.
        if (KorPloReplay::decodeText(game) && KorPloReplay::playable(game.replay, sizeof game.replay, m)) {
            mWatchedRecord            = game.replay;
            ZorIZProfileBlock& caches = own().block();
            if (mDownloadKind == kDownloadPersonal) {
                caches.personalBest[m] = game;
                int32_t& best          = caches.best[m];
                if (m == kZorIZModeSprint ? game.duration < best : game.score > best)
                    best = m == kZorIZModeSprint ? game.duration : game.score;
            } else if (mDownloadKind == kDownloadToday || mDownloadKind == kDownloadAllTime) {
                const bool today                           = mDownloadKind == kDownloadToday;
                (today ? caches.today : caches.allTime)[m] = game;
                std::memcpy(today ? caches.todayNames[m] : caches.allTimeNames[m], answer.userName,
                            kNameBytes);
            }
            mDisplayName.setText(
                std::string(answer.userName, strnlen(answer.userName, sizeof answer.userName)).c_str());
            dateText(game.timeStamp);
        } else {
            // Not a game of the mode asked for: neither kept nor shown, as if the service had failed.
            IxoDebug_print("ZorIZProfile: a downloaded game of mode %d is not playable and is dropped\n", m);
            failed = true;
        }
    }
    if (failed) {
        mWatchedRecord = nullptr;
        selectWatchedRecord();
        mDownloadFailed = mDownloadKind != kDownloadPersonal ? 1 : 0;
    }
    answer.status = 0;
    notify(kZorIZCommandDownloadAnswer);
}

bool ZorIZProfile::watchCached(const GameRecord& record, const char* player)
{
    if (KorPloReplay::isEmpty(record) ||
        !KorPloReplay::playable(record.replay, sizeof record.replay, mDownloadMode))
        return false;
    char name[kNameBytes + 1];
    copyName(name, player);
    mWatchedRecord = record.replay;
    mDisplayName.setText(name);
    dateText(record.timeStamp);
    return true;
}

void ZorIZProfile::selectWatchedRecord()
{
    const int32_t m = mDownloadMode;
    if (!zorizIsMode(m))
        return;
    ZorIZProfileBlock& caches = own().block();
    switch (mDownloadKind) {
    case kDownloadPersonal:
        // No personal best kept: the watched record stays as it is.
        watchCached(caches.personalBest[m], caches.lastUser);
        break;
    case kDownloadToday:
        if (!watchCached(caches.today[m], caches.todayNames[m]))
            loadBuiltInRecord();
        break;
    case kDownloadAllTime:
        if (!watchCached(caches.allTime[m], caches.allTimeNames[m]))
            loadBuiltInRecord();
        break;
    default:
        break;
    }
}

void ZorIZProfile::loadBuiltInRecord()
{
    const int32_t m = mDownloadMode;
    if (!zorizIsMode(m) || (mDownloadKind != kDownloadToday && mDownloadKind != kDownloadAllTime))
        return;
    mWatchedRecord             = nullptr;
    const int32_t      slot    = (mDownloadKind == kDownloadToday ? 0 : kZorIZModeCount) + m;
    const int32_t      id      = kBuiltInRecordFirstId + slot;
    IxoFactory*        factory = mHost->gameFactory();
    const IxoFileData* file =
        factory != nullptr ? dynamic_cast<const IxoFileData*>(factory->getProduct(id)) : nullptr;
    if (file == nullptr) {
        IxoDebug_print("ZorIZProfile::loadBuiltInRecord: recorded game %d is not there\n", id);
        return;
    }
    // A missing or short file loads as an empty or partial buffer: only a whole one is read.
    uint8_t* bytes = file->buffer().data();
    if (bytes == nullptr || file->buffer().size() < kBuiltInRecordBytes || bytes[0] > 1) {
        IxoDebug_print("ZorIZProfile::loadBuiltInRecord: recorded game %d is short or has no byte order\n",
                       id);
        return;
    }
    uint8_t* record = bytes + kFileRecord;
    if (gBuiltInAsStored[slot]) {
        gBuiltInAsStored[slot] = false;
        IxoRecordFile::open(bytes, size_t(kBuiltInRecordBytes)); // a longer buffer: its first bytes
    }
    uint8_t* replay = record + offsetof(GameRecord, replay);
    if (!KorPloReplay::playable(replay, GameRecord::kReplayBytes, m)) {
        IxoDebug_print("ZorIZProfile::loadBuiltInRecord: recorded game %d is not a game of mode %d\n", id, m);
        return;
    }
    // The record lies one byte into the file: its fields are read byte-wise.
    uint32_t timeStamp = 0;
    std::memcpy(&timeStamp, record + offsetof(GameRecord, timeStamp), sizeof timeStamp);
    char name[kNameBytes + 1];
    copyName(name, reinterpret_cast<const char*>(bytes + kFileName));
    mWatchedRecord = replay;
    mDisplayName.setText(name);
    dateText(timeStamp);
}
