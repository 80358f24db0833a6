// Tests for storage keys, login, logout, the version check and the dispatch of server answers.
#include "ZorIZProfileFixture.h"

#include "engine/core/IxoRandom.h"
#include "game/profile/ZorIZProfileConstants.h"

namespace {

// Adds a recording screen to the fixture. The fixture's loginOnline passes no screen and completes
// the login itself; startLogin here stops halfway, so a test can choose the answer and check which
// commands reach the screen.
class ZorIZProfileLoginTest : public ZorIZProfileTestBase {
protected:
    // Returns the answer record that login handed to the service, not a copy. The test plays the
    // service: it writes the fields, sets status last, then calls onServerAnswer. Both texts must
    // be non-empty and no block may be stored under their key, because otherwise login makes no
    // service call and there is no record to return.
    IxoOSAuthAnswer& startLogin(ZorIZProfile& profile, const char* name, const char* password)
    {
        profile.userName().setText(name);
        profile.password().setText(password);
        profile.login(&screen);
        return *os.serviceCalls().back().auth;
    }

    // A fixture member, so it outlives the profiles declared in test bodies, which hold a pointer
    // to it while an answer is awaited.
    PloCommandRecorder screen;
};

// A platform whose profile folder cannot be written: saves are lost.
class PloUnwritableOS : public PloFakeOS {
public:
    // Counts the save and leaves prefsKeys and prefsBlocks as they were, so a load after a save
    // finds the same state as before it.
    void IxoOSApp_prefsSave(const char*, const char*, const void*, int32_t) override { ++saves; }
    int  saves = 0;
};

} // namespace

TEST(ZorIZProfileKey, KeysAreFixedThirtyTwoCharacterTexts)
{
    // Worked out independently: SHA-256 of the texts and the key number's digits, with the
    // runtime generator's draws (seeded with 0) for the bytes outside '1'..'z'.
    struct Case {
        const char* name;
        const char* password;
        const char* key;
    };
    // The third row uses the guest's name and password, so its key must equal guestKey() below.
    // The fourth has punctuation in the password, which goes into the key like other characters.
    const Case cases[] = {
        {"", "", "MxXGWas9l2ToPQTTVT5YNaKDUYLVVrXJ"},
        {"alice", "secret", "MXJWTpoP]TTTYKiDUYaVXYHJBZHRjQUP"},
        {"PlomirVektGuestProfile", "4817265093", "MXsWTPVYB@oTKTTYKDHUYeVZXJBZHQcU"},
        {"Bob_99", "pa:ss[w]ord", "MXWTPT;TxTTYKDUYRVXJQBZHQUPZXKXX"},
        {"zzzzzzzzzzzzzzzz", "0123456789abcdef", "MXAWTPTTTYKDx>UYVXJBuIxZH`<QUPXK"},
    };
    for (const Case& c : cases) {
        char key[ZorIZProfile::kKeyBytes];
        // Leaves no zero byte in the buffer, so the comparison passes only if makeKey writes the
        // terminator as well as the 32 characters.
        std::memset(key, 'x', sizeof key);
        // makeKey has to seed the generator itself. If it went on from this state, the drawn
        // characters would differ between runs and a stored profile could not be found again by
        // its name and password.
        ixoSrand(12345); // whatever the generator held before
        ZorIZProfile::makeKey(c.name, c.password, key);
        EXPECT_STREQ(key, c.key) << c.name;
    }
    ZorIZProfile profile(1);
    EXPECT_STREQ(profile.guestKey(), "MXsWTPVYB@oTKTTYKDHUYeVZXJBZHQcU");
    EXPECT_STREQ(profile.folderName(), "5BC^EFGFIhKLMtOPQRSTUVW\\^ZABCDEa");

    // Texts beyond the key text's buffer are cut there, not written past it.
    const std::string longText(2000, 'q');
    char              key[ZorIZProfile::kKeyBytes];
    ZorIZProfile::makeKey(longText.c_str(), longText.c_str(), key);
    EXPECT_EQ(std::strlen(key), 32u);
}

TEST_F(ZorIZProfileLoginTest, AnEmptyNameOrPasswordDoesNothing)
{
    ZorIZProfile profile(1, &host);
    // In each pair one text is missing. login must return before touching the platform, so neither
    // a stored block is looked up nor a service call made, and the host gets no pending request.
    for (auto [name, password] : {std::pair{"alice", ""}, std::pair{"", "secret"}}) {
        profile.userName().setText(name);
        profile.password().setText(password);
        profile.login(&screen);
    }
    EXPECT_TRUE(os.calls().empty());
    EXPECT_TRUE(screen.commands.empty());
    EXPECT_EQ(host.pendingType, kZorIZRequestNone);
}

TEST_F(ZorIZProfileLoginTest, ASuccessfulLoginLogsInSavesUnderTheKeyAndAnswersTheScreenOnce)
{
    ZorIZProfile                  profile(1, &host);
    IxoOSAuthAnswer&              answer = startLogin(profile, "alice", "secret");
    const PloFakeOS::ServiceCall& call   = os.serviceCalls().back();
    EXPECT_EQ(call.args, (std::vector<std::string>{"TESTACCESSKEY0123456", "alice", "secret", "1.2.1.0075"}));
    EXPECT_EQ(host.pendingProfile, &profile);
    EXPECT_EQ(host.pendingType, kZorIZRequestLogin);
    EXPECT_EQ(answer.status, kIxoOSAnswerPending);

    profile.onServerAnswer(kZorIZRequestLogin); // still pending: nothing
    EXPECT_TRUE(screen.commands.empty());

    answer.accountId = 42;
    answer.status    = kIxoOSAnswerSuccess;
    // The first pass consumes the answer by setting its status to 0. The two later passes then
    // find nothing to handle, which is why the screen gets one command and not three.
    for (int frame = 0; frame < 3; ++frame)
        profile.onServerAnswer(kZorIZRequestLogin);
    EXPECT_EQ(screen.commands, std::vector<int32_t>{kZorIZCommandLoginAnswer});
    EXPECT_EQ(answer.status, 0);
    EXPECT_TRUE(profile.isLoggedIn());
    EXPECT_EQ(profile.block().accountId, 42);
    EXPECT_STREQ(profile.displayName().getText(), "alice");
    EXPECT_STREQ(profile.password().getText(), "");
    EXPECT_EQ(profile.screenToNotify(), nullptr);

    char key[ZorIZProfile::kKeyBytes];
    // The key is rebuilt from the literal texts because the profile has already cleared its
    // password by now.
    ZorIZProfile::makeKey("alice", "secret", key);
    EXPECT_STREQ(profile.userKey(), key);
    // Storage has two steps: the installation's folder name leads to the key of the last save, and
    // that key leads to the scrambled block.
    EXPECT_EQ(os.prefsKeys[profile.folderName()], key);
    const std::vector<uint8_t> stored = storedBlock(key);
    ASSERT_EQ(stored.size(), size_t(kZorIZProfileBlockSize));
    // Six bytes cover the five letters and the terminating zero. Together with the account id at
    // offset 32, this pins the byte layout that stored blocks rely on; moving a field would make
    // existing saves unreadable.
    EXPECT_EQ(std::memcmp(stored.data() + 16, "alice", 6), 0);
    EXPECT_EQ(blockWord(profile.block(), 32), 42);
}

TEST_F(ZorIZProfileLoginTest, AStoredProfileLogsInOfflineAtOnce)
{
    ZorIZProfile first(1, &host);
    loginOnline(first, "alice", "secret", 42);
    // Changed after the login's own save, so the explicit save below is what puts the 8 into
    // storage for the second profile to find.
    first.block().musicVolume = 8;
    first.save();
    // Drops the first profile's service call, so the emptiness check below speaks for the second
    // login alone.
    os.serviceCalls().clear();

    ZorIZProfile profile(1, &host);
    profile.userName().setText("alice");
    profile.password().setText("secret");
    // The key made from the same texts finds the stored block, so the screen is answered inside
    // login itself, without onServerAnswer. The account id is also copied to the login answer, as
    // if the service had sent it.
    profile.login(&screen);
    EXPECT_EQ(screen.commands, std::vector<int32_t>{kZorIZCommandLoginAnswer});
    EXPECT_TRUE(os.serviceCalls().empty());
    EXPECT_TRUE(profile.isLoggedIn());
    EXPECT_EQ(profile.block().musicVolume, 8);
    EXPECT_EQ(profile.loginAnswer().accountId, 42);
    EXPECT_STREQ(profile.password().getText(), "");
}

TEST_F(ZorIZProfileLoginTest, ALoginAnsweredWithAMessageOrNoAnswerEndsAsAGuestShowingWhy)
{
    struct Case {
        int32_t     status;
        const char* message;
        const char* shown;
    };
    // A success status with a message still counts as a refusal. The match is exact and
    // case-sensitive: "InvalidCredentials" becomes the friendly text, while "invalidcredentials"
    // is shown as it came. With no message, both the failure status and the status 4 show the
    // no-response text.
    const Case cases[] = {
        {kIxoOSAnswerSuccess, "InvalidCredentials", "INCORRECT USERNAME OR PASSWORD.\nPLEASE TRY AGAIN."},
        {kIxoOSAnswerSuccess, "AccountLocked", "AccountLocked"},
        {kIxoOSAnswerSuccess, "invalidcredentials", "invalidcredentials"},
        {kIxoOSAnswerFailure, "", ZorIZProfile::kNoResponseText},
        {4, "", ZorIZProfile::kNoResponseText},
    };
    for (const Case& c : cases) {
        ZorIZProfile profile(1, &host);
        // A value other than the default 5, so the check below can tell that the reset took place.
        profile.block().effectsVolume = 1;
        screen.commands.clear();
        // Earlier rounds stored just the guest block, so nothing is found under this key and the
        // service is asked again in each round.
        IxoOSAuthAnswer& answer = startLogin(profile, "alice", "wrong");
        std::strcpy(answer.message, c.message);
        answer.status = c.status;
        profile.onServerAnswer(kZorIZRequestLogin);
        EXPECT_STREQ(profile.serverMessage().getText(), c.shown);
        EXPECT_FALSE(profile.isLoggedIn());
        EXPECT_EQ(profile.block().accountId, -1);
        EXPECT_EQ(profile.block().effectsVolume, 5); // the guest save reset the settings
        EXPECT_STREQ(profile.displayName().getText(), "- NOT LOGGED IN -");
        EXPECT_STREQ(profile.userName().getText(), "");
        EXPECT_STREQ(profile.password().getText(), "");
        EXPECT_EQ(screen.commands, std::vector<int32_t>{kZorIZCommandLoginAnswer});
        EXPECT_EQ(os.prefsKeys[profile.folderName()], profile.guestKey());
    }
}

TEST_F(ZorIZProfileLoginTest, AnAnswerAfterItsScreenIsGoneNotifiesNobody)
{
    ZorIZProfile       profile(1, &host);
    IxoOSAuthAnswer&   answer = startLogin(profile, "alice", "secret");
    PloCommandRecorder other;
    // forgetScreen clears the pointer only when it matches the waiting screen, so one screen
    // closing cannot cancel the notice meant for another.
    profile.forgetScreen(&other); // another screen: the waiting one stays
    EXPECT_EQ(profile.screenToNotify(), &screen);
    profile.forgetScreen(&screen);
    answer.accountId = 9;
    answer.status    = kIxoOSAnswerSuccess;
    // Without a screen the answer is still processed in full: the login succeeds and the status is
    // reset.
    profile.onServerAnswer(kZorIZRequestLogin);
    EXPECT_TRUE(screen.commands.empty());
    EXPECT_TRUE(profile.isLoggedIn());
    EXPECT_EQ(answer.status, 0);
}

TEST_F(ZorIZProfileLoginTest, LogoutEmptiesTheLoginAndStoresTheGuestProfile)
{
    ZorIZProfile profile(1, &host);
    loginOnline(profile, "alice", "secret", 42);
    // The mode and the score get non-default values, so that the 0 and the -1 below prove logout
    // reset them.
    host.mode                      = 2;
    profile.block().today[0].score = 300;
    profile.logout();
    EXPECT_FALSE(profile.isLoggedIn());
    EXPECT_EQ(host.mode, 0);
    EXPECT_STREQ(profile.userName().getText(), "");
    EXPECT_STREQ(profile.password().getText(), "");
    EXPECT_EQ(profile.block().today[0].score, -1); // a full reset
    EXPECT_EQ(std::string(profile.block().version), "1.2.1.0075");
    EXPECT_EQ(os.prefsKeys[profile.folderName()], profile.guestKey());
    // Alice's own profile stays stored under her key.
    char key[ZorIZProfile::kKeyBytes];
    ZorIZProfile::makeKey("alice", "secret", key);
    // The stored bytes live in a temporary vector, which lasts until blockWord has copied the
    // value out.
    EXPECT_EQ(blockWord(*reinterpret_cast<const ZorIZProfileBlock*>(storedBlock(key).data()), 32), 42);
}

TEST_F(ZorIZProfileLoginTest, LogoutGivesUpAfterItsAttemptsWhenNothingCanBeStored)
{
    PloUnwritableOS unwritable; // becomes the platform for this test
    ZorIZProfile    profile(1, &host);
    // Nothing is stored, so load falls back to logout, which saves the guest profile and loads it
    // again to confirm. Each attempt costs one save and one load; the extra load counted below is
    // the first one. The limit keeps this from looping forever when saves are lost.
    profile.load(false);
    EXPECT_EQ(unwritable.saves, ZorIZProfile::kLogoutAttempts);
    EXPECT_EQ(unwritable.count("IxoOSApp_prefsLoadWithUid"), 1 + ZorIZProfile::kLogoutAttempts);
    EXPECT_FALSE(profile.isLoggedIn());
    EXPECT_STREQ(profile.displayName().getText(), "- NOT LOGGED IN -");
    EXPECT_STREQ(profile.userKey(), "");
}

TEST_F(ZorIZProfileLoginTest, AStoredLoginWithoutAUserNameIsNotTaken)
{
    // The installation's last save names a block with an account but no user name, and the
    // guest save cannot replace it: every attempt finds the same block.
    PloUnwritableOS unwritable;
    ZorIZProfile    source(1, &host);
    source.block().accountId   = 3;
    std::vector<uint8_t> bytes = blockBytes(source.block());
    ZorIZProfile::scramble(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Written straight into the maps, since this platform drops saves and storeBlock would fill
    // the fixture's own platform instead. The folder name belongs to the installation, so the
    // second profile looks under the same one.
    unwritable.prefsKeys[source.folderName()]                  = "NONAME00000000000000000000000000";
    unwritable.prefsBlocks["NONAME00000000000000000000000000"] = bytes;

    ZorIZProfile profile(1, &host);
    profile.load(false);
    EXPECT_FALSE(profile.isLoggedIn());
    EXPECT_EQ(profile.block().accountId, -1);
    EXPECT_EQ(unwritable.saves, ZorIZProfile::kLogoutAttempts);
}

TEST_F(ZorIZProfileLoginTest, TheVersionCheckAsksOnceAndReadsTheAnswer)
{
    struct Case {
        int32_t     status;
        const char* message;
        const char* url;
        bool        newVersion;
        bool        forced;
        const char* shown;
        const char* address;
    };
    // On success, "SuggestUpgrade" sets the new-version flag and "ForceUpgrade" sets the forced
    // flag too; the match is case-sensitive, and other text is shown unchanged. On failure the
    // message and address are ignored, even when filled in.
    const Case cases[] = {
        {kIxoOSAnswerSuccess, "SuggestUpgrade", "https://dl.test/new", true, false,
         "A NEW VERSION IS AVAILABLE.", "https://dl.test/new"},
        {kIxoOSAnswerSuccess, "ForceUpgrade", "https://dl.test/new", true, true,
         "A NEW VERSION IS AVAILABLE.\nPLEASE DOWNLOAD.", "https://dl.test/new"},
        {kIxoOSAnswerSuccess, "Maintenance tonight", "", false, false, "Maintenance tonight", ""},
        {kIxoOSAnswerSuccess, "suggestupgrade", "", false, false, "suggestupgrade", ""},
        {kIxoOSAnswerSuccess, "", "", false, false, "", ""},
        {kIxoOSAnswerFailure, "SuggestUpgrade", "https://dl.test/new", false, false, "", ""},
    };
    for (const Case& c : cases) {
        os.serviceCalls().clear();
        // The platform is shared by all rounds. With alice's block left over, the next login would
        // succeed offline and loginOnline would find no service call to answer.
        os.prefsKeys.clear();
        os.prefsBlocks.clear();
        screen.commands.clear();
        ZorIZProfile profile(1, &host);
        loginOnline(profile, "alice", "secret", 42);
        // Leftover text that must not survive the check: the rows that show nothing expect an
        // empty message.
        profile.serverMessage().setText("old");
        EXPECT_FALSE(profile.versionCheckStarted());
        profile.checkVersion(&screen);
        EXPECT_TRUE(profile.versionCheckStarted());
        EXPECT_STREQ(profile.downloadAddress().getText(), "");
        EXPECT_EQ(host.pendingType, kZorIZRequestVersion);
        const PloFakeOS::ServiceCall& call = os.serviceCalls().back();
        EXPECT_EQ(call.args, (std::vector<std::string>{"TESTACCESSKEY0123456", "fake", "1.2.1.0075"}));
        IxoOSVersionAnswer& answer = *call.version;
        std::strcpy(answer.message, c.message);
        std::strcpy(answer.downloadUrl, c.url);
        answer.status = c.status;
        profile.onServerAnswer(kZorIZRequestVersion);
        // Repeated to show that a handled answer is not handled again; the screen still has a
        // single command.
        profile.onServerAnswer(kZorIZRequestVersion);
        EXPECT_EQ(profile.hasNewVersion(), c.newVersion) << c.message;
        EXPECT_EQ(profile.isForcedUpgrade(), c.forced) << c.message;
        EXPECT_STREQ(profile.serverMessage().getText(), c.shown);
        EXPECT_STREQ(profile.downloadAddress().getText(), c.address);
        EXPECT_EQ(profile.isLoggedIn(), !c.forced); // a forced upgrade logs out
        EXPECT_EQ(screen.commands, std::vector<int32_t>{kZorIZCommandVersionAnswer});
        EXPECT_EQ(answer.status, 0);
    }
}

TEST_F(ZorIZProfileLoginTest, AnswerTextsThatFillTheirFieldsAreReadWithinThem)
{
    ZorIZProfile profile(1, &host);
    profile.checkVersion(&screen);
    IxoOSVersionAnswer& answer = *os.serviceCalls().back().version;
    // Leaves no terminating zero in either field, so the reader has to stop at the field's size
    // and not at the end of the text.
    std::memset(answer.message, 'm', sizeof answer.message);
    std::memset(answer.downloadUrl, 'u', sizeof answer.downloadUrl);
    answer.status = kIxoOSAnswerSuccess;
    profile.onServerAnswer(kZorIZRequestVersion);
    EXPECT_EQ(profile.serverMessage().length(), 256);
    EXPECT_EQ(profile.downloadAddress().length(), 256);
}

TEST_F(ZorIZProfileLoginTest, OtherRequestTypesAndIdleAnswersChangeNothing)
{
    ZorIZProfile               profile(1, &host);
    const std::vector<uint8_t> before = blockBytes(profile.block());
    // The first six types have no handler here. The version and login types do, but no request was
    // started, so their answers are idle and must neither alter the block nor reach the platform.
    for (int32_t type : {0, 3, 4, 5, 6, -1, int32_t(kZorIZRequestVersion), int32_t(kZorIZRequestLogin)})
        profile.onServerAnswer(type);
    EXPECT_TRUE(blockBytes(profile.block()) == before);
    EXPECT_TRUE(os.calls().empty());
}
