// Every file the program reads from outside, swapped for what a hostile or careless owner of the
// folder could put there: a named pipe (an open would wait for a writer for ever), a directory, a
// link to an endless device and a sparse file of 2 GB. Each is refused at once, in little memory.
#include "audio/IxoWIN32OggPlayer3.h"
#include "audio/OggMemoryFile.h"
#include "engine/core/IxoBoundedFile.h"
#include "engine/core/IxoOSRecords.h"
#include "online/OnlineSettings.h"
#include "platform/IxoWIN32App.h"
#include "platform/IxoWIN32Prefs.h"
#include "tests/platform/PloFakeHost.h"
#include "tests/support/PloTempWorkDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// kFolder names the profile folder whose UID file is read; that file holds kKey, which in turn
// names the folder with the profile block.
const char* const kFolder = "5BCdEFGFIhKLMtOPQRSTUVWxyZABCDEa";
const char* const kKey    = "MXsWTPVYBjoTKTTYKDHUYeVZXJBZHQcU";

// ru_maxrss is the highest resident size the process has reached and never falls, so the
// difference of two calls also shows memory that was taken and given back in between, as far as it
// rose above the earlier peak.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Puts the hostile thing at the path.
enum class Hostile { kPipe, kDirectory, kEndlessDevice, kSparse2GB };

// Whatever stood at the path goes first, because mkfifo and create_symlink fail on an existing
// name. A failed ASSERT leaves only this function, which must return void for it; the calling test
// goes on.
void plant(const fs::path& path, Hostile kind)
{
    // A bare name such as online.cfg has an empty parent path and no folder to create.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    // On a link, remove_all deletes the link itself and leaves /dev/zero alone.
    fs::remove_all(path);
    switch (kind) {
    case Hostile::kPipe:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Hostile::kDirectory:
        fs::create_directory(path);
        break;
    case Hostile::kEndlessDevice:
        fs::create_symlink("/dev/zero", path);
        break;
    case Hostile::kSparse2GB:
        // resize_file needs an existing file, so an empty one is made first; growing it to
        // 2,147,483,648 bytes writes no data. The cast keeps the shift out of int, where 2 << 30
        // would overflow.
        std::ofstream(path).close();
        fs::resize_file(path, uint64_t(2) << 30);
        break;
    }
}

class IxoHostileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWork.ok());
        IxoWIN32Config config;
        mApp = std::make_unique<IxoWIN32App>(mFake.host(), std::move(config));
    }

    // A resource opens only as a regular file of its folder's size.
    bool openResource(const char* name)
    {
        // The handle starts zeroed and is closed even when the open was refused, so a refusal must
        // leave a handle that the close accepts.
        IxoOSFileHandle handle{};
        const int32_t   opened = mApp->IxoOSApp_fileOpen(&handle, name);
        mApp->IxoOSApp_fileClose(&handle);
        return opened == kIxoOSFileOk;
    }

    // Members go in reverse order: the application before the fake platform it was built on, and
    // the work folder last.
    PloTempWorkDir               mWork;
    PloFakePlatform              mFake;
    std::unique_ptr<IxoWIN32App> mApp;
};

// Eight loaders meet four hostile things, 32 reads in all. Each thing is planted, read and removed
// in turn, so a failure in one pair leaves the next with its own fresh file.
TEST_F(IxoHostileFiles, EachKindOfFileRefusesPipesFoldersDevicesAndHugeFilesAtOnce)
{
    std::vector<uint8_t> block(kIxoOSPrefsBlockSize, 0xEE);
    char                 keyOut[kIxoOSKeyLength + 1] = {};
    struct Kind {
        const char*           what;
        fs::path              path;
        std::function<bool()> read; // true when the file was taken
    };
    const fs::path uid     = fs::path("Profiles") / kFolder / "UID";
    const fs::path prefs   = fs::path("Profiles") / kKey / "UPREFS";
    const Kind     kinds[] = {
            {"profile identifier", uid,
             [&] { return IxoWIN32Prefs::PrefsLoadWithUid(kFolder, keyOut, block.data(), 0); }},
            {"profile block", prefs,
             [&] {
             // The block is reached through the identifier, so a good UID has to be there for the
             // load to get as far as UPREFS. The row before has removed its UID but left the
             // folder, which this write needs, so the order of these two rows matters. The block
             // is then tried a second time directly by its key.
             std::ofstream(uid, std::ios::binary) << kKey;
             return IxoWIN32Prefs::PrefsLoadWithUid(kFolder, keyOut, block.data(), 0) ||
                    IxoWIN32Prefs::PrefsLoad(kKey, block.data(), 0);
         }},
            {"image", "rsrc/GFX/logo.gvr", [&] { return openResource("logo.gvr"); }},
            {"rule file", "rsrc/QPF/QPF_m.gvr", [&] { return openResource("QPF_m.gvr"); }},
            {"recorded game", "rsrc/QVR/pv00.qvr", [&] { return openResource("pv00.qvr"); }},
            {"sound as a resource", "rsrc/SFX/intro.ogg", [&] { return openResource("intro.ogg"); }},
            {"sound or music", "rsrc/SFX/Music_Lantern.ogg",
             [&] {
             std::vector<uint8_t> data;
             return OggMemoryFile_load("rsrc/SFX/Music_Lantern.ogg", IxoWIN32OggPlayer3::kMaxFileBytes,
                                           data) == OggFileLoad::Ok;
         }},
            {"online settings", "online.cfg", [&] { return !OnlineSettings::load("online.cfg").host.empty(); }},
    };
    const std::pair<Hostile, const char*> hostiles[] = {{Hostile::kPipe, "a named pipe"},
                                                        {Hostile::kDirectory, "a directory"},
                                                        {Hostile::kEndlessDevice, "a link to /dev/zero"},
                                                        {Hostile::kSparse2GB, "a sparse 2 GB file"}};
    const long                            before     = peakKilobytes();
    for (const Kind& kind : kinds) {
        for (const auto& [hostile, name] : hostiles) {
            SCOPED_TRACE(std::string(kind.what) + " as " + name);
            plant(kind.path, hostile);
            block.assign(block.size(), 0xEE);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(kind.read());
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            // A refused block must leave the caller's buffer as it was, with 0xEE in each byte.
            if (kind.path == prefs) {
                EXPECT_TRUE(block == std::vector<uint8_t>(block.size(), 0xEE));
            }
            fs::remove_all(kind.path);
        }
    }
    // Nothing as large as one of the files was ever held.
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
}

// The limits each kind allows: the largest real file of the kind still opens, one byte more does not.
TEST_F(IxoHostileFiles, ResourcesAreBoundedByWhatTheirKindCanHold)
{
    const std::pair<const char*, uint64_t> limits[] = {
        {"rsrc/GFX/logo.gvr", IxoWIN32App::ResourceLimit("GFX")},
        {"rsrc/QPF/QPF_m.gvr", IxoWIN32App::ResourceLimit("QPF")},
        {"rsrc/QVR/pv00.qvr", IxoWIN32App::ResourceLimit("QVR")},
        {"rsrc/SFX/intro.ogg", IxoWIN32App::ResourceLimit("SFX")},
    };
    EXPECT_EQ(IxoWIN32App::ResourceLimit("QVR"), 164101u);
    EXPECT_EQ(IxoWIN32App::ResourceLimit("GFX"), 4096u * 4096u * 4u + 65536u);
    for (const auto& [path, limit] : limits) {
        SCOPED_TRACE(path);
        const std::string name = fs::path(path).filename().string();
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path).close();
        // The file is all zeros and still opens, so type and size alone decide here and not the
        // content. The limit itself is allowed: a QVR file opens at 164101 bytes and is refused at
        // 164102.
        fs::resize_file(path, limit);
        EXPECT_TRUE(openResource(name.c_str()));
        fs::resize_file(path, limit + 1);
        EXPECT_FALSE(openResource(name.c_str()));
        fs::remove(path);
    }
}

// The shared reader's own answers, which the tools print as their reasons.
TEST_F(IxoHostileFiles, TheSharedReaderNamesWhatItRefused)
{
    ::mkfifo("fifo", 0600);
    fs::create_directory("folder");
    std::ofstream("small") << "12345";
    // The three old bytes show in the first row that a refusal empties the output instead of
    // leaving earlier data in it.
    std::vector<uint8_t> bytes{1, 2, 3};
    struct Row {
        const char*            path;
        uint64_t               limit;
        IxoBoundedFile::Status status;
        const char*            reason;
    };
    // Limits are inclusive: the five bytes of small fail at 4 and pass at 5. A path that goes
    // through a regular file, small/x, counts as missing although the system's error differs.
    const Row rows[] = {
        {"fifo", 100, IxoBoundedFile::Status::kNotRegular, "fifo is not a regular file"},
        {"folder", 100, IxoBoundedFile::Status::kDirectory, "folder is a directory"},
        {"/dev/zero", 100, IxoBoundedFile::Status::kNotRegular, "/dev/zero is not a regular file"},
        {"missing", 100, IxoBoundedFile::Status::kMissing, "missing: No such file or directory"},
        {"small/x", 100, IxoBoundedFile::Status::kMissing, "small/x: Not a directory"},
        {"small", 4, IxoBoundedFile::Status::kTooLarge, "small is larger than 4 bytes"},
        {"small", 5, IxoBoundedFile::Status::kOk, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        const IxoBoundedFile::Opened opened = IxoBoundedFile::read(r.path, r.limit, bytes);
        EXPECT_EQ(opened.status, r.status);
        EXPECT_EQ(IxoBoundedFile::reason(r.path, opened, r.limit), r.reason);
        EXPECT_EQ(bytes.size(), r.status == IxoBoundedFile::Status::kOk ? 5u : 0u);
    }
}

} // namespace
