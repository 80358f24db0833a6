// Waiting game records sent through the platform's service calls while the service is down and
// after it comes back: nothing is lost, and each mode's record is sent once it can be.
#include "game/profile/ZorIZProfile.h"
#include "game/session/KorPloReplay.h"
#include "game/session/ZorIZGameMode.h"
#include "online/IxoWIN32AsyncClient.h"
#include "platform/IxoWIN32ServiceCalls.h"
#include "tests/support/PloFakeOS.h"
#include "tests/support/PloFakeProfileHost.h"
#include "tests/support/PloScriptedServiceLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The fake platform whose uploads go through the real service calls and their poll.
class PloUploadOS : public PloFakeOS {
public:
    explicit PloUploadOS(std::shared_ptr<PloServiceScript> script)
        : calls(
              [script] { return new IxoWIN32AsyncClient(std::make_unique<PloScriptedServiceLink>(script)); })
    {
    }
    void IxoOSApp_vektServerUploadGame(const char* key, int32_t accountId, const GameRecord* record,
                                       int32_t* status) override
    {
        calls.vektServerUploadGame(key, accountId, record, status);
    }
    IxoWIN32ServiceCalls calls;
};

// A waiting record of a mode: a game in text form.
void waitingRecord(ZorIZProfileBlock& block, int mode, int32_t score)
{
    GameRecord& record = block.uploads[mode];
    std::memset(&record, 0, sizeof record);
    std::vector<uint8_t> data(KorPloReplay::kDataBytes, 0);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordMagic, 9);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordLength, 20 + 40);
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordMode, uint32_t(mode));
    KorPloReplay::setWord(data.data(), KorPloReplay::kWordStreamLength, 40);
    for (int i = 0; i < 40; ++i)
        data[20 + i] = uint8_t(i * 3 + mode);
    ASSERT_TRUE(KorPloReplay::storeText(record, data.data(), data.size()));
    record.score = score;
    std::strcpy(record.modeName, zorizModeName(mode));
    block.uploadFlags[mode] = 1;
}

} // namespace

TEST(ZorIZProfileUpload, NothingIsLostWhileTheServiceIsDown)
{
    auto               script = std::make_shared<PloServiceScript>();
    PloUploadOS        os(script);
    PloFakeProfileHost host;
    ZorIZProfile       profile(1, &host);
    profile.userName().setText("alice");
    profile.password().setText("secret");
    profile.login(nullptr);
    ASSERT_EQ(os.serviceCalls().size(), 1u);
    os.serviceCalls()[0].auth->accountId = 4711;
    os.serviceCalls()[0].auth->status    = kIxoOSAnswerSuccess;
    profile.onServerAnswer(kZorIZRequestLogin);
    ASSERT_TRUE(profile.isLoggedIn());
    waitingRecord(profile.block(), 1, 111);
    waitingRecord(profile.block(), 3, 333);

    // The application's frames: the platform polls, the profile takes its answer.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            os.calls.PollServerCalls();
            profile.onServerAnswer(host.pendingType);
            if (os.calls.CallsInFlight() == 0 && profile.uploadStatus() != kIxoOSAnswerPending)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    };

    // Down: the probe fails, the record of mode 1 stays flagged and nothing more is sent.
    PloCallScript down;
    down.probeStatus = 503;
    script->setDefault(down);
    profile.uploadPendingRecords();
    frames(300);
    EXPECT_EQ(profile.uploadStatus(), 0);
    EXPECT_EQ(profile.block().uploadFlags[1], 1);
    EXPECT_EQ(profile.block().uploadFlags[3], 1);
    EXPECT_TRUE(script->savedGames().empty());

    // Back: the next trigger sends mode 1, its success sends mode 3.
    script->setDefault(PloCallScript{});
    profile.uploadPendingRecords();
    frames(300);
    frames(300);
    EXPECT_EQ(profile.block().uploadFlags[1], 0);
    EXPECT_EQ(profile.block().uploadFlags[3], 0);
    const std::vector<GameStruct> saved = script->savedGames();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].score, 111);
    EXPECT_EQ(saved[0].mode, std::u16string(u"challenge"));
    EXPECT_EQ(saved[1].score, 333);
    EXPECT_EQ(saved[1].mode, std::u16string(u"master"));
    const char* text = reinterpret_cast<const char*>(profile.block().uploads[3].replay);
    EXPECT_EQ(saved[1].qvr, std::u16string(text, text + std::strlen(text)));
    EXPECT_EQ(os.calls.CallsInFlight(), 0u);
}
