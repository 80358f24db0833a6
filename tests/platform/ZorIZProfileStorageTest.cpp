// The player profile saved and loaded through the real profile storage in a temporary folder.
#include "game/profile/ZorIZProfile.h"
#include "platform/IxoWIN32Prefs.h"
#include "tests/support/PloFakeOS.h"
#include "tests/support/PloFakeProfileHost.h"
#include "tests/support/PloTempWorkDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace {

// The fake platform with the real profile storage.
class PloDiskPrefsOS : public PloFakeOS {
public:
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
    return std::vector<uint8_t>(bytes, bytes + sizeof block);
}

} // namespace

TEST(ZorIZProfileStorage, ALoggedInProfileSurvivesARestartByteForByte)
{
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
        IxoOSAuthAnswer* answer = os.serviceCalls()[0].auth;
        answer->accountId       = 42;
        answer->status          = kIxoOSAnswerSuccess;
        profile.onServerAnswer(kZorIZRequestLogin);
        ASSERT_TRUE(profile.isLoggedIn());

        ZorIZProfileBlock& b  = profile.block();
        b.effectsVolume       = 3;
        b.keys[kZorIZKeyHold] = 1;
        std::mt19937 random(5);
        uint8_t*     caches = reinterpret_cast<uint8_t*>(&b.uploads);
        for (size_t i = 0; i < sizeof(GameRecord) * 16; ++i)
            caches[i] = static_cast<uint8_t>(random());
        host.mode = 1;
        profile.save();
        saved = bytesOf(b);
    }
    // The file holds the block scrambled.
    char key[ZorIZProfile::kKeyBytes];
    ZorIZProfile::makeKey("alice", "secret", key);
    const std::filesystem::path file =
        std::filesystem::path("Profiles") / SanitizeProfileName(key) / "UPREFS";
    EXPECT_EQ(std::filesystem::file_size(file), size_t(kZorIZProfileBlockSize));

    PloFakeProfileHost next;
    ZorIZProfile       restarted(1, &next);
    restarted.load(false);
    EXPECT_TRUE(restarted.isLoggedIn());
    EXPECT_STREQ(restarted.displayName().getText(), "alice");
    EXPECT_EQ(next.mode, 1);
    EXPECT_TRUE(bytesOf(restarted.block()) == saved);
    EXPECT_TRUE(os.serviceCalls().size() == 1u); // no service call at the restart

    // Logging out stores the guest profile and comes back to it at the next start.
    restarted.logout();
    ZorIZProfile guest(1, &next);
    guest.load(false);
    EXPECT_FALSE(guest.isLoggedIn());
    EXPECT_STREQ(guest.userKey(), SanitizeProfileName(guest.guestKey()).c_str());
}
