// The fake platform behaves as the platform's file, window, prefs and service contracts say.
#include "tests/support/PloFakeOS.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(PloFakeOS, FileOperationsFollowTheContract)
{
    PloFakeOS os;
    EXPECT_EQ(IxoOS::cInstance, &os);
    os.addFile("a.bin", {1, 2, 3, 4});
    os.addFile("empty.bin", {});

    // A failed open still leaves the handle in a state that can be asked: its status is a failure,
    // and a failed length call does not touch the caller's variable, which keeps its 99.
    IxoOSFileHandle missing;
    EXPECT_EQ(os.IxoOSApp_fileOpen(&missing, "nope.bin"), kIxoOSFileFailed);
    EXPECT_EQ(os.IxoOSApp_fileStatus(&missing), kIxoOSFileFailed);
    int32_t length = 99;
    EXPECT_EQ(os.IxoOSApp_fileLength(&missing, &length), kIxoOSFileFailed);
    EXPECT_EQ(length, 99);

    IxoOSFileHandle handle;
    ASSERT_EQ(os.IxoOSApp_fileOpen(&handle, "a.bin"), kIxoOSFileOk);
    EXPECT_EQ(os.IxoOSApp_fileStatus(&handle), kIxoOSFileOk);
    uint8_t buffer[8] = {};
    int32_t got       = 0;
    EXPECT_EQ(os.IxoOSApp_fileRead(&handle, buffer, 2, &got), kIxoOSFileOk);
    EXPECT_EQ(got, 2);
    // The length rewinds: the next read starts at the first byte again.
    EXPECT_EQ(os.IxoOSApp_fileLength(&handle, &length), kIxoOSFileOk);
    EXPECT_EQ(length, 4);
    // Two bytes were read already, so without the rewind only 3 and 4 would be left and this read
    // could not return all four.
    EXPECT_EQ(os.IxoOSApp_fileRead(&handle, buffer, 4, &got), kIxoOSFileOk);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(os.openFiles(), 1);
    EXPECT_EQ(os.IxoOSApp_fileClose(&handle), kIxoOSFileOk);
    EXPECT_EQ(os.IxoOSApp_fileRelease(&handle), kIxoOSFileOk);
    EXPECT_EQ(os.IxoOSApp_fileStatus(&handle), kIxoOSFileFailed);
    EXPECT_EQ(os.openFiles(), 0);

    // An empty file is not a missing one: it opens, reports length 0 and accepts a read of no
    // bytes.
    IxoOSFileHandle empty;
    ASSERT_EQ(os.IxoOSApp_fileOpen(&empty, "empty.bin"), kIxoOSFileOk);
    EXPECT_EQ(os.IxoOSApp_fileLength(&empty, &length), kIxoOSFileOk);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(os.IxoOSApp_fileRead(&empty, buffer, 0, &got), kIxoOSFileOk);
    EXPECT_EQ(got, 0);
    os.IxoOSApp_fileClose(&empty);
}

TEST(PloFakeOS, PrefsWindowAudioAndServiceCallsAreRecorded)
{
    PloFakeOS  os;
    const char block[4] = {'a', 'b', 'c', 'd'};
    os.IxoOSApp_prefsSave("install", "KEY0123456789012345678901234567X", block, 4);
    // One place more than the key length, for the terminating zero. The load by the name "install"
    // fills in the key, which the load by key below then uses.
    char key[kIxoOSKeyLength + 1];
    char loaded[4] = {};
    EXPECT_TRUE(os.IxoOSApp_prefsLoadWithUid("install", key, loaded, 4));
    EXPECT_STREQ(key, "KEY0123456789012345678901234567X");
    EXPECT_EQ(std::memcmp(loaded, block, 4), 0);
    // The refusal has to come before any copying, since the destination has room for four bytes
    // only.
    EXPECT_FALSE(os.IxoOSApp_prefsLoad(key, loaded, 5)); // a block of another size is not this one
    // Saving an empty key with no block removes the entry, so the next load by name finds nothing.
    os.IxoOSApp_prefsSave("install", "", nullptr, 0);
    EXPECT_FALSE(os.IxoOSApp_prefsLoadWithUid("install", key, loaded, 4));

    EXPECT_TRUE(os.windowShown());
    // This false answers a request to hide, made before refusals are switched on; the next one
    // answers a refused request to show. The result alone does not tell the two apart.
    EXPECT_FALSE(os.IxoOSApp_setWindowShown(false));
    os.refuseWindowChanges = true;
    EXPECT_FALSE(os.IxoOSApp_setWindowShown(true));

    os.IxoOSApp_audioLoadSound(3, "FX_LOCK.wav");
    os.IxoOSApp_audioPlaySound(3);
    os.IxoOSApp_audioSetMusicVolume(0.5f);
    EXPECT_EQ(os.sounds[3], "FX_LOCK.wav");
    EXPECT_EQ(os.playedSounds, (std::vector<int32_t>{3}));
    EXPECT_FLOAT_EQ(os.musicVolume, 0.5f);

    // The call returns with the answer still pending, and the fake keeps a pointer to this record
    // rather than a copy. The record must therefore live until the test has completed the call.
    IxoOSVersionAnswer answer{};
    answer.status = kIxoOSAnswerPending;
    os.IxoOSApp_vektServerCheckVersion("apikey", "fake", "1.2.1.0075", &answer);
    ASSERT_EQ(os.serviceCalls().size(), 1u);
    EXPECT_EQ(os.serviceCalls()[0].operation, "CheckVersion");
    EXPECT_EQ(os.serviceCalls()[0].args[2], "1.2.1.0075");
    // The test completes the call when it likes, through the caller's record.
    os.serviceCalls()[0].version->status = kIxoOSAnswerSuccess;
    EXPECT_EQ(answer.status, kIxoOSAnswerSuccess);
    EXPECT_EQ(os.count("IxoOSApp_vektServerCheckVersion"), 1);
}

TEST(PloFakeOS, SecondPlatformIsReportedAndReplacesTheFirst)
{
    // Made before the capture, so the report checked below comes from the second platform.
    PloFakeOS       first;
    PloDebugCapture capture;
    {
        PloFakeOS second;
        EXPECT_TRUE(capture.asserted("IxoOS( ): cInstance == 0"));
        EXPECT_EQ(IxoOS::cInstance, &second);
    }
    // Destroying the second platform clears the pointer and does not bring the first one back,
    // although the first is still alive here.
    EXPECT_EQ(IxoOS::cInstance, nullptr);
}
