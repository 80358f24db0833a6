// Profile storage on real files in a temporary working directory, and saves failed at every step.
#include "platform/IxoWIN32Prefs.h"

#include "engine/core/IxoOSRecords.h"
#include "platform/IxoWIN32Registry.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloTempWorkDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlock = kIxoOSPrefsBlockSize;
// The installation folder name and the guest key: each holds characters the storage replaces.
const char* const kFolder    = "5BC^EFGFIhKLMtOPQRSTUVW\\^ZABCDEa";
// A replaced character becomes the letter at its own index, counted from a at 0. The first ^ of
// the folder name stands at index 3 and turns into d; the pair near the end stands at 23 and 24
// and turns into x and y.
const char* const kFolderDir = "5BCdEFGFIhKLMtOPQRSTUVWxyZABCDEa";
const char* const kKey       = "MXsWTPVYB@oTKTTYKDHUYeVZXJBZHQcU";
const char* const kKeyDir    = "MXsWTPVYBjoTKTTYKDHUYeVZXJBZHQcU";
// Letters only, so this key is stored exactly as written and needs no second spelling.
const char* const kOtherKey  = "MXJWTpoPiTTTYKiDUYaVXYHJBZHRjQUP";

// The same seed gives the same block every time, so a test can rebuild the block it expects
// instead of keeping it. Different seeds stand for different profiles.
std::vector<uint8_t> randomBlock(uint32_t seed)
{
    std::mt19937         random(seed);
    std::vector<uint8_t> block(kBlock);
    for (uint8_t& byte : block)
        byte = static_cast<uint8_t>(random());
    return block;
}

// A file that is missing or cannot be opened gives an empty vector, which then fails the
// comparison with a full block.
std::vector<uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    // A bare name such as "Profiles" has no parent folder to make. The stream below is a
    // temporary, so the file is closed and its bytes are written out before the function returns.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void save(const char* folder, const char* key, const std::vector<uint8_t>& block)
{
    IxoWIN32Prefs::PrefsSave(folder, key, block.data(), static_cast<int32_t>(block.size()));
}

class IxoWIN32PrefsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. That matters because the tests remove
    // and write "Profiles" relative to the working directory, which must be the temporary one.
    void SetUp() override { ASSERT_TRUE(work.ok()); }

    // Loads with the identifier into a key and a block that start filled with marks.
    bool loadWithUid(const char* folder = kFolder)
    {
        // The whole array is marked, including the place of the terminator, so that even a lone
        // terminator written by a failed load is noticed.
        std::memset(keyOut, '#', sizeof keyOut);
        loaded.assign(kBlock, 0xEE);
        return IxoWIN32Prefs::PrefsLoadWithUid(folder, keyOut, loaded.data(), 0);
    }
    bool keyUntouched() const
    {
        // The length is given explicitly because an untouched key has no terminator to stop at.
        return std::string(keyOut, sizeof keyOut) == std::string(sizeof keyOut, '#');
    }
    bool blockUntouched() const { return loaded == std::vector<uint8_t>(kBlock, 0xEE); }

    PloTempWorkDir       work;
    char                 keyOut[kIxoOSKeyLength + 1];
    std::vector<uint8_t> loaded;
};

} // namespace

TEST(SanitizeProfileName, ReplacesPunctuationBetweenDigitsAndLettersByIndexAndIsIdempotent)
{
    struct Case {
        std::string name;
        std::string sanitised;
    };
    // The replacement is the index modulo 26, as a letter: in "x:" the colon is at 1 and gives b,
    // and after 27 letters 27 - 26 = 1 gives b again. Characters just outside the two replaced
    // ranges, and bytes above 127, stay as they are.
    const Case cases[] = {
        {"", ""},
        {"abcXYZ019", "abcXYZ019"},
        {"x:", "xb"},
        {std::string(27, 'A') + ":", std::string(27, 'A') + "b"},
        {":;<=>?@", "abcdefg"},
        {"[\\]^_`", "abcdef"},
        {"/.-!~{", "/.-!~{"},
        {"\xC3\xA9\xFF", "\xC3\xA9\xFF"},
        {kFolder, kFolderDir},
        {kKey, kKeyDir},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SanitizeProfileName(c.name), c.sanitised) << c.name;
        // A key read back from the UID file is already sanitised and may be passed in again. If a
        // second pass changed it, it would name another folder.
        EXPECT_EQ(SanitizeProfileName(c.sanitised), c.sanitised);
    }
    EXPECT_TRUE(IsProfileName(kKeyDir));
    EXPECT_FALSE(IsProfileName(kKey));
}

TEST_F(IxoWIN32PrefsTest, TheFirstStartFindsNothingAndMakesTheRootFolder)
{
    EXPECT_FALSE(fs::exists("Profiles"));
    EXPECT_FALSE(loadWithUid());
    // Even a load that finds nothing makes the root folder, while the caller's key and block keep
    // what they held.
    EXPECT_TRUE(fs::is_directory("Profiles"));
    EXPECT_TRUE(keyUntouched());
    EXPECT_TRUE(blockUntouched());
    EXPECT_FALSE(IxoWIN32Prefs::PrefsLoad(kKey, loaded.data(), 0));
    EXPECT_FALSE(IxoWIN32Prefs::PrefsLoad(nullptr, loaded.data(), 0));
}

TEST_F(IxoWIN32PrefsTest, ASavedBlockComesBackByteForByteThroughTheIdentifierAndTheKey)
{
    const std::vector<uint8_t> block = randomBlock(1);
    save(kFolder, kKey, block);

    // The profile lies in two folders: the installation's folder holds the UID file that names the
    // key, and the key's folder holds the block. A load with the identifier follows this path from
    // the first to the second.
    const std::vector<uint8_t> uid = fileBytes(fs::path("Profiles") / kFolderDir / "UID");
    EXPECT_EQ(std::string(uid.begin(), uid.end()), kKeyDir); // 32 characters, no terminator or line end
    EXPECT_EQ(fileBytes(fs::path("Profiles") / kKeyDir / "UPREFS"), block);

    ASSERT_TRUE(loadWithUid());
    EXPECT_STREQ(keyOut, kKeyDir);
    EXPECT_EQ(loaded, block);
    // Both spellings of the key lead to the same folder, since the load sanitises what it is
    // given. The block is cleared first so that the earlier load cannot satisfy the comparison.
    for (const char* key : {kKey, kKeyDir}) {
        loaded.assign(kBlock, 0);
        ASSERT_TRUE(IxoWIN32Prefs::PrefsLoad(key, loaded.data(), 0));
        EXPECT_EQ(loaded, block);
    }
    // Nothing but the two files is left behind.
    size_t entries = 0;
    // Folders add 0 and files add 1, so a temporary file left over from the save would make the
    // count 3.
    for (const auto& entry : fs::recursive_directory_iterator("Profiles"))
        entries += entry.is_regular_file();
    EXPECT_EQ(entries, 2u);
}

TEST_F(IxoWIN32PrefsTest, SavingAgainPrintsNothingAndANewKeyKeepsTheOldOnesFolder)
{
    save(kFolder, kKey, randomBlock(1));
    // The folders are there already: that is no failure, and nothing reaches standard error.
    testing::internal::CaptureStderr();
    save(kFolder, kKey, randomBlock(1));
    // A second key rewrites the UID file and puts its block in a folder of its own. The first
    // key's block is no longer reached through the identifier but stays on disk unchanged.
    save(kFolder, kOtherKey, randomBlock(2));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(loadWithUid());
    EXPECT_STREQ(keyOut, kOtherKey);
    EXPECT_EQ(loaded, randomBlock(2));
    EXPECT_EQ(fileBytes(fs::path("Profiles") / kKeyDir / "UPREFS"), randomBlock(1));
}

TEST_F(IxoWIN32PrefsTest, AnEmptyKeyRemovesTheFoldersFilesAndTheFolderOnly)
{
    save(kFolder, kKey, randomBlock(1));
    // An empty key turns the save into a removal, and no block is needed for it. Only the folder
    // with the identifier goes, so the block can still be loaded by its key.
    IxoWIN32Prefs::PrefsSave(kFolder, "", nullptr, 0);
    EXPECT_FALSE(fs::exists(fs::path("Profiles") / kFolderDir));
    EXPECT_TRUE(fs::exists(fs::path("Profiles") / kKeyDir / "UPREFS"));
    EXPECT_FALSE(loadWithUid());

    PloDebugCapture capture;
    // The folder is already gone, so all three removal steps fail. Each one is still tried and
    // reports its own error, and none of them stops the next.
    IxoWIN32Prefs::PrefsSave(kFolder, "", nullptr, 0);
    EXPECT_TRUE(capture.contains("DeleteRegKey - Error deleting UID file\n"));
    EXPECT_TRUE(capture.contains("DeleteRegKey - Error deleting UPREFS file\n"));
    EXPECT_TRUE(capture.contains("DeleteRegKey - Error deleting directory\n"));
}

TEST_F(IxoWIN32PrefsTest, AStoredIdentifierThatIsNotAProfileNameReadsNothing)
{
    // A valid block lies where each planted identifier points, inside and outside the root.
    const std::string block(kBlock, 'B');
    writeBytes(fs::path("evil") / "xxxxxxxxxxxxxxxxxxxxxxxx" / "UPREFS", block);
    writeBytes(fs::path("Profiles") / std::string(31, 'A') / "UPREFS", block);
    writeBytes(fs::path("Profiles") / std::string(33, 'A') / "UPREFS", block);
    // The rows break the rule by path characters, by length (31, 33, or 32 and a line end), by a
    // byte above 127 and by being empty. The one ending in an underscore matters most: a stored
    // identifier is checked and refused, not sanitised into a usable name.
    const std::string uids[] = {
        "../evil/xxxxxxxxxxxxxxxxxxxxxxxx",
        std::string(31, 'A'),
        std::string(33, 'A'),
        std::string(32, 'A') + "\n",
        std::string(31, 'A') + "\xC3",
        std::string(31, 'A') + "_",
        "",
    };
    for (const std::string& uid : uids) {
        writeBytes(fs::path("Profiles") / kFolderDir / "UID", uid);
        EXPECT_FALSE(loadWithUid()) << uid;
        EXPECT_TRUE(keyUntouched());
        EXPECT_TRUE(blockUntouched());
    }
}

TEST_F(IxoWIN32PrefsTest, AShortBlockIsReadAsFarAsItGoesALongerOneOrAFolderIsRefused)
{
    writeBytes(fs::path("Profiles") / kFolderDir / "UID", kKeyDir);
    const fs::path blockPath = fs::path("Profiles") / kKeyDir / "UPREFS";
    // Short: the head comes from the file, the rest of the block keeps what it held.
    for (size_t size : {kBlock - 1, size_t(20), size_t(0)}) {
        writeBytes(blockPath, std::string(size, 'B'));
        PloDebugCapture capture;
        EXPECT_TRUE(loadWithUid()) << size;
        EXPECT_STREQ(keyOut, kKeyDir);
        // For a size of 20 the expected block is 20 bytes of B followed by the 0xEE marks. For a
        // size of 0 it is all marks, and the load still counts as a success.
        std::vector<uint8_t> expected(kBlock, 0xEE);
        std::fill_n(expected.begin(), size, uint8_t('B'));
        EXPECT_TRUE(loaded == expected) << size;
        EXPECT_TRUE(capture.contains("ReadRegBlob - UPREFS file is short, read as far as it goes"));
        loaded.assign(kBlock, 0xEE);
        EXPECT_TRUE(IxoWIN32Prefs::PrefsLoad(kKey, loaded.data(), 0));
        EXPECT_TRUE(loaded == expected) << size;
    }
    // One byte too many is enough for a refusal; the block is not cut to fit. The caller's block
    // stays untouched, but the key is already filled in, so a filled key does not mean that the
    // load succeeded.
    writeBytes(blockPath, std::string(kBlock + 1, 'B'));
    {
        PloDebugCapture capture;
        EXPECT_FALSE(loadWithUid());
        EXPECT_STREQ(keyOut, kKeyDir); // the identifier was read
        EXPECT_TRUE(blockUntouched());
        EXPECT_TRUE(capture.contains("ReadRegBlob - UPREFS file unreadable or longer than a block"));
    }
    // The file has to go first, because the folder that replaces it takes the same name. A folder
    // in the place of either file must read as a failure.
    fs::remove(blockPath);
    fs::create_directory(blockPath);
    EXPECT_FALSE(loadWithUid());
    EXPECT_TRUE(blockUntouched());

    fs::remove_all(fs::path("Profiles") / kFolderDir);
    fs::create_directories(fs::path("Profiles") / kFolderDir / "UID");
    EXPECT_FALSE(loadWithUid());
    EXPECT_TRUE(keyUntouched());
}

TEST_F(IxoWIN32PrefsTest, ASaveThatCannotWriteLeavesTheStoredProfileAsItWas)
{
    save(kFolder, kKey, randomBlock(1));
    // The temporary file cannot be made: a folder holds its name.
    fs::create_directory(fs::path("Profiles") / kKeyDir / "UPREFS.tmp");
    testing::internal::CaptureStderr();
    save(kFolder, kKey, randomBlock(2));
    // Named once, with the file and the reason.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("WriteRegValue - cannot write Profiles/") + kKeyDir + "/UPREFS: Is a directory\n");
    ASSERT_TRUE(loadWithUid());
    EXPECT_EQ(loaded, randomBlock(1));

    // A new key whose folder cannot be made: the identifier keeps naming the old block.
    writeBytes(fs::path("Profiles") / "MXJWTpoPiTTTYKiDUYaVXYHJBZHRjQUP", "a file, not a folder");
    // This depends on the block being stored before the identifier. In the opposite order the UID
    // file would already name the new key, whose folder does not exist, and the old profile could
    // no longer be found.
    save(kFolder, kOtherKey, randomBlock(3));
    ASSERT_TRUE(loadWithUid());
    EXPECT_STREQ(keyOut, kKeyDir);
    EXPECT_EQ(loaded, randomBlock(1));
}

TEST_F(IxoWIN32PrefsTest, WithoutAWritableRootNothingIsStoredAndNothingIsRead)
{
    writeBytes("Profiles", "a file where the root folder should be");
    testing::internal::CaptureStderr();
    save(kFolder, kKey, randomBlock(1));
    // Making the folders fails as well, but only the write of the block is reported, with the
    // reason that a part of its path is a file. The exact comparison also rules out a second line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("WriteRegValue - cannot write Profiles/") + kKeyDir + "/UPREFS: Not a directory\n");
    EXPECT_FALSE(loadWithUid());
    EXPECT_TRUE(fs::is_regular_file("Profiles"));
}

TEST_F(IxoWIN32PrefsTest, NamesThatAreNotProfileNamesNeverBecomeFolders)
{
    PloDebugCapture capture;
    IxoWIN32Prefs::PrefsSave("../outside/aaaaaaaaaaaaaaaaaaaaaa", kKey, randomBlock(1).data(), 0);
    // Here only the key is bad. The valid folder must not appear either, as the check further down
    // shows, so both names are tested before anything is made. The next call shows that removal
    // tests its name too.
    IxoWIN32Prefs::PrefsSave(kFolder, "../outside/bbbbbbbbbbbbbbbbbbbbbb", randomBlock(1).data(), 0);
    IxoWIN32Prefs::PrefsSave("../outside/aaaaaaaaaaaaaaaaaaaaaa", "", nullptr, 0);
    EXPECT_TRUE(capture.contains("PrefsSave - not a profile name, nothing saved\n"));
    // Seen from inside the root folder, "../outside" would land here in the working directory.
    EXPECT_FALSE(fs::exists("outside"));
    EXPECT_FALSE(fs::exists(fs::path("Profiles") / kFolderDir));
    loaded.assign(kBlock, 0);
    EXPECT_FALSE(IxoWIN32Prefs::PrefsLoad("../evil/xxxxxxxxxxxxxxxxxxxxxxxx", loaded.data(), 0));
}

namespace {

// The real files, with one step of every write failing: the n-th mutating step answers EIO.
// After a crash nothing more happens, not even the clean-up of the temporary file; a failed
// write has already put half its bytes out.
class PloFaultFiles : public IxoWIN32RegistryFiles {
public:
    PloFaultFiles(int failAt, bool crash) : mFailAt(failAt), mCrash(crash) {}

    // True once the step chosen to fail has been tried. After a save, false means that the save
    // had fewer steps than that and ran through undisturbed.
    bool reached() const { return mSteps >= mFailAt; }

    // Making and removing folders, removing files and syncing folders are not counted as steps.
    // They work normally until a crash, and from then on they do nothing, so a merely failed save
    // can still clean up.
    int makeDirectory(const std::string& path) override { return dead() ? EIO : real().makeDirectory(path); }
    int removeFile(const std::string& path) override { return dead() ? EIO : real().removeFile(path); }
    int removeDirectory(const std::string& path) override
    {
        return dead() ? EIO : real().removeDirectory(path);
    }
    int readFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) override
    {
        return real().readFile(path, limit, bytes);
    }
    int createFile(const std::string& path, int& handle) override
    {
        return fails() ? EIO : real().createFile(path, handle);
    }
    int writeFile(int handle, const void* data, size_t size, size_t& written) override
    {
        if (!fails())
            return real().writeFile(handle, data, size, written);
        // The write that is itself the failing step puts out half its bytes, like a write that was
        // cut off. A write attempted after the crash puts out none.
        if (!mDeadBefore)
            real().writeFile(handle, data, size / 2, written);
        return EIO;
    }
    int syncFile(int handle) override { return fails() ? EIO : real().syncFile(handle); }
    int closeFile(int handle) override
    {
        // The descriptor is released whatever happens, as a dying process releases it.
        const bool failing = fails();
        const int  error   = real().closeFile(handle);
        return failing ? EIO : error;
    }
    int renameFile(const std::string& from, const std::string& to) override
    {
        return fails() ? EIO : real().renameFile(from, to);
    }
    int syncDirectory(const std::string& path) override { return dead() ? EIO : real().syncDirectory(path); }

private:
    static IxoWIN32RegistryFiles& real() { return IxoWIN32RegistryFiles::System(); }
    bool                          dead() const { return mCrash && reached(); }
    // Counts one mutating step and answers whether it fails.
    bool fails()
    {
        // Noted before the count goes up, so that the failing step differs from the later ones.
        // With a crash at step 3, the third step finds false here and fails, and the fourth finds
        // true. Without a crash the fourth step succeeds again.
        mDeadBefore = dead();
        ++mSteps;
        return mSteps == mFailAt || dead();
    }

    int  mFailAt;
    bool mCrash;
    int  mSteps      = 0;
    bool mDeadBefore = false;
};

} // namespace

TEST_F(IxoWIN32PrefsTest, ASaveFailedOrCutOffAtAnyStepLeavesTheOldProfileOrTheNewOne)
{
    const std::vector<uint8_t> oldBlock = randomBlock(1);
    const std::vector<uint8_t> newBlock = randomBlock(2);
    for (bool crash : {false, true}) {
        // Saving under the same key replaces the block in place. Saving under another key changes
        // two files, and the identifier and the block it names must still agree wherever the save
        // stops.
        for (const char* newKey : {kKey, kOtherKey}) {
            bool completed = false;
            // The failing step moves on by one each round until a save finishes without reaching
            // it, which means that every step has had its turn. The limit of 40 only prevents an
            // endless loop, and hitting it fails the check after the loop.
            for (int failAt = 1; !completed && failAt < 40; ++failAt) {
                // Each round starts from a complete old profile written with the real files, so
                // leftovers of the previous round cannot help or spoil this one.
                fs::remove_all("Profiles");
                save(kFolder, kKey, oldBlock);
                PloFaultFiles files(failAt, crash);
                IxoWIN32Prefs::PrefsSave(files, kFolder, newKey, newBlock.data());
                completed = !files.reached();

                ASSERT_TRUE(loadWithUid()) << failAt;
                // Key and block are judged as a pair: the new key with the old block, or the
                // reverse, counts as neither. When both keys are the same, only the block tells
                // old from new.
                const bool isOld = std::string(keyOut) == kKeyDir && loaded == oldBlock;
                const bool isNew = std::string(keyOut) == SanitizeProfileName(newKey) && loaded == newBlock;
                EXPECT_TRUE(isOld || isNew) << "step " << failAt << (crash ? " crash" : " failure");
                if (completed) {
                    // An undisturbed save must give the new profile. Without this check a save
                    // that did nothing would pass every round.
                    EXPECT_TRUE(isNew);
                }
                for (const char* key : {kKey, newKey}) {
                    std::vector<uint8_t> stored(kBlock);
                    // A load by key may fail, as the new key's folder may not exist yet. If it
                    // succeeds, the block must be whole: a short file loads successfully too, so a
                    // half-written one would show here as a block that matches neither.
                    if (IxoWIN32Prefs::PrefsLoad(key, stored.data(), 0)) {
                        EXPECT_TRUE(stored == oldBlock || stored == newBlock);
                    }
                }
            }
            EXPECT_TRUE(completed);
        }
    }
}
