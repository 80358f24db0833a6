// Tests for the player profile: block layout and defaults, settings, scramble, load and save.
#include "ZorIZProfileFixture.h"

#include "game/profile/ZorIZProfileConstants.h"
#include "game/session/KorPloReplay.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloScopedTimeZone.h"

#include <cstdint>
#include <limits>

namespace {

// Pins down the player profile from its raw bytes up to its use across runs. The first tests fix
// the offsets, the default values, what a reset clears and the scramble that stored blocks go
// through; later ones save a profile to the fixture's fake platform and load it into another
// profile object. The constructor's first argument separates a player's own profile (1), which
// takes its mode from the host and can be stored, from the replay holder (0), which takes its mode
// from a watched record. Expected offsets and defaults are written as plain numbers, so a change
// of layout fails here instead of making stored profiles unreadable.
constexpr size_t kRecord = sizeof(GameRecord);
constexpr size_t kScore  = offsetof(GameRecord, score);

class ZorIZProfileTest : public ZorIZProfileTestBase {};

// Copies the value in the machine's own byte order, so the expected blocks match only on a
// little-endian machine. There is no bounds check: offset + 4 must lie within the vector.
void putWord(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

} // namespace

// Each value has four different bytes and no two fields share a value, so a swapped, shifted or
// byte-reversed field can't pass by chance.
TEST_F(ZorIZProfileTest, EveryFieldLiesAtItsOffsetInLittleEndian)
{
    ZorIZProfile       profile(1, &host);
    ZorIZProfileBlock& b    = profile.block();
    b.accountId             = 0x11121314;
    b.mode                  = 0x21222324;
    b.best[3]               = 0x31323334;
    b.effectsVolume         = 0x41424344;
    b.musicVolume           = 0x51525354;
    b.keys[8]               = 0x61626364;
    b.track                 = 0x71727374;
    b.uploads[3].score      = 0x0A0B0C0D;
    b.personalBest[1].level = 0x1A1B1C1D;
    b.today[2].duration     = 0x2A2B2C2D;
    b.allTime[3].score      = 0x3A3B3C3D;
    struct Case {
        size_t  offset;
        int32_t value;
    };
    // The four record arrays follow one another without gaps, four records of 164084 bytes each:
    // 112 + 4 * 164084 = 656448, where personalBest starts, and another 656336 leads to 1312784.
    // The level entry adds nothing to the record's start because level is the first field of a
    // record.
    const Case cases[] = {
        {32, 0x11121314},
        {40, 0x21222324},
        {44 + 12, 0x31323334},
        {60, 0x41424344},
        {64, 0x51525354},
        {68 + 32, 0x61626364},
        {104, 0x71727374},
        {112 + 3 * kRecord + kScore, 0x0A0B0C0D},
        {656448 + kRecord, 0x1A1B1C1D},
        {1312784 + 2 * kRecord + offsetof(GameRecord, duration), 0x2A2B2C2D},
        {1969120 + 3 * kRecord + kScore, 0x3A3B3C3D},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blockWord(b, c.offset), c.value) << "offset " << c.offset;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&b);
    EXPECT_EQ(raw[32], 0x14); // least significant byte first
    b.uploadFlags[2] = 0x77;
    EXPECT_EQ(raw[110], 0x77);
    // Names take 16 bytes per mode, so the fourth starts 48 bytes into its array. Two arrays of 64
    // bytes after 2625456 give the total size checked below.
    b.todayNames[3][0]    = 'T';
    b.allTimeNames[0][15] = 'A';
    EXPECT_EQ(raw[2625456 + 48], 'T');
    EXPECT_EQ(raw[2625520 + 15], 'A');
    EXPECT_EQ(sizeof(ZorIZProfileBlock), 2625584u);
}

TEST_F(ZorIZProfileTest, ANewProfileHoldsExactlyTheDefaults)
{
    ZorIZProfile profile(1, &host);
    profile.clearLogin();

    // Starting from zeros makes the final comparison cover padding and unnamed bytes too: whatever
    // is not written here must be zero in the profile.
    std::vector<uint8_t> expected(kZorIZProfileBlockSize, 0);
    std::memcpy(expected.data(), "1.2.1.0075", 10);
    putWord(expected, 32, -1);
    const int32_t best[] = {-1, -1, 999999999, -1};
    for (int k = 0; k < 4; ++k)
        putWord(expected, 44 + 4 * k, best[k]);
    putWord(expected, 60, 5);
    putWord(expected, 64, 5);
    const int32_t keys[] = {73, 74, 79, 75, 77, 76, 78, 87, 91};
    for (int k = 0; k < 9; ++k)
        putWord(expected, 68 + 4 * k, keys[k]);
    // The bases are personalBest, today and allTime. The uploads at 112 are left out on purpose:
    // their scores start at 0, not at -1.
    for (size_t base : {size_t(656448), size_t(1312784), size_t(1969120)})
        for (size_t mode = 0; mode < 4; ++mode)
            putWord(expected, base + mode * kRecord + kScore, -1);

    EXPECT_TRUE(blockBytes(profile.block()) == expected);
    EXPECT_EQ(host.hideKey, 91);
    EXPECT_STREQ(profile.displayName().getText(), "- NOT LOGGED IN -");
    EXPECT_STREQ(profile.downloadAddress().getText(), "https://service.test/");
    EXPECT_FALSE(profile.isLoggedIn());
    EXPECT_EQ(profile.downloadFailed(), 0);
}

// A reset writes only the pages of a record that hold something; every byte written anywhere in
// a record, the first, one in every page and the last, is cleared all the same.
TEST_F(ZorIZProfileTest, AResetClearsEveryWrittenByteOfTheRecords)
{
    ZorIZProfile       profile(0, &host);
    ZorIZProfileBlock& b = profile.block();
    for (GameRecord* records : {b.personalBest, b.today, b.allTime}) {
        for (int32_t mode = 0; mode < ZorIZProfileBlock::kModeCount; ++mode) {
            auto* bytes = reinterpret_cast<uint8_t*>(&records[mode]);
            // A stride just under 4096 leaves no run of 4096 bytes without a mark. The last stride
            // lands on 163720, so the record's final byte, 164083, needs its own write after the
            // loop.
            for (size_t at = 0; at < sizeof(GameRecord); at += 4093)
                bytes[at] = 0x5A;
            bytes[sizeof(GameRecord) - 1] = 0x5A;
        }
    }
    profile.reset(true);
    std::vector<uint8_t> cleared(sizeof(GameRecord), 0);
    // The score is the one word of an empty record that isn't zero.
    putWord(cleared, kScore, -1);
    for (GameRecord* records : {b.personalBest, b.today, b.allTime}) {
        for (int32_t mode = 0; mode < ZorIZProfileBlock::kModeCount; ++mode) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&records[mode]);
            EXPECT_TRUE(std::equal(cleared.begin(), cleared.end(), bytes)) << "mode " << mode;
        }
    }
}

TEST_F(ZorIZProfileTest, ScrambleIsItsOwnInverseWithAFixedKeyStream)
{
    // The key stream of the chosen seed, period and step: what a zero block scrambles to.
    uint8_t zeros[16] = {};
    ZorIZProfile::scramble(zeros, sizeof zeros);
    const uint8_t stream[16] = {0xE9, 0xF6, 0x04, 0x13, 0x23, 0x34, 0x46, 0x59,
                                0x66, 0x74, 0x83, 0x93, 0xA4, 0xB6, 0xC9, 0xD6};
    EXPECT_EQ(std::memcmp(zeros, stream, sizeof stream), 0);

    std::vector<uint8_t> block(kZorIZProfileBlockSize);
    fillRandom(block.data(), block.size(), 7);
    const std::vector<uint8_t> original = block;
    ZorIZProfile::scramble(block.data(), static_cast<int32_t>(block.size()));
    // Without this check a scramble that did nothing would pass the round trip as well.
    EXPECT_NE(block, original);
    ZorIZProfile::scramble(block.data(), static_cast<int32_t>(block.size()));
    EXPECT_EQ(block, original);

    // A zero length, a negative length and a null pointer must all return without touching memory;
    // a negative length taken as unsigned would run far past the block.
    ZorIZProfile::scramble(block.data(), 0);
    ZorIZProfile::scramble(block.data(), -5);
    ZorIZProfile::scramble(nullptr, 10);
    EXPECT_EQ(block, original);
}

TEST_F(ZorIZProfileTest, VolumeStepsStayWithinZeroToNineAndReachTheAudioAsStepsOfNine)
{
    ZorIZProfile profile(1, &host);
    profile.block().effectsVolume = 0;
    profile.effectsVolumeDown();
    EXPECT_EQ(profile.block().effectsVolume, 0);
    EXPECT_EQ(os.soundVolume, 0.0f);
    profile.block().effectsVolume = 9;
    profile.effectsVolumeUp();
    EXPECT_EQ(profile.block().effectsVolume, 9);
    EXPECT_EQ(os.soundVolume, 1.0f);
    profile.block().musicVolume = 1;
    // The second step down starts from 0 and has to stay there: 1, 0, 0. The steps up below run 8,
    // 9, 9 in the same way.
    profile.musicVolumeDown();
    profile.musicVolumeDown();
    EXPECT_EQ(profile.block().musicVolume, 0);
    profile.block().musicVolume = 8;
    profile.musicVolumeUp();
    profile.musicVolumeUp();
    EXPECT_EQ(profile.block().musicVolume, 9);
    EXPECT_EQ(os.musicVolume, 1.0f);

    // The defaults reach the audio only once the factory exists.
    os.clearCalls();
    // The volume steps above reached the audio with no factory; only this call waits for one. The
    // step of 5 then arrives as 5 / 9 = 0.5555556.
    profile.defaultVolumes();
    EXPECT_EQ(os.count("IxoOSApp_audioSetSoundVolume"), 0);
    host.factory = true;
    profile.defaultVolumes();
    EXPECT_EQ(os.soundVolume, 0.5555556f);
    EXPECT_EQ(os.musicVolume, 0.5555556f);
}

TEST_F(ZorIZProfileTest, DateTextIsTheLocalDateAndEmptyForAStampTheCalendarCannotTake)
{
    // The text follows the local zone: west of Greenwich, stamp 0 would read 12/31/1969.
    PloScopedTimeZone utc("UTC");
    ZorIZProfile      holder(0, &host);
    EXPECT_EQ(holder.dateText(0), 10);
    EXPECT_STREQ(holder.dateTextBuffer(), "01/01/1970");
    EXPECT_EQ(holder.dateText(4102444799), 10);
    EXPECT_STREQ(holder.dateTextBuffer(), "12/31/2099");
    // This is some 292 billion years, more than the int year of struct tm can hold, so the
    // conversion itself has to fail. The buffer still held 12/31/2099 from the call before and
    // must come back empty, not stale.
    EXPECT_EQ(holder.dateText(std::numeric_limits<int64_t>::max()), 0);
    EXPECT_STREQ(holder.dateTextBuffer(), "");
    // A year of eleven digits does not fit the field.
    EXPECT_EQ(holder.dateText(int64_t(1) << 55), 0);
    EXPECT_STREQ(holder.dateTextBuffer(), "");
}

TEST_F(ZorIZProfileTest, CurrentModeIsTheSelectedOneOrTheWatchedRecordsValidMode)
{
    ZorIZProfile own(1, &host);
    host.mode = 2;
    EXPECT_EQ(own.currentMode(), 2);

    ZorIZProfile holder(0, &host);
    // With no record set the holder answers 0, even though the host's selected mode is 2.
    EXPECT_EQ(holder.currentMode(), 0);
    uint8_t replay[KorPloReplay::kHeaderBytes] = {};
    // The holder keeps the pointer and reads the header at each call, which is why the words
    // written below take effect without setting the record again. The buffer therefore has to
    // outlive its use by the holder.
    holder.setWatchedRecord(replay);
    for (uint32_t mode : {3u, 1u}) {
        KorPloReplay::setWord(replay, KorPloReplay::kWordMode, mode);
        EXPECT_EQ(holder.currentMode(), int(mode));
    }
    // 4 is the first value past the last mode, and 0xFFFFFFFF turns into -1 when read as signed,
    // so both ends of the range are tried.
    for (uint32_t bad : {4u, 0xFFFFFFFFu}) {
        KorPloReplay::setWord(replay, KorPloReplay::kWordMode, bad);
        EXPECT_EQ(holder.currentMode(), 0);
    }
}

TEST_F(ZorIZProfileTest, ALoggedInProfileComesBackWhole)
{
    ZorIZProfile saved(1, &host);
    loginOnline(saved, "alice", "secret", 42);
    ZorIZProfileBlock& b  = saved.block();
    b.effectsVolume       = 2;
    b.musicVolume         = 7;
    b.track               = 2;
    b.keys[kZorIZKeyHide] = 90;
    b.best[2]             = 61000;
    b.uploadFlags[1]      = 1;
    // One fill runs across four neighbouring arrays, which works only while they stay adjacent and
    // in this order. It ends where todayNames begins.
    fillRandom(&b.uploads, sizeof b.uploads + sizeof b.personalBest + sizeof b.today + sizeof b.allTime, 3);
    std::memcpy(b.todayNames[1], "SIXTEEN-LETTERS!", 16); // fills its field: no terminator
    // The mode is set on the host alone, so the save has to take it from there for the next run's
    // host to receive 3.
    host.mode = 3;
    saved.save();

    // A second host stands for the next run, while the platform's storage is shared. Its factory
    // is on so that the loaded volumes reach the audio.
    PloFakeProfileHost next;
    next.factory = true;
    ZorIZProfile loaded(1, &next);
    loaded.load(false);
    EXPECT_TRUE(blockBytes(loaded.block()) == blockBytes(saved.block()));
    EXPECT_TRUE(loaded.isLoggedIn());
    EXPECT_TRUE(loaded.wasLoadedThisRun());
    EXPECT_STREQ(loaded.userName().getText(), "alice");
    EXPECT_STREQ(loaded.displayName().getText(), "alice");
    EXPECT_STREQ(loaded.userKey(), saved.userKey());
    EXPECT_EQ(loaded.loginAnswer().accountId, 42);
    EXPECT_EQ(next.mode, 3);
    EXPECT_EQ(next.hideKey, 90);
    // Each volume takes its own step.
    EXPECT_EQ(os.soundVolume, float(2 / 9.0));
    EXPECT_EQ(os.musicVolume, float(7 / 9.0));
}

TEST_F(ZorIZProfileTest, AGuestSaveResetsTheSettingsButKeepsDownloadedCachesAndUploadRecords)
{
    ZorIZProfile       profile(1, &host);
    ZorIZProfileBlock& b    = profile.block();
    b.effectsVolume         = 1;
    b.keys[0]               = 12;
    b.track                 = 1;
    b.mode                  = 2;
    b.best[0]               = 500;
    b.uploadFlags[3]        = 1;
    b.personalBest[0].score = 99;
    b.today[2].score        = 77;
    b.allTime[1].score      = 88;
    std::memcpy(b.todayNames[2], "bob", 4);
    b.uploads[1].level = 5;
    // Nobody has logged in, so this save takes the guest path and changes the block in memory as
    // well as the stored copy.
    profile.save();

    EXPECT_EQ(b.effectsVolume, 5);
    EXPECT_EQ(b.keys[0], 73);
    EXPECT_EQ(b.track, 0);
    EXPECT_EQ(b.mode, 0);
    EXPECT_EQ(b.best[0], -1);
    EXPECT_EQ(b.uploadFlags[3], 0);
    EXPECT_EQ(b.personalBest[0].score, -1);
    EXPECT_EQ(b.today[2].score, 77);
    EXPECT_EQ(b.allTime[1].score, 88);
    EXPECT_STREQ(b.todayNames[2], "bob");
    EXPECT_EQ(b.uploads[1].level, 5);
    // Stored scrambled under the guest key, as it is now in memory.
    EXPECT_TRUE(storedBlock(profile.guestKey()) == blockBytes(b));
    // The raw stored bytes must differ from memory; the line above compares them after undoing the
    // scramble.
    EXPECT_NE(os.prefsBlocks[profile.guestKey()], blockBytes(b));
}

TEST_F(ZorIZProfileTest, TheFirstStartEndsAsAGuestWithAFreshProfileStored)
{
    ZorIZProfile profile(1, &host);
    EXPECT_FALSE(profile.wasLoadedThisRun());
    profile.load(false);
    EXPECT_TRUE(profile.wasLoadedThisRun());
    EXPECT_FALSE(profile.isLoggedIn());
    EXPECT_STREQ(profile.displayName().getText(), "- NOT LOGGED IN -");
    // The platform also remembers which key was used last for the folder, and after a first start
    // that is the guest's.
    EXPECT_EQ(os.prefsKeys[profile.folderName()], profile.guestKey());
    EXPECT_EQ(os.prefsBlocks.count(profile.guestKey()), 1u);
    // The guest profile just saved was read back.
    EXPECT_STREQ(profile.userKey(), profile.guestKey());
}

TEST_F(ZorIZProfileTest, StoredValuesOutOfRangeAreCorrectedBeforeUse)
{
    ZorIZProfile source(1, &host);
    // The account and user name make the stored block count as logged in, so the load keeps it and
    // its corrected values can be inspected.
    source.block().accountId = 7;
    std::memcpy(source.block().lastUser, "carol", 6);
    struct Case {
        int32_t ZorIZProfileBlock::*field;
        int32_t                     stored;
        int32_t                     used;
    };
    // Volumes are clamped to the nearer end of 0 to 9, so -3 gives 0 and 12 gives 9. A mode
    // outside 0 to 3 or a track outside 0 to 2 falls back to 0 instead: track 3 becomes 0, not 2.
    const Case cases[] = {
        {&ZorIZProfileBlock::mode, 4, 0},           {&ZorIZProfileBlock::mode, -1, 0},
        {&ZorIZProfileBlock::effectsVolume, -3, 0}, {&ZorIZProfileBlock::effectsVolume, 12, 9},
        {&ZorIZProfileBlock::musicVolume, 1000, 9}, {&ZorIZProfileBlock::track, 3, 0},
        {&ZorIZProfileBlock::track, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        ZorIZProfileBlock stored    = source.block();
        stored.*c.field             = c.stored;
        // Two bad keys go along with every case. Each returns to its own default, 91 and 87, and
        // the host must get the corrected hide key, never 105.
        stored.keys[kZorIZKeyHide]  = 105;
        stored.keys[kZorIZKeyPause] = -1;
        storeBlock(stored, "KEYOFCAROL000000000000000000000A");
        // Must exist before the load, or the message about the correction goes unrecorded.
        PloDebugCapture capture;
        ZorIZProfile    loaded(1, &host);
        loaded.load(false);
        EXPECT_TRUE(loaded.isLoggedIn());
        EXPECT_EQ(loaded.block().*c.field, c.used) << c.stored;
        EXPECT_EQ(loaded.block().keys[kZorIZKeyHide], 91);
        EXPECT_EQ(loaded.block().keys[kZorIZKeyPause], 87);
        EXPECT_EQ(host.hideKey, 91);
        EXPECT_TRUE(capture.contains("corrected"));
    }
}

TEST_F(ZorIZProfileTest, ARefusedOrMissingBlockLeavesTheProfileAsItWas)
{
    ZorIZProfile profile(1, &host);
    profile.block().effectsVolume     = 3;
    const std::vector<uint8_t> before = blockBytes(profile.block());

    // Nothing stored under the key that a login tries first.
    profile.userName().setText("dave");
    profile.password().setText("pw");
    profile.login(nullptr);
    EXPECT_TRUE(blockBytes(profile.block()) == before);

    // One byte more than a block, so that both wrong lengths, one short and one long, describe
    // memory that really exists.
    std::vector<uint8_t> bytes(kZorIZProfileBlockSize + 1, 0);
    EXPECT_FALSE(profile.takeStoredBlock(bytes.data(), bytes.size() - 2, false));
    EXPECT_FALSE(profile.takeStoredBlock(bytes.data(), bytes.size(), false));
    EXPECT_FALSE(profile.takeStoredBlock(nullptr, kZorIZProfileBlockSize, false));
    EXPECT_TRUE(blockBytes(profile.block()) == before);

    // A short stored block is refused by the storage, and the start-up load ends as a guest.
    ZorIZProfile other(1, &host);
    other.block().accountId = 5;
    storeBlock(other.block(), "SHORT000000000000000000000000000");
    // A single missing byte is enough for a refusal. The account then reads -1, not the stored 5,
    // so nothing of the short block was taken over.
    os.prefsBlocks["SHORT000000000000000000000000000"].pop_back();
    ZorIZProfile loaded(1, &host);
    loaded.load(false);
    EXPECT_FALSE(loaded.isLoggedIn());
    EXPECT_EQ(loaded.block().accountId, -1);
}

TEST_F(ZorIZProfileTest, TheHolderIsNeverSavedOrLoaded)
{
    ZorIZProfile    holder(0, &host);
    PloDebugCapture capture;
    // Saving the holder reports an assertion and writes nothing; the load after it must not even
    // ask the storage.
    holder.save();
    holder.load(false);
    EXPECT_EQ(os.count("IxoOSApp_prefsSave"), 0);
    EXPECT_EQ(os.count("IxoOSApp_prefsLoadWithUid"), 0);
    EXPECT_TRUE(capture.asserted("ZorIZProfile::save: the replay holder is never saved"));
}
