// Tests for finished games in the profile: storing, the upload chain, the download answers, the
// watched record and the built-in recorded game files.
#include "tests/game/GameFixtures.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloFakeProfileHost.h"
#include "tests/support/PloScopedTimeZone.h"

#include "engine/core/IxoTextCodec.h"
#include "game/profile/ZorIZProfile.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameMode.h"
#include "rules/match/qePlayer.h"
#include "tools/qvrmake/KorPloRecordedGameMaker.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace KorPloReplay;

constexpr int32_t kAccount = 4711;
constexpr int     kSprint  = 2;

// Replay data of a mode as a played game leaves it: header {9, 20 + n, mode, seed, n} and n
// stream bytes of a pattern.
std::vector<uint8_t> replayData(int mode, uint32_t n, uint16_t seed = 0x1234)
{
    std::vector<uint8_t> data(kDataBytes, 0);
    setWord(data.data(), kWordMagic, 9);
    setWord(data.data(), kWordLength, uint32_t(kHeaderBytes) + n);
    setWord(data.data(), kWordMode, uint32_t(mode));
    setWord(data.data(), kWordSeed, seed);
    setWord(data.data(), kWordStreamLength, n);
    for (uint32_t i = 0; i < n; ++i)
        data[kHeaderBytes + i] = uint8_t(i * 7 + mode + 1);
    return data;
}

std::unique_ptr<GameRecord> gameRecord(int mode, int32_t score, int32_t duration, uint32_t n = 100)
{
    auto record = std::make_unique<GameRecord>();
    std::memset(record.get(), 0, sizeof(GameRecord));
    record->level     = 3;
    record->timeStamp = 1237120496u; // 2009-03-15 12:34:56 UTC
    record->qpm       = 40;
    record->lpm       = 12;
    record->lines     = 25;
    record->duration  = duration;
    record->score     = score;
    std::strcpy(record->modeName, zorizModeName(mode));
    const std::vector<uint8_t> data = replayData(mode, n);
    storeBytes(*record, data.data(), data.size());
    return record;
}

bool sameReplay(const uint8_t* a, const uint8_t* b)
{
    return std::memcmp(a, b, usedLength(a, kDataBytes)) == 0 &&
           usedLength(a, kDataBytes) == usedLength(b, kDataBytes);
}

// The own profile and the replay holder on one fake platform that also serves the resources.
class ZorIZProfileRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZorIZProfile::resetBuiltInRecords();
        host.own               = &own;
        host.gameFactoryObject = &resources.factory;
        for (const ModeSetup& setup : cModes)
            resources.addRuleFile(setup.ruleId, setup.ruleFile, smallRuleFile());
    }
    void TearDown() override { ZorIZProfile::resetBuiltInRecords(); }

    PloFakeOS& os() { return resources.os; }

    void logIn()
    {
        own.userName().setText("alice");
        own.password().setText("secret");
        own.login(nullptr);
        if (!own.isLoggedIn()) {
            ASSERT_FALSE(os().serviceCalls().empty());
            os().serviceCalls().back().auth->accountId = kAccount;
            os().serviceCalls().back().auth->status    = kIxoOSAnswerSuccess;
            own.onServerAnswer(kZorIZRequestLogin);
        }
        ASSERT_TRUE(own.isLoggedIn());
        os().serviceCalls().clear();
    }

    // A finished game of the mode on the small rule file: played to its end with no keys.
    std::unique_ptr<RecordingGame> finishedGame(int mode)
    {
        const ModeSetup& setup = cModes[mode];
        auto game = std::make_unique<RecordingGame>(mode, resources.resource(setup.ruleId), setup.linesIndex,
                                                    setup.rateIndex);
        EXPECT_TRUE(game->startGame(0x30000u + uint32_t(mode), 0x5EED, 0, false));
        for (int frame = 0; frame < 100000 && !game->over(); ++frame)
            game->step(0.1f);
        EXPECT_TRUE(game->over());
        return game;
    }

    // A built-in record file served under its id.
    void serveBuiltIn(int32_t id, std::vector<uint8_t> bytes)
    {
        resources.addPackedFile(id, "pv" + std::to_string(id) + ".qvr", std::move(bytes));
    }

    GameResources      resources;
    PloFakeProfileHost host;
    ZorIZProfile       own{1, &host};
    ZorIZProfile       holder{0, &host};
    PloCommandRecorder screen;
};

} // namespace

// The order of storing: the guard, the login, a lost sprint, the best result (kept even when the
// record is not), the waiting flag, the record filled from nothing, the personal best decoded.
TEST_F(ZorIZProfileRecords, StoreGameFollowsItsOrderInEveryMode)
{
    struct Case {
        const char* name;
        int         mode;
        bool        loggedIn, tampered, won;
        int32_t     score, timeMs;
        int32_t     bestBefore;
        uint8_t     flagBefore;
        // expected
        uint8_t flag;
        int32_t best;
        bool    stored, personalBest;
    } cases[] = {
        {"the guard says altered", 0, true, true, false, 900, 60000, -1, 0, 0, -1, false, false},
        {"logged out drops the waiting record", 1, false, false, false, 900, 60000, -1, 1, 0, -1, false,
         false},
        {"a lost sprint changes nothing", kSprint, true, false, false, 900, 30000, 999999999, 1, 1, 999999999,
         false, false},
        {"the first game ever", 0, true, false, false, 0, 60000, -1, 0, 1, 0, true, true},
        {"better replaces a waiting record", 3, true, false, false, 5000, 60000, 4000, 1, 1, 5000, true,
         true},
        {"not better keeps the waiting record", 3, true, false, false, 4000, 60000, 4000, 1, 1, 4000, false,
         false},
        {"not better with nothing waiting is stored", 1, true, false, false, 300, 60000, 4000, 0, 1, 4000,
         true, false},
        {"a faster sprint", kSprint, true, false, true, 100, 29000, 30000, 1, 1, 29000, true, true},
        {"a slower sprint, nothing waiting", kSprint, true, false, true, 100, 31000, 30000, 0, 1, 30000, true,
         false},
        {"a slower sprint keeps the waiting one", kSprint, true, false, true, 100, 31000, 30000, 1, 1, 30000,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZorIZProfileBlock& b = own.block();
        if (c.loggedIn)
            logIn();
        else
            own.logout();
        own.reset(true);
        b.accountId           = c.loggedIn ? kAccount : -1;
        b.best[c.mode]        = c.bestBefore;
        b.uploadFlags[c.mode] = c.flagBefore;
        std::memset(&b.uploads[c.mode], 0x5A, sizeof(GameRecord)); // stale bytes of an earlier record
        b.uploads[c.mode].score         = 77;
        const GameRecord personalBefore = b.personalBest[c.mode];

        std::unique_ptr<RecordingGame> game = finishedGame(c.mode);
        game->statsToSet().score            = c.score;
        game->statsToSet().timeMs           = c.timeMs;
        game->statsToSet().level            = 4;
        game->statsToSet().lines            = 17;
        game->statsToSet().piecesPerMinute  = 41;
        game->statsToSet().linesPerMinute   = 9;
        if (c.won)
            game->setWon();
        if (c.tampered)
            game->player().tamperGuard().storedWord(qeTamperGuard::kScore) ^= 0x40u;

        const uint32_t before = uint32_t(time(nullptr));
        own.storeGame(*game);
        const uint32_t after = uint32_t(time(nullptr));

        EXPECT_EQ(b.uploadFlags[c.mode], c.flag);
        EXPECT_EQ(b.best[c.mode], c.best);
        const GameRecord& up = b.uploads[c.mode];
        if (c.stored) {
            EXPECT_EQ(up.level, 4);
            EXPECT_EQ(up.duration, c.timeMs);
            EXPECT_GE(up.timeStamp, before);
            EXPECT_LE(up.timeStamp, after);
            EXPECT_EQ(up.qpm, 41);
            EXPECT_EQ(up.lpm, 9);
            EXPECT_EQ(up.lines, 17);
            EXPECT_STREQ(up.ruleSetName, zorizRuleSetName(c.mode));
            EXPECT_STREQ(up.modeName, zorizModeName(c.mode));
            EXPECT_EQ(up.score, c.score);
            // Zeroed before it was filled: the reserved bytes and everything after the text.
            EXPECT_EQ(up.reserved[0] | up.reserved[1] | up.reserved[2], 0);
            const size_t text = strnlen(reinterpret_cast<const char*>(up.replay), sizeof up.replay);
            EXPECT_EQ(text, encodeText6Length(usedLength(game->replayData(), kDataBytes)));
            for (size_t i = text; i < sizeof up.replay; ++i)
                ASSERT_EQ(up.replay[i], 0) << i;
            for (size_t i = std::strlen(up.modeName); i < sizeof up.modeName; ++i)
                ASSERT_EQ(up.modeName[i], 0) << i;
            auto decoded = std::make_unique<GameRecord>(up);
            ASSERT_TRUE(decodeText(*decoded));
            EXPECT_TRUE(sameReplay(decoded->replay, game->replayData()));
        } else {
            EXPECT_EQ(up.score, 77);
            EXPECT_EQ(up.level, 0x5A5A5A5A);
        }
        const GameRecord& pb = b.personalBest[c.mode];
        if (c.personalBest) {
            EXPECT_EQ(pb.score, c.score);
            EXPECT_EQ(pb.duration, c.timeMs);
            EXPECT_TRUE(sameReplay(pb.replay, game->replayData()))
                << "the personal best holds the decoded bytes";
            EXPECT_TRUE(playable(pb.replay, sizeof pb.replay, c.mode));
        } else {
            EXPECT_EQ(std::memcmp(&pb, &personalBefore, sizeof pb), 0);
        }
    }
}

// Flagged records go one at a time in mode order; a failure keeps the flag for the next run.
TEST_F(ZorIZProfileRecords, UploadsGoOneModeAtATimeAndAFailureKeepsTheRecord)
{
    logIn();
    ZorIZProfileBlock& b = own.block();
    b.uploadFlags[1]     = 1;
    b.uploadFlags[3]     = 1;
    b.uploads[1].score   = 111;
    b.uploads[3].score   = 333;

    own.uploadPendingRecords();
    ASSERT_EQ(os().serviceCalls().size(), 1u);
    EXPECT_EQ(os().serviceCalls()[0].operation, "UploadGame");
    EXPECT_EQ(os().serviceCalls()[0].args,
              (std::vector<std::string>{host.accessKey, std::to_string(kAccount)}));
    EXPECT_EQ(os().serviceCalls()[0].record, &b.uploads[1]);
    EXPECT_EQ(own.uploadStatus(), kIxoOSAnswerPending);
    EXPECT_EQ(host.pendingType, kZorIZRequestUpload);
    EXPECT_EQ(host.pendingProfile, &own);

    // Still pending: every frame's call does nothing.
    own.onServerAnswer(kZorIZRequestUpload);
    EXPECT_EQ(os().serviceCalls().size(), 1u);

    // Success: mode 1 is done and mode 3 goes.
    *os().serviceCalls()[0].uploadStatus = kIxoOSAnswerSuccess;
    own.onServerAnswer(kZorIZRequestUpload);
    EXPECT_EQ(b.uploadFlags[1], 0);
    ASSERT_EQ(os().serviceCalls().size(), 2u);
    EXPECT_EQ(os().serviceCalls()[1].record, &b.uploads[3]);
    EXPECT_EQ(own.uploadMode(), 3);
    EXPECT_EQ(own.uploadStatus(), kIxoOSAnswerPending);

    // Both failures keep the record flagged and send nothing more.
    for (int32_t failure : {kIxoOSAnswerFailure, 4}) {
        b.uploadFlags[3]   = 0;
        own.uploadStatus() = failure;
        own.onServerAnswer(kZorIZRequestUpload);
        EXPECT_EQ(b.uploadFlags[3], 1);
        EXPECT_EQ(own.uploadStatus(), 0);
        EXPECT_EQ(os().serviceCalls().size(), 2u);
    }
    EXPECT_EQ(b.uploads[3].score, 333) << "the record stays";

    // The next trigger sends it again; its success ends the chain.
    own.uploadPendingRecords();
    ASSERT_EQ(os().serviceCalls().size(), 3u);
    *os().serviceCalls()[2].uploadStatus = kIxoOSAnswerSuccess;
    own.onServerAnswer(kZorIZRequestUpload);
    EXPECT_EQ(b.uploadFlags[3], 0);
    EXPECT_EQ(os().serviceCalls().size(), 3u);
    EXPECT_EQ(own.uploadStatus(), 0);

    // A player who is not logged in sends nothing and drops what waits.
    b.uploadFlags[0] = 1;
    b.uploadFlags[2] = 1;
    own.logout();
    b.uploadFlags[0] = 1;
    b.uploadFlags[2] = 1;
    os().serviceCalls().clear();
    own.uploadPendingRecords();
    EXPECT_TRUE(os().serviceCalls().empty());
    EXPECT_EQ(b.uploadFlags[0] | b.uploadFlags[2], 0);
}

// The download requests, and every answer status.
TEST_F(ZorIZProfileRecords, DownloadAnswersCacheAndShowOnlyAPlayableGameOfTheMode)
{
    PloScopedTimeZone zone("UTC");
    logIn();
    own.block().best[kSprint] = 50000;

    holder.downloadPersonalBest(kSprint, 3, &screen);
    ASSERT_EQ(os().serviceCalls().size(), 1u);
    EXPECT_EQ(os().serviceCalls()[0].operation, "DownloadMyBestGame");
    EXPECT_EQ(os().serviceCalls()[0].args,
              (std::vector<std::string>{host.accessKey, std::to_string(kAccount), "sprint", "alltime"}));
    EXPECT_EQ(host.pendingType, kZorIZRequestPersonalBest);
    EXPECT_EQ(host.pendingProfile, &holder);
    EXPECT_EQ(holder.downloadAnswer().status, kIxoOSAnswerPending);

    // The answer arrives in text form, without the names (the service does not send them).
    IxoOSGameAnswer& answer = holder.downloadAnswer();
    auto             played = gameRecord(kSprint, 8000, 41000);
    answer.game             = *played;
    std::memset(answer.game.modeName, 0, sizeof answer.game.modeName);
    ASSERT_TRUE(encodeText(answer.game));
    std::strcpy(answer.userName, "SOMEONE WITH A VERY LONG NAME");
    answer.status = kIxoOSAnswerSuccess;
    holder.onServerAnswer(kZorIZRequestPersonalBest);
    EXPECT_EQ(screen.commands, std::vector<int32_t>{kZorIZCommandDownloadAnswer});
    EXPECT_EQ(answer.status, 0);
    ASSERT_EQ(holder.watchedRecord(), answer.game.replay);
    EXPECT_TRUE(sameReplay(holder.watchedRecord(), played->replay));
    EXPECT_EQ(own.block().personalBest[kSprint].score, 8000);
    EXPECT_TRUE(sameReplay(own.block().personalBest[kSprint].replay, played->replay));
    EXPECT_EQ(own.block().best[kSprint], 41000) << "a shorter sprint time";
    EXPECT_STREQ(holder.displayName().getText(), "SOMEONE WITH A VERY LONG NAME");
    EXPECT_STREQ(holder.dateTextBuffer(), "03/15/2009");
    holder.onServerAnswer(kZorIZRequestPersonalBest);
    EXPECT_EQ(screen.commands.size(), 1u) << "an answer is taken once";

    // Best of today and of all time go into their caches with the first 16 bytes of the name.
    struct Kind {
        int         period;
        GameRecord* cache;
        char*       names;
        int32_t     type;
    } kinds[] = {
        {0, own.block().today, &own.block().todayNames[0][0], kZorIZRequestBestGame},
        {3, own.block().allTime, &own.block().allTimeNames[0][0], kZorIZRequestBestGame},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.period);
        holder.downloadBest(1, k.period, &screen);
        EXPECT_EQ(os().serviceCalls().back().operation, "DownloadBestGame");
        EXPECT_EQ(
            os().serviceCalls().back().args,
            (std::vector<std::string>{host.accessKey, "challenge", ZorIZProfile::periodName(k.period)}));
        auto best   = gameRecord(1, 90000 + k.period, 600000);
        answer.game = *best;
        ASSERT_TRUE(encodeText(answer.game));
        std::strcpy(answer.userName, "ABCDEFGHIJKLMNOPQRS");
        answer.status = kIxoOSAnswerSuccess;
        holder.onServerAnswer(k.type);
        EXPECT_EQ(holder.watchedRecord(), answer.game.replay);
        EXPECT_EQ(k.cache[1].score, 90000 + k.period);
        EXPECT_EQ(std::string(k.names + 16, 16), "ABCDEFGHIJKLMNOP");
    }
    // The other periods leave the kind as it was: all time here.
    holder.downloadBest(1, 1, &screen);
    EXPECT_EQ(os().serviceCalls().back().args[2], "week");
    EXPECT_EQ(holder.downloadKind(), ZorIZProfile::kDownloadAllTime);
}

// A downloaded record that is not a whole game of the mode asked for is neither kept nor shown;
// failures and empty answers fall back to the caches and the built-in game.
TEST_F(ZorIZProfileRecords, UnplayableAnswersAndFailuresFallBack)
{
    logIn();
    struct Case {
        const char*          name;
        int32_t              status;
        std::vector<uint8_t> data; // empty: the answer has no replay text
        bool                 damageText;
        int32_t              failed;
    } cases[] = {
        {"no game", kIxoOSAnswerSuccess, {}, false, 0},
        {"a game of another mode", kIxoOSAnswerSuccess, replayData(1, 50), false, 1},
        {"word 0 not 9", kIxoOSAnswerSuccess,
         [] {
             auto d = replayData(0, 50);
             setWord(d.data(), kWordMagic, 8);
             return d;
         }(),
         false, 1},
        {"a mode word outside 0..3", kIxoOSAnswerSuccess,
         [] {
             auto d = replayData(0, 50);
             setWord(d.data(), kWordMode, 7);
             return d;
         }(),
         false, 1},
        {"stream length not length - 20", kIxoOSAnswerSuccess,
         [] {
             auto d = replayData(0, 50);
             setWord(d.data(), kWordStreamLength, 49);
             return d;
         }(),
         false, 1},
        {"a text with a character outside the alphabet", kIxoOSAnswerSuccess, replayData(0, 50), true, 1},
        {"failure", kIxoOSAnswerFailure, {}, false, 1},
        {"the other failure", 4, {}, false, 1},
    };
    const std::vector<uint8_t> builtIn =
        KorPloRecordedGameMaker::fileBytes(*gameRecord(0, 1234, 90000), "Built In", false);
    serveBuiltIn(1004, builtIn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.commands.clear();
        holder.downloadBest(0, 0, &screen);
        IxoOSGameAnswer& answer = holder.downloadAnswer();
        if (!c.data.empty()) {
            answer.game.score = 5;
            ASSERT_TRUE(storeText(answer.game, c.data.data(), c.data.size()));
            if (c.damageText)
                answer.game.replay[5] = '"';
        }
        answer.status = c.status;
        holder.onServerAnswer(kZorIZRequestBestGame);
        EXPECT_EQ(screen.commands, std::vector<int32_t>{kZorIZCommandDownloadAnswer});
        EXPECT_EQ(own.block().today[0].score, -1) << "nothing is cached";
        EXPECT_EQ(holder.downloadFailed(), c.failed);
        ASSERT_NE(holder.watchedRecord(), nullptr) << "the built-in game of the mode";
        EXPECT_NE(holder.watchedRecord(), answer.game.replay);
        EXPECT_STREQ(holder.displayName().getText(), "Built In");
    }
    // The personal best falls back to nothing: a failure reads as "not yet played".
    holder.downloadPersonalBest(0, 3, &screen);
    holder.downloadAnswer().status = kIxoOSAnswerFailure;
    holder.onServerAnswer(kZorIZRequestPersonalBest);
    EXPECT_EQ(holder.watchedRecord(), nullptr);
    EXPECT_EQ(holder.downloadFailed(), 0);
    // Still pending or idle: nothing, and no command.
    screen.commands.clear();
    holder.downloadBest(0, 0, &screen);
    holder.onServerAnswer(kZorIZRequestBestGame);
    holder.downloadAnswer().status = 0;
    holder.onServerAnswer(kZorIZRequestBestGame);
    EXPECT_TRUE(screen.commands.empty());
}

// Watching picks the cache of the kind, the built-in game when it is empty, and for the personal
// best nothing new.
TEST_F(ZorIZProfileRecords, SelectWatchedRecordUsesTheCacheOfTheKind)
{
    PloScopedTimeZone zone("UTC");
    logIn();
    ZorIZProfileBlock& b = own.block();
    serveBuiltIn(1006, KorPloRecordedGameMaker::fileBytes(*gameRecord(2, 10, 60000), "Today Builtin", false));
    serveBuiltIn(1010,
                 KorPloRecordedGameMaker::fileBytes(*gameRecord(2, 11, 50000), "Alltime Builtin", false));
    auto failDownload = [&](int period) {
        if (period < 0)
            holder.downloadPersonalBest(kSprint, 3, nullptr);
        else
            holder.downloadBest(kSprint, period, nullptr);
        holder.downloadAnswer().status = kIxoOSAnswerFailure;
        holder.onServerAnswer(period < 0 ? kZorIZRequestPersonalBest : kZorIZRequestBestGame);
    };

    failDownload(0);
    EXPECT_STREQ(holder.displayName().getText(), "Today Builtin");
    failDownload(3);
    EXPECT_STREQ(holder.displayName().getText(), "Alltime Builtin");

    b.today[kSprint] = *gameRecord(kSprint, 300, 40000);
    std::memcpy(b.todayNames[kSprint], "SIXTEEN CHARS XYZ", 16);
    failDownload(0);
    EXPECT_EQ(holder.watchedRecord(), b.today[kSprint].replay);
    EXPECT_STREQ(holder.displayName().getText(), "SIXTEEN CHARS XY");
    EXPECT_STREQ(holder.dateTextBuffer(), "03/15/2009");

    // A kept record that is not a game of the mode is passed over for the built-in one.
    b.allTime[kSprint] = *gameRecord(1, 300, 40000);
    failDownload(3);
    EXPECT_STREQ(holder.displayName().getText(), "Alltime Builtin");

    // The personal best: the cache with the own last user, or nothing.
    failDownload(-1);
    EXPECT_EQ(holder.watchedRecord(), nullptr);
    b.personalBest[kSprint] = *gameRecord(kSprint, 300, 40000);
    failDownload(-1);
    EXPECT_EQ(holder.watchedRecord(), b.personalBest[kSprint].replay);
    EXPECT_STREQ(holder.displayName().getText(), "alice");
}

// The built-in files: either byte order; a short file, an unknown order flag, a damaged record or
// no file at all give no record and a log line, never a read past the bytes.
TEST_F(ZorIZProfileRecords, BuiltInFilesOfEitherOrderAndHostileOnes)
{
    PloScopedTimeZone zone("UTC");
    auto              record = gameRecord(3, 2222, 123456, 500);
    struct Case {
        const char*          name;
        int                  mode, period;
        std::vector<uint8_t> file;
        bool                 served;
        bool                 shown;
    } cases[] = {
        {"little-endian", 3, 0, KorPloRecordedGameMaker::fileBytes(*record, "Little", false), true, true},
        {"big-endian", 3, 3, KorPloRecordedGameMaker::fileBytes(*record, "Big", true), true, true},
        {"a byte short", 0, 0,
         [&] {
             auto f = KorPloRecordedGameMaker::fileBytes(*gameRecord(0, 1, 1), "Short", false);
             f.pop_back();
             return f;
         }(),
         true, false},
        {"order flag 2", 1, 0,
         [&] {
             auto f = KorPloRecordedGameMaker::fileBytes(*gameRecord(1, 1, 1), "Flag", false);
             f[0]   = 2;
             return f;
         }(),
         true, false},
        {"damaged record", 2, 0,
         [&] {
             auto f = KorPloRecordedGameMaker::fileBytes(*gameRecord(2, 1, 1), "Damaged", false);
             f[1 + offsetof(GameRecord, replay)] ^= 0x01;
             return f;
         }(),
         true, false},
        {"empty file", 0, 3, {}, true, false},
        {"no such file", 1, 3, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = ZorIZProfile::kBuiltInRecordFirstId + (c.period == 0 ? 0 : 4) + c.mode;
        if (c.served)
            serveBuiltIn(id, c.file);
        PloDebugCapture capture;
        holder.downloadBest(c.mode, c.period, nullptr);
        holder.downloadAnswer().status = kIxoOSAnswerFailure;
        holder.onServerAnswer(kZorIZRequestBestGame);
        if (!c.shown) {
            EXPECT_EQ(holder.watchedRecord(), nullptr);
            EXPECT_TRUE(capture.contains("loadBuiltInRecord")) << "a log line says why";
            continue;
        }
        ASSERT_NE(holder.watchedRecord(), nullptr);
        EXPECT_TRUE(sameReplay(holder.watchedRecord(), record->replay));
        EXPECT_EQ(holder.currentMode(), 3);
        EXPECT_STREQ(holder.dateTextBuffer(), "03/15/2009");
        // Every integer is in host order now, wherever the file came from.
        const uint8_t* r     = holder.watchedRecord() - offsetof(GameRecord, replay);
        int32_t        score = 0, duration = 0;
        std::memcpy(&score, r + offsetof(GameRecord, score), 4);
        std::memcpy(&duration, r + offsetof(GameRecord, duration), 4);
        EXPECT_EQ(score, 2222);
        EXPECT_EQ(duration, 123456);
        EXPECT_STREQ(holder.displayName().getText(), c.period == 0 ? "Little" : "Big");

        // Unscrambled and turned only at the first use in the run.
        holder.loadBuiltInRecord();
        ASSERT_NE(holder.watchedRecord(), nullptr);
        EXPECT_TRUE(sameReplay(holder.watchedRecord(), record->replay));
        EXPECT_STREQ(holder.displayName().getText(), c.period == 0 ? "Little" : "Big");
    }
}
