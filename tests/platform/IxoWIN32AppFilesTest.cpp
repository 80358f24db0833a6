// Resource files by name, sound paths, and what may be handed to the desktop to open.
#include "platform/IxoWIN32App.h"
#include "tests/platform/PloFakeHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Lines  = std::vector<std::string>;
namespace fs = std::filesystem;

// An ".ogg" anywhere in the name comes first, so "intro.ogg.gvr" and "x.qvr.ogg" both go to SFX. A
// "QPF_" at the start beats ".qvr", as "QPF_x.qvr" shows, and what is left falls to GFX. Case
// counts: "qpf_m.gvr" and "a.OGG" are GFX names.
TEST(IxoWIN32AppFiles, ChoosesTheFolderByTheName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"intro.ogg.gvr", "SFX"}, {"QPF_x.qvr", "QPF"}, {"qpf_m.gvr", "GFX"}, {"pv00.qvr", "QVR"},
        {"QPF_m.gvr", "QPF"},     {"logo.gvr", "GFX"},  {"a.OGG", "GFX"},     {"x.qvr.ogg", "SFX"},
        {"QPF", "GFX"},           {"", "GFX"},
    };
    for (const auto& [name, folder] : cases)
        EXPECT_STREQ(IxoWIN32App::ResourceFolder(name), folder) << name;
}

// A working directory of resource folders for the length of a test.
class ResourceFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a literal.
        char pattern[] = "/tmp/plo_rsrc_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        for (const char* folder : {"SFX", "QPF", "QVR", "GFX"})
            fs::create_directories(mRoot / "rsrc" / folder);
        char previous[PATH_MAX];
        // The old directory has to be read before the chdir below, since TearDown goes back to it.
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        mPrevious = previous;
        // The application looks for its resources under the relative path "rsrc", so the working
        // directory decides which files it finds.
        ASSERT_EQ(chdir(mRoot.c_str()), 0);
        IxoWIN32Config config;
        mApp = std::make_unique<IxoWIN32App>(mFake.host(), std::move(config));
    }
    // Runs even when SetUp stopped at a failed ASSERT, hence the check for an empty mPrevious. The
    // application goes first, then the working directory is restored, and only then is the folder
    // removed, so the process is not left standing in a deleted directory.
    void TearDown() override
    {
        mApp.reset();
        if (!mPrevious.empty()) {
            EXPECT_EQ(chdir(mPrevious.c_str()), 0);
        }
        fs::remove_all(mRoot);
    }
    // The parent folder must exist already, because an ofstream creates none. Binary mode keeps
    // the bytes as given.
    void write(const std::string& relative, const std::string& bytes)
    {
        std::ofstream(mRoot / relative, std::ios::binary) << bytes;
    }

    // Declared before mApp so that it is destroyed after it; the application is built on the host
    // this object hands out.
    PloFakePlatform              mFake;
    std::unique_ptr<IxoWIN32App> mApp;
    fs::path                     mRoot;
    std::string                  mPrevious;
};

// Takes each file through open, status, length, read, close and release. Where the open fails, the
// later calls on the same handle must report failure as well.
TEST_F(ResourceFolderTest, OpensMeasuresAndReadsFilesFromTheirFolders)
{
    struct Case {
        const char* name;
        const char* file; // where it is written, or null for none
        std::string bytes;
        int32_t     open;
    };
    // The second file begins and ends with a zero byte, so its length of 7 is given explicitly.
    // The last one exists in QPF, but its lower-case name sends the search to GFX, where there is
    // nothing.
    const Case cases[] = {
        {"logo.gvr", "rsrc/GFX/logo.gvr", "\x01\x02\x03", kIxoOSFileOk},
        {"QPF_m.gvr", "rsrc/QPF/QPF_m.gvr", std::string("\0rules\0", 7), kIxoOSFileOk},
        {"pv00.qvr", "rsrc/QVR/pv00.qvr", "recorded", kIxoOSFileOk},
        {"intro.ogg", "rsrc/SFX/intro.ogg", "OggS", kIxoOSFileOk},
        {"empty.gvr", "rsrc/GFX/empty.gvr", "", kIxoOSFileOk},
        {"missing.gvr", nullptr, "", kIxoOSFileFailed},
        {"qpf_m.gvr", "rsrc/QPF/qpf_m.gvr", "wrong folder", kIxoOSFileFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file != nullptr)
            write(c.file, c.bytes);
        IxoOSFileHandle handle;
        ASSERT_EQ(mApp->IxoOSApp_fileOpen(&handle, c.name), c.open);
        EXPECT_EQ(mApp->IxoOSApp_fileStatus(&handle), c.open);
        // A value that no file length can have, so a failing call that wrote to it would be
        // noticed.
        int32_t length = -7;
        EXPECT_EQ(mApp->IxoOSApp_fileLength(&handle, &length), c.open);
        if (c.open != kIxoOSFileOk) {
            EXPECT_EQ(length, -7); // untouched without a file
            continue;
        }
        EXPECT_EQ(length, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(mApp->IxoOSApp_fileBeginRead(&handle, nullptr, length), kIxoOSFileOk);
        std::string read(c.bytes.size(), '?');
        // Starts at -1 because the empty file must report 0 bytes, and a count left untouched
        // would otherwise look right.
        int32_t     got = -1;
        EXPECT_EQ(mApp->IxoOSApp_fileRead(&handle, read.data(), length, &got), kIxoOSFileOk);
        EXPECT_EQ(got, length);
        EXPECT_EQ(read, c.bytes);
        EXPECT_EQ(mApp->IxoOSApp_fileClose(&handle), kIxoOSFileOk);
        EXPECT_EQ(mApp->IxoOSApp_fileRelease(&handle), kIxoOSFileOk);
        // After close and release the handle is back in the state of one without a file: its
        // status fails and its pointer is null.
        EXPECT_EQ(mApp->IxoOSApp_fileStatus(&handle), kIxoOSFileFailed);
        EXPECT_EQ(handle.file, nullptr);
    }
}

// Asking for the length moves the position back to the start. Two bytes are read first, yet the
// read after the length call returns all five.
TEST_F(ResourceFolderTest, TheLengthRewindsAndAShortReadFails)
{
    write("rsrc/GFX/five.gvr", "12345");
    IxoOSFileHandle handle;
    ASSERT_EQ(mApp->IxoOSApp_fileOpen(&handle, "five.gvr"), kIxoOSFileOk);
    char    buffer[8] = {};
    int32_t got       = 0;
    EXPECT_EQ(mApp->IxoOSApp_fileRead(&handle, buffer, 2, &got), kIxoOSFileOk);
    int32_t length = 0;
    EXPECT_EQ(mApp->IxoOSApp_fileLength(&handle, &length), kIxoOSFileOk);
    EXPECT_EQ(length, 5);
    // Eight bytes are asked for and five exist. The result is a failure, but the count and the
    // buffer still hold what was read, so a caller can use the part it got.
    EXPECT_EQ(mApp->IxoOSApp_fileRead(&handle, buffer, 8, &got), kIxoOSFileFailed);
    EXPECT_EQ(got, 5);
    EXPECT_EQ(std::string(buffer, 5), "12345");
    // At the end of the file a read of 0 bytes still succeeds, while a negative size fails.
    EXPECT_EQ(mApp->IxoOSApp_fileRead(&handle, buffer, 0, &got), kIxoOSFileOk);
    EXPECT_EQ(mApp->IxoOSApp_fileRead(&handle, buffer, -1, &got), kIxoOSFileFailed);
    mApp->IxoOSApp_fileClose(&handle);
    // Reading from a closed handle fails and sets the count to 0, overwriting the old value.
    EXPECT_EQ(mApp->IxoOSApp_fileRead(&handle, buffer, 1, &got), kIxoOSFileFailed);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(mApp->IxoOSApp_fileNoOp(5), kIxoOSFileOk);
}

TEST_F(ResourceFolderTest, RefusesNamesThatReachOutAndPathsOver255Characters)
{
    // This file lies two levels above rsrc/GFX, so "../../secret" names something that exists. Its
    // refusal therefore comes from the name and not from a missing file; the same holds for
    // "../GFX/inside.gvr".
    write("secret", "outside");
    write("rsrc/GFX/inside.gvr", "x");
    // "rsrc/GFX/" is 9 characters: a 246-character name makes a path of exactly 255.
    const std::string fits(246, 'n');
    const std::string tooLong(247, 'n');
    write("rsrc/GFX/" + fits, "fits");
    const std::string cases[] = {"../../secret", "../GFX/inside.gvr", "a/b.gvr", "..\\secret", "..", "",
                                 tooLong};
    for (const std::string& name : cases) {
        IxoOSFileHandle handle;
        EXPECT_EQ(mApp->IxoOSApp_fileOpen(&handle, name.c_str()), kIxoOSFileFailed) << name;
        EXPECT_EQ(handle.file, nullptr);
    }
    IxoOSFileHandle handle;
    EXPECT_EQ(mApp->IxoOSApp_fileOpen(&handle, fits.c_str()), kIxoOSFileOk);
    mApp->IxoOSApp_fileClose(&handle);
    EXPECT_EQ(mApp->IxoOSApp_fileOpen(nullptr, "inside.gvr"), kIxoOSFileFailed);
    EXPECT_EQ(mApp->IxoOSApp_fileOpen(&handle, nullptr), kIxoOSFileFailed);
    // A folder by a resource's name is not a file.
    fs::create_directories(mRoot / "rsrc/GFX/folder.gvr");
    // On Linux a directory can be opened for reading with fopen, so a successful open alone does
    // not prove that the name is a file.
    EXPECT_EQ(mApp->IxoOSApp_fileOpen(&handle, "folder.gvr"), kIxoOSFileFailed);
}

// Neither document is created here: the path is built and handed on without a look at whether the
// file exists.
TEST_F(ResourceFolderTest, DocumentsAndTheHelpOpenByTheirFullPath)
{
    mApp->IxoOSApp_openDocument("eula.rtf");
    mApp->IxoOSApp_openHelp();
    // The temporary folder may be reached through a symbolic link, while getcwd gives the resolved
    // path, so the expected text is resolved too.
    const std::string root = fs::canonical(mRoot).string();
    EXPECT_EQ(mFake.only({"spawn"}),
              (Lines{"spawn xdg-open " + root + "/eula.rtf", "spawn xdg-open " + root + "/help/index.html"}));
}

// One saved block is found in two ways: by the folder text, which also gives back the key, and by
// the key alone. An unknown key loads nothing and returns false.
TEST_F(ResourceFolderTest, ProfilesAreKeptUnderProfilesInTheWorkingDirectory)
{
    const std::string folder = "PlomirVektInstallFolder000000000";
    const std::string key    = "AbCdEfGhIjKlMnOpQrStUvWxYz012345";
    std::vector<char> block(kIxoOSPrefsBlockSize, 'p');
    // One byte differs from the rest, so a block that came back shifted would not compare equal.
    block[0] = 'f';
    mApp->IxoOSApp_prefsSave(folder.c_str(), key.c_str(), block.data(), kIxoOSPrefsBlockSize);
    EXPECT_TRUE(fs::exists(mRoot / "Profiles"));
    std::vector<char> read(kIxoOSPrefsBlockSize, 0);
    char              keyOut[kIxoOSKeyLength + 1] = {};
    ASSERT_TRUE(mApp->IxoOSApp_prefsLoadWithUid(folder.c_str(), keyOut, read.data(), kIxoOSPrefsBlockSize));
    EXPECT_EQ(std::string(keyOut), key);
    EXPECT_EQ(read, block);
    // Cleared between the loads, or the second comparison would pass on the bytes left by the
    // first.
    std::fill(read.begin(), read.end(), 0);
    EXPECT_TRUE(mApp->IxoOSApp_prefsLoad(key.c_str(), read.data(), kIxoOSPrefsBlockSize));
    EXPECT_EQ(read, block);
    EXPECT_FALSE(
        mApp->IxoOSApp_prefsLoad("NoSuchKey0000000000000000000000x", read.data(), kIxoOSPrefsBlockSize));
}

TEST(IxoWIN32AppOpen, OnlyPlainWebAddressesAndDocumentsInsideTheFolderGoOut)
{
    const std::pair<const char*, bool> addresses[] = {
        {"https://plomirvekt.example/leaders", true},
        {"http://plomirvekt.example/", true},
        {"https://x/a b;$(id)", true}, // one argument, no shell: nothing in it is run
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"-h", false},
        {"--help=https://x/", false},
        {"", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"HTTPS://x/", false},
        {"ftp://x/", false},
        {"https://x/\nrm", false},
        {"https://x/\x7f", false},
        {"https://x/\t", false},
        {" https://x/", false},
    };
    for (const auto& [text, safe] : addresses)
        EXPECT_EQ(IxoWIN32App::IsSafeWebAddress(text), safe) << text;
    EXPECT_FALSE(IxoWIN32App::IsSafeWebAddress(nullptr));

    // A document name is a relative path whose parts are neither empty nor "." nor "..". That
    // rules out a leading, doubled or trailing slash. Backslashes and control characters are
    // refused as well.
    const std::pair<const char*, bool> documents[] = {
        {"eula.rtf", true},
        {"help/index.html", true},
        {"-h", true}, // made absolute: never an option
        {"/etc/passwd", false},
        {"../x.rtf", false},
        {"help/../../x", false},
        {"./eula.rtf", false},
        {"help//index.html", false},
        {"help/", false},
        {"", false},
        {"a\\b", false},
        {"a\nb", false},
    };
    for (const auto& [name, safe] : documents)
        EXPECT_EQ(IxoWIN32App::IsSafeDocumentName(name), safe) << name;
    EXPECT_FALSE(IxoWIN32App::IsSafeDocumentName(nullptr));

    PloFakePlatform fake;
    IxoWIN32App     app(fake.host(), IxoWIN32Config{});
    app.IxoOSApp_shellOpen("https://x/a b;$(id)");
    app.IxoOSApp_shellOpen("-h");
    app.IxoOSApp_shellOpen(nullptr);
    app.IxoOSApp_openDocument("../x.rtf");
    app.IxoOSApp_openDocument(nullptr);
    // Of the five calls above only the first starts a program. A refused or null text is dropped
    // without any launch.
    EXPECT_EQ(fake.only({"spawn"}), Lines{"spawn xdg-open https://x/a b;$(id)"});
}

} // namespace
