// The player's data and what the player is told, one row per way they were once lost or hidden:
// the game application headless on the fake platform, its uploads and version check through the
// platform's own service calls to a slow HTTPS service on loopback, the profile store and the
// single-instance lock on the real system.
#include "engine/core/IxoKeys.h"
#include "game/profile/ZorIZProfile.h"
#include "game/profile/ZorIZProfileConstants.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameMode.h"
#include "online/IxoOnlineModule.h"
#include "online/OnlineSettings.h"
#include "platform/IxoWIN32Prefs.h"
#include "platform/IxoWIN32ServiceCalls.h"
#include "platform/host/IxoSingleInstanceLock.h"
#include "rules/input/KorPloInputFlags.h"
#include "tests/game/ZorIZScreenFixtures.h"
#include "tests/support/PloTempWorkDir.h"
#include "tests/support/net/PloLoopbackService.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kDt = ScreensRigOn::kDt;

// The fake platform with what a row needs of the real one: the problems told to the player,
// optionally the real profile store and the uploads and version checks through the platform's
// service calls.
class DataOS : public PloFakeOS {
public:
    struct Problem {
        std::string text;
        bool        fatal;
    };

    void IxoOSApp_reportProblem(const char* text, bool fatal) override
    {
        problems.push_back({text != nullptr ? text : "", fatal});
    }
    bool IxoOSApp_prefsLoadWithUid(const char* folder, char* keyOut, void* block, int32_t size) override
    {
        return onDisk ? IxoWIN32Prefs::PrefsLoadWithUid(folder, keyOut, block, size)
                      : PloFakeOS::IxoOSApp_prefsLoadWithUid(folder, keyOut, block, size);
    }
    bool IxoOSApp_prefsLoad(const char* key, void* block, int32_t size) override
    {
        return onDisk ? IxoWIN32Prefs::PrefsLoad(key, block, size)
                      : PloFakeOS::IxoOSApp_prefsLoad(key, block, size);
    }
    void IxoOSApp_prefsSave(const char* folder, const char* key, const void* block, int32_t size) override
    {
        if (onDisk)
            IxoWIN32Prefs::PrefsSave(folder, key, block, size);
        else
            PloFakeOS::IxoOSApp_prefsSave(folder, key, block, size);
    }
    void IxoOSApp_vektServerCheckVersion(const char* key, const char* platform, const char* version,
                                         IxoOSVersionAnswer* answer) override
    {
        PloFakeOS::IxoOSApp_vektServerCheckVersion(key, platform, version, answer);
        if (service != nullptr)
            service->vektServerCheckVersion(key, platform, version, answer);
    }
    void IxoOSApp_vektServerUploadGame(const char* key, int32_t accountId, const GameRecord* record,
                                       int32_t* status) override
    {
        PloFakeOS::IxoOSApp_vektServerUploadGame(key, accountId, record, status);
        if (service != nullptr)
            service->vektServerUploadGame(key, accountId, record, status);
    }

    std::vector<Problem>                  problems;
    bool                                  onDisk = false;
    std::unique_ptr<IxoWIN32ServiceCalls> service;
};

struct OwnDataOS {
    DataOS data;
};

// The application on that platform with the run folder's files.
class DataRig : private OwnDataOS, public ScreensRigOn {
public:
    DataRig() : ScreensRigOn(data) { addRunFolderFiles(data); }
    DataOS& platform() { return data; }
    ~DataRig()
    {
        // The calls write into the profiles: they end before the application goes.
        if (data.service != nullptr)
            data.service->Shutdown();
    }
};

// The profile block the fake store holds under the key its folder last saved, unscrambled.
std::unique_ptr<ZorIZProfileBlock> storedBlock(const PloFakeOS& os)
{
    char folder[ZorIZProfile::kKeyBytes];
    ZorIZProfile::installationFolderName(folder);
    const auto key = os.prefsKeys.find(folder);
    if (key == os.prefsKeys.end())
        return nullptr;
    const auto bytes = os.prefsBlocks.find(key->second);
    if (bytes == os.prefsBlocks.end() || bytes->second.size() != sizeof(ZorIZProfileBlock))
        return nullptr;
    auto block = std::make_unique<ZorIZProfileBlock>();
    std::memcpy(block.get(), bytes->second.data(), sizeof(ZorIZProfileBlock));
    ZorIZProfile::scramble(block.get(), int32_t(sizeof(ZorIZProfileBlock)));
    return block;
}

// A waiting marathon record: a short game in text form.
void waitingRecord(ZorIZProfileBlock& block, int32_t score)
{
    GameRecord& record = block.uploads[0];
    std::memset(&record, 0, sizeof record);
    std::vector<uint8_t> data(KorPloReplay::kDataBytes, 0);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordMagic, KorPloReplay::kMagic);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordLength, KorPloReplay::kHeaderBytes + 8);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordStreamLength, 8);
    ASSERT_TRUE(KorPloReplay::storeText(record, data.data(), data.size()));
    record.score = score;
    std::strcpy(record.modeName, "marathon");
    block.uploadFlags[0] = 1;
}

// Everything written to standard error while the body runs.
std::string standardError(const std::function<void()>& body)
{
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

size_t countOf(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// ---- the rows ----

// A logged-in player's game is in the stored profile at the game-over screen, before any
// shutdown: a run killed there keeps the game and its upload flag.
void aStoredGameIsOnDiskAtOnce()
{
    DataRig rig;
    ASSERT_TRUE(rig.loadToMenu());
    rig.logIn();
    rig.startIn(0);
    ASSERT_TRUE(rig.dropToTheEnd());
    rig.frames(3); // the game-over screen comes and stores the game
    ASSERT_EQ(rig.uploads(), 1);
    const std::unique_ptr<ZorIZProfileBlock> stored = storedBlock(rig.os);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->uploadFlags[0], 1) << "the game waits to be sent";
    EXPECT_EQ(stored->best[0], rig.game->session()->stats().score);
    EXPECT_GT(stored->best[0], 0);
    EXPECT_EQ(stored->uploads[0].score, rig.game->session()->stats().score);
    // The answer that clears the flag is on disk at once too.
    *rig.os.serviceCalls().back().uploadStatus = kIxoOSAnswerSuccess;
    rig.frames(1);
    EXPECT_EQ(storedBlock(rig.os)->uploadFlags[0], 0) << "sent";
}

// The splash screen sends a waiting game to a service that answers it only after 1.5 s; the
// menu's version check goes out meanwhile. The upload's answer still reaches the profile: one
// SaveGame, and the flag is cleared, on disk too.
void aSlowUploadKeepsItsAnswerThroughTheVersionCheck()
{
    PloTempWorkDir work;
    ASSERT_TRUE(work.ok());
    PloLoopbackServer::Step slowSave = PloLoopbackService::gameSaved();
    slowSave.delayMs                 = 1500;
    PloLoopbackService service({slowSave, PloLoopbackService::currentVersion(kZorIZClientVersion)});
    ASSERT_TRUE(service.ok());
    ASSERT_TRUE(service.writeSettings(work.path().string()));
    const OnlineSettings settings = OnlineSettings::load((work.path() / OnlineSettings::kFileName).string());
    ASSERT_TRUE(settings.isOnline());

    DataRig rig;
    rig.platform().service = std::make_unique<IxoWIN32ServiceCalls>(IxoWIN32ServiceCalls::ServiceCallFactory(
        settings, std::string(PLO_RUN_DIR) + "/" + IxoOnlineModule::kFileName));
    rig.app.setServiceSettings(settings.apiKey, settings.siteRoot);
    // Stored from an earlier run: the player logged in, a marathon waiting to be sent.
    rig.logIn();
    ZorIZProfile* own = rig.app.ownProfile();
    waitingRecord(own->block(), 184);
    own->save();

    ASSERT_TRUE(rig.loadToMenu());
    ASSERT_TRUE(own->isLoggedIn());
    ASSERT_EQ(rig.uploads(), 1) << "sent as the splash left";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end &&
           (own->block().uploadFlags[0] != 0 || !own->versionCheckStarted() ||
            rig.platform().service->CallsInFlight() != 0)) {
        rig.app.update(kDt);
        rig.platform().service->PollServerCalls();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    rig.frames(2);
    const std::vector<std::string> requests = service.serviceRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("SaveGame"), std::string::npos);
    EXPECT_NE(requests[0].find(">184</score>"), std::string::npos);
    EXPECT_NE(requests[1].find("CheckVersion"), std::string::npos);
    EXPECT_EQ(rig.uploads(), 1) << "one SaveGame";
    EXPECT_EQ(own->block().uploadFlags[0], 0) << "the answer reached the profile";
    ASSERT_NE(storedBlock(rig.os), nullptr);
    EXPECT_EQ(storedBlock(rig.os)->uploadFlags[0], 0) << "and the stored profile";
    EXPECT_EQ(own->versionAnswer().status, 0) << "the version answer was handled too";
}

// Hard drop bound to DOWN ARROW (the keys tab unbinds soft drop then): held during the
// count-down it is the fixed soft-drop key; released after the count-down it lets go of the soft
// drop it set, not of the hard drop its binding now gives.
void aKeyHeldThroughTheCountDownLetsGoOfWhatItSet()
{
    DataRig rig;
    ASSERT_TRUE(rig.loadToMenu());
    int32_t* keys           = rig.app.ownProfile()->block().keys;
    keys[kZorIZKeyHardDrop] = kIxoKeyDown;
    keys[kZorIZKeySoftDrop] = kIxoKeyNone;
    rig.startIn(0);
    ASSERT_GT(rig.game->countdown(), 0.0f);
    rig.app.keyDown(kIxoKeyDown);
    KorPloInputFlags* flags = rig.game->session()->inputFlags();
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->held(), KorPloInputSource::kSoftDrop);
    for (int n = 0; n < 400 && rig.game->countdown() > 0.0f; ++n)
        rig.frames(1);
    ASSERT_LE(rig.game->countdown(), 0.0f);
    // No step has seen the press yet, so the release acts after the next one.
    rig.app.keyUp(kIxoKeyDown);
    rig.frames(1);
    EXPECT_EQ(flags->held(), 0) << "soft drop released";
    // After the count-down the key is the hard drop, and lets go of that.
    rig.app.keyDown(kIxoKeyDown);
    EXPECT_EQ(flags->held(), KorPloInputSource::kHardDrop);
    rig.frames(1);
    rig.app.keyUp(kIxoKeyDown);
    EXPECT_EQ(flags->held(), 0);
}

// The lock is each user's: another user's copy (its name, made from its id) stops nobody else,
// while a second copy of the same player finds the name taken.
void anotherUsersCopyDoesNotStopThePlayer()
{
    const uid_t me = getuid();
    EXPECT_NE(IxoSingleInstanceLock::nameForUser(me), IxoSingleInstanceLock::nameForUser(me + 1));
    EXPECT_EQ(IxoSingleInstanceLock::nameForUser(1000), std::string("PlomirVekt.EXE.1000"));
    // Ids far from any real user, so a copy of the game running on this machine is not met.
    const uid_t           other = 4000000000u, player = 4000000001u;
    IxoSingleInstanceLock othersCopy(IxoSingleInstanceLock::nameForUser(other));
    IxoSingleInstanceLock playersCopy(IxoSingleInstanceLock::nameForUser(player));
    IxoSingleInstanceLock playersSecondCopy(IxoSingleInstanceLock::nameForUser(player));
    ASSERT_EQ(othersCopy.acquire(), IxoSingleInstanceLock::kAcquired);
    EXPECT_EQ(playersCopy.acquire(), IxoSingleInstanceLock::kAcquired);
    EXPECT_EQ(playersSecondCopy.acquire(), IxoSingleInstanceLock::kHeldElsewhere);
}

// Saving over folders that are there prints nothing; a save that cannot be written is named once
// on standard error with its path and the reason, and the player's profile in memory stays.
void savesTellTheTruth()
{
    PloTempWorkDir work;
    ASSERT_TRUE(work.ok());
    DataRig rig;
    rig.platform().onDisk = true;
    ASSERT_TRUE(rig.loadToMenu());
    rig.logIn();
    ZorIZProfile* own = rig.app.ownProfile();
    EXPECT_EQ(standardError([&] {
                  own->save();
                  own->save();
              }),
              "");
    // A file where the key's folder must be made.
    const std::string key = SanitizeProfileName(own->userKey());
    fs::remove_all(fs::path("Profiles") / key);
    std::ofstream(fs::path("Profiles") / key) << "not a folder";
    const std::string error = standardError([&] { own->save(); });
    EXPECT_EQ(countOf(error, "\n"), 1u) << error;
    EXPECT_NE(error.find("Profiles/" + key + "/UPREFS"), std::string::npos) << error;
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
    EXPECT_TRUE(own->isLoggedIn());
}

// A game without its fonts and buttons (no files at all, or every image unreadable) ends with a
// message to the player instead of a window nobody can read or leave; each file is named once.
void withoutFontsOrButtonsTheGameSaysSoAndEnds()
{
    for (bool garbage : {false, true}) {
        DataRig rig;
        int32_t images = 0;
        for (const ZorIZFactory::ImageEntry* image = ZorIZFactory::images(&images); images-- > 0; ++image) {
            std::vector<uint8_t>& bytes = rig.os.file(image->file).bytes;
            bytes                       = garbage ? std::vector<uint8_t>(64, 0x5A) : std::vector<uint8_t>();
            if (!garbage)
                rig.os.file(image->file).openResult = kIxoOSFileFailed;
        }
        std::string error;
        const bool  atMenu = [&] {
            bool reached = false;
            error        = standardError([&] { reached = rig.loadToMenu(); });
            return reached;
        }();
        EXPECT_FALSE(atMenu) << garbage;
        ASSERT_EQ(rig.platform().problems.size(), 1u) << garbage;
        EXPECT_TRUE(rig.platform().problems[0].fatal);
        EXPECT_NE(rig.platform().problems[0].text.find("fonts or buttons"), std::string::npos);
        const std::string font = ZorIZFactory::imageEntry(1040)->file;
        EXPECT_EQ(countOf(error, font), 1u) << (garbage ? "unreadable: " : "missing: ") << error;
        auto* splash = static_cast<ZorIZHandlerSplash*>(rig.app.findHandler("ZorIZHandlerSplash"));
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->cannotGoOn());
        rig.app.shutdown();
    }
}

// A mode whose rule file cannot be read: PLAY tells the player, plays no start sound, and the
// menu is back; the other modes still play.
void aModeWithoutRulesTellsThePlayer()
{
    DataRig rig;
    rig.os.file(zorizRuleSetName(0)).bytes.clear();
    rig.os.file(zorizRuleSetName(0)).openResult = kIxoOSFileFailed;
    ASSERT_TRUE(rig.loadToMenu());
    const int32_t sounds = rig.count("IxoOSApp_audioPlaySound");
    rig.startIn(0);
    ASSERT_EQ(rig.platform().problems.size(), 1u);
    EXPECT_FALSE(rig.platform().problems[0].fatal);
    EXPECT_NE(rig.platform().problems[0].text.find(zorizRuleSetName(0)), std::string::npos);
    EXPECT_EQ(rig.count("IxoOSApp_audioPlaySound"), sounds) << "no start sound";
    rig.frames(2);
    EXPECT_EQ(rig.app.currentHandler(), rig.app.menu);
    rig.startIn(2);
    EXPECT_TRUE(rig.game->session()->running());
    EXPECT_EQ(rig.platform().problems.size(), 1u);
}

struct Row {
    const char* name;
    void (*run)();
};

const Row kRows[] = {
    {"AStoredGameIsOnDiskAtOnce", aStoredGameIsOnDiskAtOnce},
    {"ASlowUploadKeepsItsAnswerThroughTheVersionCheck", aSlowUploadKeepsItsAnswerThroughTheVersionCheck},
    {"AKeyHeldThroughTheCountDownLetsGoOfWhatItSet", aKeyHeldThroughTheCountDownLetsGoOfWhatItSet},
    {"AnotherUsersCopyDoesNotStopThePlayer", anotherUsersCopyDoesNotStopThePlayer},
    {"SavesTellTheTruth", savesTellTheTruth},
    {"WithoutFontsOrButtonsTheGameSaysSoAndEnds", withoutFontsOrButtonsTheGameSaysSoAndEnds},
    {"AModeWithoutRulesTellsThePlayer", aModeWithoutRulesTellsThePlayer},
};

class ZorIZPlayerData : public ::testing::TestWithParam<Row> {};

} // namespace

TEST_P(ZorIZPlayerData, Holds)
{
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Rows, ZorIZPlayerData, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });
