// One service call on its worker: hand-over, probe, the call, and the done and success flags.
#include "online/IxoWIN32AsyncClient.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloScriptedServiceLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs a client and its worker thread against a scripted service link, so that what the client
// sends and reports can be checked without a network. A test fills a PloServiceScript, starts a
// client on it, places one request, releases it with StartCall and polls IsDone from the test
// thread; only then does it read IsSuccess and the results. The test keeps its own share of the
// script, so the list of calls and the count of living links can still be read after the client is
// gone. The constant bounds the waits, in milliseconds.
constexpr int kHangMs = 3000;

// Tests the condition before the clock: one that already holds returns true without sleeping, and
// one that comes true during the last 2 ms sleep still counts even if the deadline has passed by
// then.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = kHangMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Create has to come before Start. The client takes ownership of the link, while the caller keeps
// its share of the script for later checks. A failed Create is recorded as a test failure but does
// not end the helper.
std::unique_ptr<IxoWIN32AsyncClient> startedClient(const std::shared_ptr<PloServiceScript>& script)
{
    auto client = std::make_unique<IxoWIN32AsyncClient>(std::make_unique<PloScriptedServiceLink>(script));
    EXPECT_TRUE(client->Create(0));
    client->Start();
    return client;
}

// Stop comes first, so that the worker has a reason to end; WaitFor then limits how long that may
// take. Taking the pointer by reference lets reset destroy the client here, so a caller can check
// straight afterwards that its link and thread are gone.
void endClient(std::unique_ptr<IxoWIN32AsyncClient>& client)
{
    client->Stop();
    EXPECT_TRUE(client->WaitFor(kHangMs));
    client->Wait();
    client.reset();
}

std::unique_ptr<GameRecord> sampleRecord()
{
    auto record = std::make_unique<GameRecord>();
    // Gives every field not set below a known zero value. This works only while GameRecord stays a
    // plain structure without members that need construction.
    std::memset(record.get(), 0, sizeof(GameRecord));
    record->level    = 3;
    record->qpm      = 40;
    record->lpm      = 12;
    record->lines    = 25;
    record->duration = 123456;
    record->score    = 98765;
    std::strcpy(record->ruleSetName, "QPF_m.gvr");
    std::strcpy(record->modeName, "marathon");
    std::strcpy(reinterpret_cast<char*>(record->replay), "86)C&<>'");
    return record;
}

} // namespace

TEST(IxoWIN32AsyncClient, OnlyAProbeAnsweredWith200LetsTheCallThrough)
{
    struct Case {
        long        probeStatus;
        const char* logged;
        bool        called;
    };
    // The status alone decides. With 404 the log reads "Connection problem: 404", IsSuccess stays
    // false and the script sees nothing but the probe; a status of -1 is logged as a failed
    // navigation instead of a number.
    const Case cases[] = {
        {200, "Connection Good !!!", true},
        {404, "Connection problem: 404", false},
        {500, "Connection problem: 500", false},
        {302, "Connection problem: 302", false}, // a redirect the probe could not follow
        {-1, "Connection problem: client->Navigate Failed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        PloDebugCapture capture;
        auto            script = std::make_shared<PloServiceScript>();
        PloCallScript   call;
        call.probeStatus = c.probeStatus;
        // Scripted in every case, also where the probe fails, so an empty url in the result shows
        // that CheckVersion was not reached, not that there was nothing to hand out.
        call.version.url = std::u16string(u"https://h/dl");
        script->push(call);

        auto client = startedClient(script);
        client->RequestCheckVersion("KEY", "linux", "1.2.1.0075");
        client->StartCall();
        // StartCall only releases the request; the probe and the call run on the worker, so the
        // flag is expected to be still down here.
        EXPECT_FALSE(client->IsDone());
        ASSERT_TRUE(waitUntil([&] { return client->IsDone(); }));
        EXPECT_EQ(client->IsSuccess(), c.called);
        VersionStruct answer;
        client->GetVersionResult(answer);
        EXPECT_EQ(answer.url.has_value(), c.called);
        endClient(client);

        std::vector<std::string> expected = {"probe"};
        if (c.called)
            expected.push_back("CheckVersion KEY win 1.2.1.0075"); // the platform is always "win"
        EXPECT_EQ(script->calls(), expected);
        EXPECT_TRUE(capture.contains("case Call::C_CHECKVERSION:"));
        EXPECT_TRUE(capture.contains("IxoWIN32AsyncClient::CheckVersion"));
        EXPECT_TRUE(capture.contains(c.logged));
        // The link belongs to the client, so destroying the client in endClient must have
        // destroyed the link too.
        EXPECT_EQ(script->linksAlive, 0);
    }
}

TEST(IxoWIN32AsyncClient, EveryCallCodeRunsItsOperationAndAFailedOneLeavesTheAnswer)
{
    struct Case {
        IxoWIN32AsyncClient::Call                 code;
        std::function<void(IxoWIN32AsyncClient&)> request;
        const char*                               caseText;
        const char*                               bodyText;
        const char*                               call;
    };
    const auto record  = sampleRecord();
    const Case cases[] = {
        {IxoWIN32AsyncClient::Call::C_CHECKVERSION, [](auto& c) { c.RequestCheckVersion("K", "win", "V"); },
         "case Call::C_CHECKVERSION:", "IxoWIN32AsyncClient::CheckVersion", "CheckVersion K win V"},
        {IxoWIN32AsyncClient::Call::C_AUTHENTICATE,
         [](auto& c) { c.RequestAuthenticate("K", "NAME", "PASS", "V"); },
         "case Call::C_AUTHENTICATE:", "IxoWIN32AsyncClient::Authenticate", "Authenticate K NAME PASS V"},
        {IxoWIN32AsyncClient::Call::C_UPLOADGAME, [&](auto& c) { c.RequestUploadGame("K", 4711, *record); },
         "case Call::C_UPLOADGAME:", "IxoWIN32AsyncClient::UploadGame", "SaveGame K 4711"},
        {IxoWIN32AsyncClient::Call::C_DOWNLOADMYBEST,
         [](auto& c) { c.RequestDownloadMyBestGameRecord("K", 4711, "sprint", "week"); },
         "case Call::C_DOWNLOADMYBEST:", "IxoWIN32AsyncClient::DownloadMyBestGameRecord",
         "FindBestGameByZivodadoziId K 4711 sprint week"},
        {IxoWIN32AsyncClient::Call::C_DOWNLOADBEST,
         [](auto& c) { c.RequestDownloadBestGameRecord("K", "master", "alltime"); },
         "case Call::C_DOWNLOADBEST:", "IxoWIN32AsyncClient::DownloadBestGameRecord",
         "FindBestGame K master alltime"},
    };
    for (const Case& c : cases) {
        // The two results lie on either side of the success rule, result >= 0: 0 is the lowest
        // success, and -4 must give IsSuccess false while the call is still listed as made.
        for (int result : {0, -4}) {
            SCOPED_TRACE(std::string(c.call) + " result " + std::to_string(result));
            PloDebugCapture capture;
            auto            script = std::make_shared<PloServiceScript>();
            PloCallScript   call;
            call.result        = result;
            // All three kinds of answer are filled whatever the call code, so a result copied into
            // the wrong structure would show up below.
            call.version.url   = std::u16string(u"u");
            call.auth.messages = std::vector<SoapText>{std::u16string(u"m")};
            call.game.qvr      = std::u16string(u"q");
            script->push(call);

            auto client = startedClient(script);
            c.request(*client);
            EXPECT_EQ(client->GetCallCode(), c.code);
            client->StartCall();
            ASSERT_TRUE(waitUntil([&] { return client->IsDone(); }));
            EXPECT_EQ(client->IsSuccess(), result >= 0);
            VersionStruct version;
            AuthStruct    auth;
            GameStruct    game;
            // All three getters are read for each code. Both download codes share the game answer,
            // and an upload fills none of the three, so its row expects three empty results even
            // on success.
            client->GetVersionResult(version);
            client->GetAuthResult(auth);
            client->GetGameResult(game);
            using Call    = IxoWIN32AsyncClient::Call;
            bool answered = result >= 0;
            EXPECT_EQ(version.url.has_value(), answered && c.code == Call::C_CHECKVERSION);
            EXPECT_EQ(auth.messages.has_value(), answered && c.code == Call::C_AUTHENTICATE);
            EXPECT_EQ(game.qvr.has_value(),
                      answered && (c.code == Call::C_DOWNLOADMYBEST || c.code == Call::C_DOWNLOADBEST));
            endClient(client);
            // Comparing the whole list also shows that a failed call is not repeated.
            EXPECT_EQ(script->calls(), (std::vector<std::string>{"probe", c.call}));
            EXPECT_TRUE(capture.contains(c.caseText));
            EXPECT_TRUE(capture.contains(c.bodyText));
        }
    }
}

TEST(IxoWIN32AsyncClient, TheUploadSendsTheRecordAsItWasWhenRequested)
{
    // Nothing is pushed, so the probe and the upload run on the script's default answers, which
    // have to amount to a success for this test.
    auto script = std::make_shared<PloServiceScript>();
    auto record = sampleRecord();
    auto client = startedClient(script);
    client->RequestUploadGame("K", 4711, *record);
    // The game goes on writing into its record while the call waits for its worker.
    record->score = 1;
    std::strcpy(reinterpret_cast<char*>(record->replay), "changed");
    client->StartCall();
    ASSERT_TRUE(waitUntil([&] { return client->IsDone(); }));
    EXPECT_TRUE(client->IsSuccess());
    endClient(client);

    auto saved = script->savedGames();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].score, 98765);
    EXPECT_EQ(saved[0].qvr, std::u16string(u"86)C&<>'"));
    EXPECT_EQ(saved[0].mode, std::u16string(u"marathon"));
    // The account number travels as an argument of its own, 4711 here, so the structure's own
    // number stays 0 and its name unset.
    EXPECT_EQ(saved[0].zivodadozi_id, 0);
    EXPECT_FALSE(saved[0].username.has_value());
}

TEST(IxoWIN32AsyncClient, AStoppedClientEndsWithinOnePollAndCallsNothing)
{
    // Other threads may already be counted, so the end of the test compares with this value and
    // not with zero.
    const int baseline = IxoWIN32Thread::LiveCount();
    auto      script   = std::make_shared<PloServiceScript>();
    {
        // Never asked anything.
        auto client = startedClient(script);
        // Gives the worker time to get into its wait for a request, so that the stop is measured
        // against a waiting thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto before = std::chrono::steady_clock::now();
        endClient(client);
        EXPECT_LT(std::chrono::steady_clock::now() - before,
                  std::chrono::milliseconds(IxoWIN32AsyncClient::kRequestPollMs + 50));
    }
    {
        // Asked, but stopped before its first poll came round: nothing goes out.
        auto record = sampleRecord();
        auto client = startedClient(script);
        client->RequestUploadGame("K", 1, *record);
        client->StartCall();
        // Follows StartCall at once: the stop has to win over a request that is already released.
        endClient(client);
    }
    {
        // Destroyed by its owner without a stop.
        auto client = startedClient(script);
        client->RequestCheckVersion("K", "win", "V");
        // No Stop and no Wait here, so the destructor alone has to end the worker; the live count
        // below would otherwise stay above the baseline.
        client.reset();
    }
    // One script served all three clients, so an empty list covers each way of ending, and not
    // even a probe went out.
    EXPECT_TRUE(script->calls().empty());
    EXPECT_EQ(script->linksAlive, 0);
    EXPECT_EQ(IxoWIN32Thread::LiveCount(), baseline);
}

TEST(IxoWIN32AsyncClient, AnAbortedCallEndsPromptlyAsAFailure)
{
    auto          script = std::make_shared<PloServiceScript>();
    PloCallScript hanging;
    hanging.hang = true;
    script->push(hanging);
    auto client = startedClient(script);
    client->RequestDownloadBestGameRecord("K", "sprint", "today");
    client->StartCall();
    // Two entries mean the probe is through and the service call itself is hanging. Aborting
    // earlier would test an interrupted probe instead.
    ASSERT_TRUE(waitUntil([&] { return script->calls().size() == 2; }));
    EXPECT_FALSE(client->IsDone());
    client->Abort();
    // Much shorter than the usual limit of 3000 ms, so the call must end because of the abort and
    // not by some slow way out.
    ASSERT_TRUE(waitUntil([&] { return client->IsDone(); }, 500));
    EXPECT_FALSE(client->IsSuccess());
    EXPECT_EQ(script->aborts, 1);
    endClient(client);
}

TEST(IxoWIN32AsyncClient, ACallWithoutAWorkerFailsAtOnce)
{
    auto                script = std::make_shared<PloServiceScript>();
    // Neither Create nor Start is called, so no thread exists that could ever raise the done flag;
    // FailNow has to raise it on the calling thread.
    IxoWIN32AsyncClient client(std::make_unique<PloScriptedServiceLink>(script));
    client.RequestCheckVersion("K", "win", "V");
    client.FailNow();
    EXPECT_TRUE(client.IsDone());
    EXPECT_FALSE(client.IsSuccess());
}
