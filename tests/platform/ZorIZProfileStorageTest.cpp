// The player profile saved and loaded through the real profile storage in a temporary folder.
#include "game/profile/ZorIZProfile.h"
#include "platform/IxoWIN32Prefs.h"
#include "tests/support/PloFakeOS.h"
#include "tests/support/PloFakeProfileHost.h"
#include "tests/support/PloTempWorkDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace {

// The fake platform with the real profile storage.
class PloDiskPrefsOS : public PloFakeOS {
public:
    // Just the three prefs calls go to the real storage; service calls stay with the fake, where
    // the test finds and answers them.
    bool IxoOSApp_prefsLoadWithUid(const char* folder, char* keyOut, void* block, int32_t size) override
    {
        return IxoWIN32Prefs::PrefsLoadWithUid(folder, keyOut, block, size);
    }
    bool IxoOSApp_prefsLoad(const char* key, void* block, int32_t size) override
    {
        return IxoWIN32Prefs::PrefsLoad(key, block, size);
    }
    void IxoOSApp_prefsSave(const char* folder, const char* key, const void* block, int32_t size) override
    {
        IxoWIN32Prefs::PrefsSave(folder, key, block, size);
    }
};

std::vector<uint8_t> bytesOf(const ZorIZProfileBlock& block)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&block);
    // A copy, so it can still be compared after the profile that owned the block is destroyed.
    return std::vector<uint8_t>(bytes, bytes + sizeof block);
}

} // namespace

TEST(ZorIZProfileStorage, ALoggedInProfileSurvivesARestartByteForByte)
{
    // Declared first and so destroyed last, after the platform and the profiles that use the
    // folder.
    PloTempWorkDir work;
    ASSERT_TRUE(work.ok());
    PloDiskPrefsOS       os;
    PloFakeProfileHost   host;
    std::vector<uint8_t> saved;
    {
        ZorIZProfile profile(1, &host);
        profile.load(false); // first start: a fresh guest profile is stored
        profile.userName().setText("alice");
        profile.password().setText("secret");
        profile.login(nullptr);
        ASSERT_EQ(os.serviceCalls().size(), 1u);
        // The login waits for its answer: the test fills it in through this pointer, and the
        // status must be set before onServerAnswer reads it.
        IxoOSAuthAnswer* answer = os.serviceCalls()[0].auth;
        answer->accountId       = 42;
        answer->status          = kIxoOSAnswerSuccess;
        profile.onServerAnswer(kZorIZRequestLogin);
        ASSERT_TRUE(profile.isLoggedIn());

        ZorIZProfileBlock& b  = profile.block();
        b.effectsVolume       = 3;
        b.keys[kZorIZKeyHold] = 1;
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 random(5);
        uint8_t*     caches = reinterpret_cast<uint8_t*>(&b.uploads);
        // Sixteen records' worth of bytes are counted from the start of uploads, so a field moved
        // into that range of the block would be overwritten too.
        for (size_t i = 0; i < sizeof(GameRecord) * 16; ++i)
            caches[i] = static_cast<uint8_t>(random());
        host.mode = 1;
        profile.save();
        // Taken after save, so that it also holds whatever save itself writes into the block.
        saved = bytesOf(b);
    }
    // The file holds the block scrambled.
    char key[ZorIZProfile::kKeyBytes];
    // The key comes from the name and password alone, so the folder is found without asking the
    // profile.
    ZorIZProfile::makeKey("alice", "secret", key);
    const std::filesystem::path file =
        std::filesystem::path("Profiles") / SanitizeProfileName(key) / "UPREFS";
    EXPECT_EQ(std::filesystem::file_size(file), size_t(kZorIZProfileBlockSize));

    PloFakeProfileHost next;
    ZorIZProfile       restarted(1, &next);
    // No name or password is set here: the login has to come from what is on disk.
    restarted.load(false);
    EXPECT_TRUE(restarted.isLoggedIn());
    EXPECT_STREQ(restarted.displayName().getText(), "alice");
    EXPECT_EQ(next.mode, 1);
    EXPECT_TRUE(bytesOf(restarted.block()) == saved);
    // The platform object is the same one, so the count still includes the first login.
    EXPECT_TRUE(os.serviceCalls().size() == 1u); // no service call at the restart

    // Logging out stores the guest profile and comes back to it at the next start.
    restarted.logout();
    ZorIZProfile guest(1, &next);
    guest.load(false);
    EXPECT_FALSE(guest.isLoggedIn());
    EXPECT_STREQ(guest.userKey(), SanitizeProfileName(guest.guestKey()).c_str());
}

// A stored block cut short (a disk that filled, a copy that stopped) is read as far as it goes:
// the login, the settings and the bests at its head come back, and the records it no longer
// holds are those of a fresh profile, not the unscrambled noise of an empty buffer.
TEST(ZorIZProfileStorage, AShortBlockKeepsTheSettingsAndBestsAtItsHead)
{
    PloTempWorkDir work;
    ASSERT_TRUE(work.ok());
    PloDiskPrefsOS     os;
    PloFakeProfileHost host;
    char               key[ZorIZProfile::kKeyBytes];
    {
        ZorIZProfile profile(1, &host);
        profile.load(false);
        profile.userName().setText("alice");
        profile.password().setText("secret");
        profile.login(nullptr);
        ASSERT_EQ(os.serviceCalls().size(), 1u);
        os.serviceCalls()[0].auth->accountId = 42;
        os.serviceCalls()[0].auth->status    = kIxoOSAnswerSuccess;
        profile.onServerAnswer(kZorIZRequestLogin);
        ASSERT_TRUE(profile.isLoggedIn());
        ZorIZProfileBlock& b = profile.block();
        b.effectsVolume      = 3;
        b.musicVolume        = 7;
        b.best[0]            = 18400;
        b.best[2]            = 61234;
        b.track              = 2;
        host.mode            = 3;
        profile.save();
    }
    ZorIZProfile::makeKey("alice", "secret", key);
    const std::filesystem::path file =
        std::filesystem::path("Profiles") / SanitizeProfileName(key) / "UPREFS";
    const size_t kept = offsetof(ZorIZProfileBlock, uploads) + 100; // into the first upload record
    std::filesystem::resize_file(file, kept);

    PloFakeProfileHost next;
    ZorIZProfile       fresh(1, &next);
    ZorIZProfile       restarted(1, &next);
    restarted.load(false);
    ASSERT_TRUE(restarted.isLoggedIn());
    EXPECT_STREQ(restarted.displayName().getText(), "alice");
    const ZorIZProfileBlock& b = restarted.block();
    EXPECT_EQ(b.accountId, 42);
    EXPECT_EQ(b.effectsVolume, 3);
    EXPECT_EQ(b.musicVolume, 7);
    EXPECT_EQ(b.best[0], 18400);
    EXPECT_EQ(b.best[2], 61234);
    EXPECT_EQ(b.track, 2);
    EXPECT_EQ(next.mode, 3);
    const std::vector<uint8_t> got = bytesOf(b), clean = bytesOf(fresh.block());
    EXPECT_TRUE(std::equal(got.begin() + kept, got.end(), clean.begin() + kept));
}
