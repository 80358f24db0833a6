// The service requests and the per-frame poll, on call objects with scripted links.
#include "platform/IxoWIN32ServiceCalls.h"

#include "online/IxoOnlineModule.h"
#include "online/IxoWIN32AsyncClient.h"
#include "online/OnlineSettings.h"
#include "platform/IxoServerAnswers.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloScriptedServiceLink.h"
#include "tests/support/PloTempWorkDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kHangMs = 3000;

template <typename Record> std::unique_ptr<Record> pending()
{
    auto record = std::make_unique<Record>();
    std::memset(record.get(), 0, sizeof(Record));
    record->status = kIxoOSAnswerPending;
    return record;
}

std::unique_ptr<GameRecord> blankGame()
{
    auto game = std::make_unique<GameRecord>();
    std::memset(game.get(), 0, sizeof(GameRecord));
    return game;
}

int32_t scoreOf(const IxoOSGameAnswer& record)
{
    return record.game.score;
}

// The platform's frames: poll until the condition holds, at most for the bound.
bool pollUntil(IxoWIN32ServiceCalls& calls, const std::function<bool()>& condition,
               int milliseconds = kHangMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        calls.PollServerCalls();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

class IxoWIN32ServiceCallsTest : public ::testing::Test {
protected:
    void SetUp() override { mBaseline = IxoWIN32Thread::LiveCount(); }

    // Nothing may be left behind: no call objects, no links, no threads.
    void expectNothingLeft(IxoWIN32ServiceCalls& calls)
    {
        EXPECT_EQ(calls.CallsInFlight(), 0u);
        EXPECT_EQ(calls.OrphanCount(), 0u);
        EXPECT_EQ(mScript->linksAlive, 0);
        EXPECT_EQ(IxoWIN32Thread::LiveCount(), mBaseline);
    }

    IxoWIN32ServiceCalls::CallFactory factory()
    {
        return [script = mScript] {
            return new IxoWIN32AsyncClient(std::make_unique<PloScriptedServiceLink>(script));
        };
    }

    PloCallScript gameScript(const char16_t* user, int32_t score)
    {
        PloCallScript call;
        call.game.qvr      = std::u16string(u"86)C");
        call.game.username = std::u16string(user);
        call.game.score    = score;
        return call;
    }

    std::shared_ptr<PloServiceScript> mScript   = std::make_shared<PloServiceScript>();
    int                               mBaseline = 0;
};

} // namespace

TEST_F(IxoWIN32ServiceCallsTest, EachOperationEndsInItsRecordAndItsCallIsGone)
{
    PloCallScript answers;
    answers.version.url                 = std::u16string(u"https://h/dl");
    answers.version.messages            = std::vector<SoapText>{std::u16string(u"SuggestUpgrade")};
    answers.auth.account                = AccountStruct{};
    answers.auth.account->zivodadozi_id = 4711;
    answers.game                        = gameScript(u"SOMEONE", 777).game;
    mScript->setDefault(answers);

    IxoWIN32ServiceCalls calls(factory());
    auto                 version      = pending<IxoOSVersionAnswer>();
    auto                 login        = pending<IxoOSAuthAnswer>();
    auto                 best         = pending<IxoOSGameAnswer>();
    auto                 gameRecord   = blankGame();
    int32_t              uploadStatus = kIxoOSAnswerPending;

    calls.vektServerCheckVersion("KEY", "win", "1.2.1.0075", version.get());
    calls.vektServerAuthenticate("KEY", "NAME", "PASS", "1.2.1.0075", login.get());
    calls.vektServerUploadGame("KEY", 4711, gameRecord.get(), &uploadStatus);
    calls.vektServerDownloadBestGame("KEY", "sprint", "alltime", best.get());
    EXPECT_EQ(calls.CallsInFlight(), 4u);
    EXPECT_EQ(IxoWIN32Thread::LiveCount(), mBaseline + 4);

    ASSERT_TRUE(pollUntil(calls, [&] { return calls.CallsInFlight() == 0; }));
    EXPECT_EQ(version->status, kIxoOSAnswerSuccess);
    EXPECT_STREQ(version->message, "SuggestUpgrade");
    EXPECT_STREQ(version->downloadUrl, "https://h/dl");
    EXPECT_EQ(login->status, kIxoOSAnswerSuccess);
    EXPECT_EQ(login->accountId, 4711);
    EXPECT_EQ(uploadStatus, kIxoOSAnswerSuccess);
    EXPECT_EQ(best->status, kIxoOSAnswerSuccess);
    EXPECT_STREQ(best->userName, "SOMEONE");
    EXPECT_EQ(scoreOf(*best), 777);
    expectNothingLeft(calls);

    // The personal download on its own, and with the service failing.
    auto mine = pending<IxoOSGameAnswer>();
    calls.vektServerDownloadMyBestGame("KEY", 4711, "marathon", "today", mine.get());
    ASSERT_TRUE(pollUntil(calls, [&] { return mine->status != kIxoOSAnswerPending; }));
    EXPECT_EQ(mine->status, kIxoOSAnswerSuccess);
    EXPECT_EQ(scoreOf(*mine), 777);
    PloCallScript failing;
    failing.result = -4;
    mScript->push(failing);
    auto failed = pending<IxoOSGameAnswer>();
    calls.vektServerDownloadMyBestGame("KEY", 4711, "marathon", "today", failed.get());
    ASSERT_TRUE(pollUntil(calls, [&] { return failed->status != kIxoOSAnswerPending; }));
    EXPECT_EQ(failed->status, kIxoOSAnswerFailure);
    EXPECT_EQ(scoreOf(*failed), 0);
    expectNothingLeft(calls);
}

TEST_F(IxoWIN32ServiceCallsTest, ThePollTakesTheCallsInItsOrderAndLogsEach)
{
    PloCallScript refused;
    refused.result = -1;
    mScript->setDefault(refused);
    IxoWIN32ServiceCalls calls(factory());
    auto                 version      = pending<IxoOSVersionAnswer>();
    auto                 login        = pending<IxoOSAuthAnswer>();
    auto                 mine         = pending<IxoOSGameAnswer>();
    int32_t              uploadStatus = kIxoOSAnswerPending;
    auto                 record       = blankGame();

    // Started in the reverse of the poll's order.
    calls.vektServerDownloadMyBestGame("K", 1, "sprint", "week", mine.get());
    calls.vektServerAuthenticate("K", "N", "P", "V", login.get());
    calls.vektServerUploadGame("K", 1, record.get(), &uploadStatus);
    calls.vektServerCheckVersion("K", "win", "V", version.get());
    // Every call has answered; the next frame's poll finds them all done.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    while (mScript->operationsEnded < 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    PloDebugCapture capture;
    calls.PollServerCalls();
    const std::vector<std::string> expected = {
        "CheckVersion - Response received", "CheckVersion - Failure",
        "UploadGame - Response received",   "Authenticate - Response received",
        "Authenticate - Failure",           "DownloadMyBestGame - Response received",
        "DownloadMyBestGame - Failure",
    };
    EXPECT_EQ(capture.texts(), expected);
    EXPECT_EQ(version->status, kIxoOSAnswerFailure);
    EXPECT_EQ(uploadStatus, kIxoOSAnswerFailure);
    EXPECT_EQ(login->status, kIxoOSAnswerFailure);
    EXPECT_EQ(mine->status, kIxoOSAnswerFailure);
    expectNothingLeft(calls);
}

TEST_F(IxoWIN32ServiceCallsTest, ARestartedCallAnswersOnlyTheLatestRequest)
{
    struct Case {
        const char*                                                  name;
        std::function<void(IxoWIN32ServiceCalls&, IxoOSGameAnswer*)> first;
        std::function<void(IxoWIN32ServiceCalls&, IxoOSGameAnswer*)> second;
    };
    auto best = [](IxoWIN32ServiceCalls& c, IxoOSGameAnswer* a) {
        c.vektServerDownloadBestGame("K", "sprint", "today", a);
    };
    auto mine = [](IxoWIN32ServiceCalls& c, IxoOSGameAnswer* a) {
        c.vektServerDownloadMyBestGame("K", 7, "sprint", "today", a);
    };
    const Case cases[] = {
        // The watch screen: a best-game download cancelled, then the player's own started.
        {"best, then personal", best, mine},
        {"personal, then best", mine, best},
        {"best, then best again", best, best},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PloCallScript stuck = gameScript(u"OLD", 1);
        stuck.hang          = true;
        mScript->push(stuck);
        mScript->push(gameScript(u"NEW", 2));

        IxoWIN32ServiceCalls calls(factory());
        auto                 oldRecord = pending<IxoOSGameAnswer>();
        auto                 newRecord = pending<IxoOSGameAnswer>();
        c.first(calls, oldRecord.get());
        // The first call is in its operation when the second comes.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
        while (mScript->calls().size() < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        c.second(calls, newRecord.get());
        EXPECT_EQ(calls.OrphanCount(), 1u);
        EXPECT_EQ(calls.CallsInFlight(), 1u);

        ASSERT_TRUE(pollUntil(calls, [&] { return calls.CallsInFlight() == 0 && calls.OrphanCount() == 0; }));
        EXPECT_EQ(newRecord->status, kIxoOSAnswerSuccess);
        EXPECT_STREQ(newRecord->userName, "NEW");
        EXPECT_EQ(scoreOf(*newRecord), 2);
        // Nothing of the replaced call reaches any record.
        EXPECT_EQ(oldRecord->status, kIxoOSAnswerPending);
        EXPECT_EQ(scoreOf(*oldRecord), 0);
        // The replaced call hangs until aborted: that it is gone shows it was.
        EXPECT_FALSE(mScript->letGo);
        expectNothingLeft(calls);
        mScript = std::make_shared<PloServiceScript>();
    }
}

TEST_F(IxoWIN32ServiceCallsTest, TheStopCallOnlyLogsAndTheAnswerStillArrives)
{
    PloDebugCapture      capture;
    IxoWIN32ServiceCalls calls(factory());
    int32_t              status = kIxoOSAnswerPending;
    auto                 record = blankGame();
    calls.vektServerUploadGame("K", 1, record.get(), &status);
    calls.vektServerStopCall();
    ASSERT_TRUE(pollUntil(calls, [&] { return status != kIxoOSAnswerPending; }));
    // Read once the worker, which logs too, is gone.
    EXPECT_TRUE(capture.contains("IxoWIN32App::IxoOSApp_vektServerStopCall"));
    EXPECT_EQ(status, kIxoOSAnswerSuccess);
    expectNothingLeft(calls);
}

TEST_F(IxoWIN32ServiceCallsTest, ACallThatCannotBeMadeFailsAtTheNextPoll)
{
    IxoWIN32ServiceCalls calls([] { return nullptr; });
    auto                 version = pending<IxoOSVersionAnswer>();
    calls.vektServerCheckVersion("K", "win", "V", version.get());
    EXPECT_EQ(version->status, kIxoOSAnswerPending); // records are written only by the poll
    calls.PollServerCalls();
    EXPECT_EQ(version->status, kIxoOSAnswerFailure);

    IxoWIN32ServiceCalls real(factory());
    PloDebugCapture      capture;
    int32_t              status = kIxoOSAnswerPending;
    real.vektServerUploadGame("K", 1, nullptr, &status);
    EXPECT_TRUE(capture.asserted("IxoOSApp_vektServerUploadGame( ): record != 0"));
    real.PollServerCalls();
    EXPECT_EQ(status, kIxoOSAnswerFailure);
    expectNothingLeft(real);
}

// The program's own calls, when their module cannot be had: each call fails at the next poll
// as one that could not be made, and one line on standard error, for the first call only,
// names the module and why. Settings without a probe address (no online.cfg) never look for
// the module: their calls fail at the probe, with nothing said.
TEST_F(IxoWIN32ServiceCallsTest, WithoutItsModuleEachCallFailsAndOneLineSaysWhy)
{
    PloTempWorkDir work;
    ASSERT_TRUE(work.ok());
    const std::string missing = (work.path() / "missing.so").string();
    const std::string plain   = (work.path() / IxoOnlineModule::kFileName).string();
    std::ofstream(plain) << "host=127.0.0.1\n";
    const OnlineSettings online  = OnlineSettings::parse("host=127.0.0.1\napi_key=ABCDEFGHIJ0123456789\n");
    const OnlineSettings offline = OnlineSettings::parse("");
    ASSERT_FALSE(online.probeUrl.empty());
    struct Case {
        const char*           name;
        const OnlineSettings& settings;
        std::string           path;
        std::string           said; // how standard error's one line starts; empty: nothing said
    };
    const Case cases[] = {
        {"missing", online, missing, "online: " + missing + ": cannot open shared object file"},
        {"not a module", online, plain, "online: " + plain + ": "},
        // A library of the system, which has no such entry point.
        {"no entry point", online, "libz.so.1", "online: libz.so.1 has no ixoCreateWebServiceLink\n"},
        {"offline", offline, missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        {
            IxoWIN32ServiceCalls calls(IxoWIN32ServiceCalls::ServiceCallFactory(c.settings, c.path));
            auto                 version = pending<IxoOSVersionAnswer>();
            auto                 login   = pending<IxoOSAuthAnswer>();
            calls.vektServerCheckVersion("K", "win", "V", version.get());
            calls.vektServerAuthenticate("K", "U", "P", "V", login.get());
            EXPECT_TRUE(pollUntil(calls, [&] { return calls.CallsInFlight() == 0; }));
            EXPECT_EQ(version->status, kIxoOSAnswerFailure);
            EXPECT_EQ(login->status, kIxoOSAnswerFailure);
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.said.empty() ? 0 : 1) << said;
        EXPECT_EQ(IxoWIN32Thread::LiveCount(), mBaseline);
    }
}

TEST_F(IxoWIN32ServiceCallsTest, ShutdownWithCallsInFlightIsBoundedAndLeavesNothing)
{
    PloCallScript hanging;
    hanging.hang = true;
    mScript->setDefault(hanging);
    // One call is stuck where no abort reaches it.
    PloCallScript stuck = hanging;
    stuck.ignoreAbort   = true;
    mScript->push(stuck);

    auto    version = pending<IxoOSVersionAnswer>();
    auto    login   = pending<IxoOSAuthAnswer>();
    auto    best    = pending<IxoOSGameAnswer>();
    auto    mine    = pending<IxoOSGameAnswer>();
    int32_t status  = kIxoOSAnswerPending;
    {
        IxoWIN32ServiceCalls calls(factory());
        calls.vektServerCheckVersion("K", "win", "V", version.get());
        calls.vektServerAuthenticate("K", "N", "P", "V", login.get());
        calls.vektServerUploadGame("K", 1, blankGame().get(), &status);
        calls.vektServerDownloadBestGame("K", "sprint", "today", best.get());
        calls.vektServerDownloadMyBestGame("K", 1, "sprint", "today",
                                           mine.get()); // orphans the best download
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
        while (mScript->calls().size() < 8 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        calls.PollServerCalls();

        auto before = std::chrono::steady_clock::now();
        calls.Shutdown(300);
        auto took = std::chrono::steady_clock::now() - before;
        EXPECT_LT(took, std::chrono::milliseconds(1000));
        EXPECT_EQ(calls.CallsInFlight(), 0u);
        EXPECT_EQ(calls.OrphanCount(), 0u);
        // The others honoured the abort and are gone already; the stuck one is not.
        EXPECT_EQ(mScript->linksAlive, 1);
    }
    EXPECT_EQ(version->status, kIxoOSAnswerPending);
    EXPECT_EQ(login->status, kIxoOSAnswerPending);
    // Once the stuck call returns, its thread deletes it.
    mScript->letGo = true;
    auto until     = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    while ((mScript->linksAlive != 0 || IxoWIN32Thread::LiveCount() != mBaseline) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(mScript->linksAlive, 0);
    EXPECT_EQ(IxoWIN32Thread::LiveCount(), mBaseline);
}
