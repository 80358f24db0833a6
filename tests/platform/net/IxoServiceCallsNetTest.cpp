// The five service operations end to end: request, worker, probe, HTTPS call to a scripted
// loopback service, and the poll's answer record, for every way the service can answer.
#include "platform/IxoWIN32ServiceCalls.h"

#include "online/IxoOnlineModule.h"
#include "online/IxoWIN32AsyncClient.h"
#include "online/link/IxoWebServiceLink.h"
#include "platform/IxoServerAnswers.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloScopedTimeZone.h"
#include "tests/support/net/PloLoopbackServer.h"
#include "tests/support/net/PloTestCertificates.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Step   = PloLoopbackServer::Step;
using Action = PloLoopbackServer::Action;

namespace {

// Handed to the settings and to each call, then searched for in the debug trace and the probe's
// requests. It has to stay distinctive enough not to turn up there by chance.
constexpr const char* kKey     = "ABCDEFGHIJ0123456789";
constexpr const char* kVersion = "1.2.1.0075";
// Short time-outs keep the slow cases short; the slow server answers well within them.
constexpr long kProbeTimeoutMs    = 1000;
// Used as both the connect and the total limit. With a slow server at 400 ms, a call still has 800
// ms to spare.
constexpr long kTransferTimeoutMs = 1200;
constexpr int  kSlowServerMs      = 400;
// A call that used up both limits would take 1000 + 1200 = 2200 ms, so this bound is passed only
// by a call that fails to end.
constexpr auto kCallBound         = 6s;

// The content goes in unescaped, so callers pass well-formed XML and may use the prefixes env,
// xsd, xsi, enc and n1, which are declared here.
std::string envelope(const std::string& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:n1=\"urn:ActionWebService\"><env:Body>" +
           content + "</env:Body></env:Envelope>";
}

// Sent with status 500 by the "SOAP fault" outcome. It parses as a valid envelope, so the failure
// has to come from the fault and not from broken XML.
const std::string kFault =
    envelope("<env:Fault><faultcode>env:Server</faultcode><faultstring>no</faultstring></env:Fault>");

// A loopback port nobody listens on.
int closedPort()
{
    int         fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family      = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size          = sizeof address;
    // The port is still zero from the empty braces above, so the system picks a free one.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Reads back the port that was picked, in network byte order.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    // The socket never listened, so a connection to this port is refused at once instead of
    // running into a time-out.
    close(fd);
    return ntohs(address.sin_port);
}

// The caller's records, zeroed and pending, as the profile hands them over.
struct Records {
    Records()
    {
        // Clearing whole records, padding included, matters because expectRecord compares them
        // byte by byte.
        std::memset(version.get(), 0, sizeof *version);
        std::memset(login.get(), 0, sizeof *login);
        std::memset(game.get(), 0, sizeof *game);
        std::memset(upload.get(), 0, sizeof *upload);
        // Pending differs from both success and failure, so a record that no poll has written can
        // be told from an answered one.
        version->status = login->status = game->status = kIxoOSAnswerPending;
        uploadStatus                                   = kIxoOSAnswerPending;
        upload->level                                  = 3;
        upload->timeStamp                              = 1262441109; // 2010-01-02 14:05:09 UTC
        upload->qpm                                    = 40;
        upload->lpm                                    = 12;
        upload->lines                                  = 25;
        upload->duration                               = 123456;
        upload->score                                  = 98765;
        std::strcpy(upload->ruleSetName, "QPF_m.gvr");
        std::strcpy(upload->modeName, "marathon");
        // The text contains &, <, > and ', which have a meaning in XML, so the upload has to carry
        // them inside a request body. The tests look only for the score in that request.
        std::strcpy(reinterpret_cast<char*>(upload->replay), "86)C&<>'");
    }
    // The calls are given raw pointers to these records, so a Records must be declared before the
    // calls that write to it and so be destroyed after them.
    std::unique_ptr<IxoOSVersionAnswer> version      = std::make_unique<IxoOSVersionAnswer>();
    std::unique_ptr<IxoOSAuthAnswer>    login        = std::make_unique<IxoOSAuthAnswer>();
    std::unique_ptr<IxoOSGameAnswer>    game         = std::make_unique<IxoOSGameAnswer>();
    std::unique_ptr<GameRecord>         upload       = std::make_unique<GameRecord>();
    // An upload is answered by a bare status and not by a record; the constructor replaces this
    // zero with pending.
    int32_t                             uploadStatus = 0;
};

// Everything but the status is zero, which is already the complete expectation for a failure: a
// failed call may not leave half an answer behind.
template <typename Record> std::unique_ptr<Record> expectedRecord(int32_t status)
{
    auto record = std::make_unique<Record>();
    std::memset(record.get(), 0, sizeof(Record));
    record->status = status;
    return record;
}

// The status is compared on its own first so that a mismatch prints its two values. The memcmp
// then covers each remaining byte, including those after a string's terminator, so stray writes
// there fail too.
template <typename Record> void expectRecord(const Record& actual, const Record& expected)
{
    EXPECT_EQ(actual.status, expected.status);
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(Record)), 0) << "the record differs beyond its status";
}

// One operation: how the game starts it, what the service answers when it works, and the
// record that answer must give.
struct Operation {
    // Also the end of the expected SOAPAction header and the name of the test instance, so it must
    // be the service's exact spelling and hold only characters that googletest accepts in a name.
    const char*                                          name;
    std::string                                          answer;
    std::function<void(IxoWIN32ServiceCalls&, Records&)> start;
    std::function<void(const Records&, bool success)>    expect;
};

// Longer than the record keeps: of the 300 characters, expectGame wants 255 and a zero after them.
const std::string kLongUser(300, 'u');
// The entity decodes to one character, so the text is kIxoServerReplayTextMax + 6 long once
// decoded. The cut must count decoded characters: '&' and then kIxoServerReplayTextMax - 1 times
// 'Q'.
const std::string kLongReplay = "&amp;" + std::string(kIxoServerReplayTextMax + 5, 'Q');

// The answer also carries zivodadozi_id, qpf and mode, which expectGame leaves at zero, so copying
// them into the record would fail the comparison. The operation's name appears in both the opening
// and the closing tag.
std::string gameAnswer(const char* operation)
{
    return envelope(
        std::string("<n1:") + operation +
        "Response><return><lpm xsi:type=\"xsd:int\">12</lpm>"
        "<zivodadozi_id xsi:type=\"xsd:int\">5</zivodadozi_id><lines xsi:type=\"xsd:int\">25</lines>"
        "<qpf xsi:type=\"xsd:string\">QPF_s.gvr</qpf><qvr xsi:type=\"xsd:string\">" +
        kLongReplay +
        "</qvr><score xsi:type=\"xsd:int\">98765</score><duration xsi:type=\"xsd:int\">123456</duration>"
        "<mode xsi:type=\"xsd:string\">sprint</mode><time xsi:type=\"xsd:dateTime\">2009-03-15T12:34:56Z"
        "</time><username xsi:type=\"xsd:string\">" +
        kLongUser +
        "</username>"
        "<qpm xsi:type=\"xsd:int\">40</qpm><level xsi:type=\"xsd:int\">3</level></return></n1:" +
        operation + "Response>");
}

// Shared by both downloads, since gameAnswer gives them the same content under different element
// names.
void expectGame(const Records& records, bool success)
{
    auto expected = expectedRecord<IxoOSGameAnswer>(success ? kIxoOSAnswerSuccess : kIxoOSAnswerFailure);
    if (success) {
        // Only 255 bytes are set; the next one stays zero from expectedRecord and ends the string.
        std::memset(expected->userName, 'u', 255);
        GameRecord& game = expected->game;
        game.level       = 3;
        game.timeStamp   = 1237120496; // the server's date as local time, here UTC
        game.qpm         = 40;
        game.lpm         = 12;
        game.lines       = 25;
        game.replay[0]   = '&';
        // Starts at the second character, so '&' and the Qs together fill exactly
        // kIxoServerReplayTextMax characters.
        std::memset(game.replay + 1, 'Q', kIxoServerReplayTextMax - 1);
        game.duration = 123456;
        game.score    = 98765;
    }
    expectRecord(*records.game, *expected);
}

std::vector<Operation> operations()
{
    // An entry's position is the test parameter, so a new entry also needs a larger Range in the
    // instantiation below.
    return {
        {"CheckVersion",
         envelope(
             "<n1:CheckVersionResponse><return><url xsi:type=\"xsd:string\">https://h.example/download</url>"
             "<version>1.2.2.0080</version><platform>win</platform><messages xsi:type=\"enc:Array\" "
             "enc:arrayType=\"xsd:string[1]\"><item xsi:type=\"xsd:string\">Gr\xc3\xbc\xc3\x9f "
             "\xe2\x82\xac</item>"
             "</messages></return></n1:CheckVersionResponse>"),
         [](IxoWIN32ServiceCalls& calls, Records& r) {
             calls.vektServerCheckVersion(kKey, "win", kVersion, r.version.get());
         },
         [](const Records& r, bool success) {
             auto expected =
                 expectedRecord<IxoOSVersionAnswer>(success ? kIxoOSAnswerSuccess : kIxoOSAnswerFailure);
             if (success) {
                 // The UTF-8 answer must arrive as one byte per character: c3 bc becomes fc, c3 9f
                 // becomes df, and the euro sign, which Latin-1 lacks, becomes '?'. The answered
                 // version and platform leave no trace in the record.
                 std::strcpy(expected->message, "Gr\xfc\xdf ?");
                 std::strcpy(expected->downloadUrl, "https://h.example/download");
             }
             expectRecord(*r.version, *expected);
         }},
        {"Authenticate",
         envelope(
             "<n1:AuthenticateResponse><return><account><zivodadozi_id "
             "xsi:type=\"xsd:int\">4711</zivodadozi_id>"
             "<last_name>L</last_name><updated_at xsi:type=\"xsd:dateTime\">2009-01-01T00:00:00Z</updated_at>"
             "<username>NAME</username></account></return></n1:AuthenticateResponse>"),
         [](IxoWIN32ServiceCalls& calls, Records& r) {
             calls.vektServerAuthenticate(kKey, "NAME", "PASS", kVersion, r.login.get());
         },
         [](const Records& r, bool success) {
             auto expected =
                 expectedRecord<IxoOSAuthAnswer>(success ? kIxoOSAnswerSuccess : kIxoOSAnswerFailure);
             // The number comes from zivodadozi_id. The names and the date in the answer must not
             // change any other byte of the record.
             if (success)
                 expected->accountId = 4711;
             expectRecord(*r.login, *expected);
         }},
        {"SaveGame",
         envelope(
             "<n1:SaveGameResponse><return xsi:type=\"xsd:boolean\">false</return></n1:SaveGameResponse>"),
         [](IxoWIN32ServiceCalls& calls, Records& r) {
             calls.vektServerUploadGame(kKey, 4711, r.upload.get(), &r.uploadStatus);
             // The game reuses its record at once; the upload carries it as it was.
             r.upload->score = 1;
         },
         [](const Records& r, bool success) {
             // The working answer holds the boolean false and the status must still be success: an
             // answered upload counts as successful whatever value it returns.
             EXPECT_EQ(r.uploadStatus, success ? kIxoOSAnswerSuccess : kIxoOSAnswerFailure);
         }},
        {"FindBestGameByZivodadoziId", gameAnswer("FindBestGameByZivodadoziId"),
         [](IxoWIN32ServiceCalls& calls, Records& r) {
             calls.vektServerDownloadMyBestGame(kKey, 4711, "sprint", "week", r.game.get());
         },
         expectGame},
        {"FindBestGame", gameAnswer("FindBestGame"),
         [](IxoWIN32ServiceCalls& calls, Records& r) {
             calls.vektServerDownloadBestGame(kKey, "sprint", "alltime", r.game.get());
         },
         expectGame},
    };
}

// How the probe and the service answer, and what the call must come to.
struct Outcome {
    const char*       name;
    std::vector<Step> probe; // empty: nothing listens at the probe address
    bool              serviceListens;
    Step              service;
    bool              success;
    // Separate from success, because a fault or a silent service fails after the request has
    // arrived, while a failed probe must keep the request from being sent at all.
    bool              reachesService;
};

// Where the probe fails, the service is still scripted with the working answer. A call that
// ignored its probe would therefore succeed and be caught, both by its record and by the service's
// request count.
std::vector<Outcome> outcomes(const std::string& answer)
{
    Step redirect = PloLoopbackServer::answer(302, "moved");
    // Replaces the whole reply because a redirect needs a Location header. The connection closes
    // after it, so following it takes a second connection, which is why that outcome scripts two
    // probe steps.
    redirect.reply =
        "HTTP/1.1 302 Found\r\nLocation: /home\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    Step slow    = PloLoopbackServer::answer(200, answer);
    slow.delayMs = kSlowServerMs;
    // Only the client's own limit ends such an exchange: kProbeTimeoutMs when the probe is silent,
    // the transfer limits when the service is.
    Step silent{Action::Silent, "", 0};
    return {
        {"success",
         {PloLoopbackServer::answer(200, "up")},
         true,
         PloLoopbackServer::answer(200, answer),
         true,
         true},
        {"SOAP fault",
         {PloLoopbackServer::answer(200, "up")},
         true,
         PloLoopbackServer::answer(500, kFault),
         false,
         true},
        {"probe redirected to a page that is there",
         {redirect, PloLoopbackServer::answer(200, "up")},
         true,
         PloLoopbackServer::answer(200, answer),
         true,
         true},
        {"probe finds no page",
         {PloLoopbackServer::answer(404, "gone")},
         true,
         PloLoopbackServer::answer(200, answer),
         false,
         false},
        {"probe answered with a server error",
         {PloLoopbackServer::answer(500, "down")},
         true,
         PloLoopbackServer::answer(200, answer),
         false,
         false},
        {"probe connection refused", {}, true, PloLoopbackServer::answer(200, answer), false, false},
        {"probe never answers", {silent}, true, PloLoopbackServer::answer(200, answer), false, false},
        {"service connection refused", {PloLoopbackServer::answer(200, "up")}, false, Step{}, false, false},
        {"slow service", {PloLoopbackServer::answer(200, "up")}, true, slow, true, true},
        {"service never answers", {PloLoopbackServer::answer(200, "up")}, true, silent, false, true},
    };
}

// The parameter is an index into operations(); each instance then runs through all the outcomes
// for that one operation.
class IxoServiceCallsNet : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(IxoServiceCallsNet, EveryOutcomeEndsInTheExactRecord)
{
    const PloTestCertificates* certs = PloTestCertificates::get();
    ASSERT_NE(certs, nullptr);
    // The game's date is stored as local time, so 2009-03-15T12:34:56Z gives 1237120496 only when
    // the zone is UTC.
    PloScopedTimeZone zone("UTC");
    // Taken by value, because the vector it is picked from is a temporary that is gone after this
    // line.
    const Operation   op       = operations()[static_cast<size_t>(GetParam())];
    // Taken before any call starts; each outcome has to bring the count back to this number.
    const int         baseline = IxoWIN32Thread::LiveCount();

    for (const Outcome& outcome : outcomes(op.answer)) {
        SCOPED_TRACE(std::string(op.name) + ": " + outcome.name);
        PloLoopbackServer probe;
        // Both servers are new for each outcome, so their request lists hold nothing from the one
        // before. Only the service gets a certificate, as the probe is plain HTTP.
        PloLoopbackServer service(certs->serverCert, certs->serverKey);
        if (!outcome.probe.empty()) {
            ASSERT_TRUE(probe.start(outcome.probe, 20s));
        }
        if (outcome.serviceListens) {
            ASSERT_TRUE(service.start({outcome.service}, 20s));
        }

        OnlineSettings settings;
        settings.host     = "127.0.0.1";
        settings.apiKey   = kKey;
        // The loopback service's certificate comes from the test's own authority, which the client
        // knows only through this bundle.
        settings.caBundle = certs->caCert;
        settings.probeUrl =
            outcome.probe.empty() ? "http://127.0.0.1:" + std::to_string(closedPort()) + "/" : probe.url("/");
        settings.serviceUrl = outcome.serviceListens
                                  ? service.url("/backend/api")
                                  : "https://127.0.0.1:" + std::to_string(closedPort()) + "/backend/api";
        CurlHttpOptions options;
        options.connectTimeoutMs = kTransferTimeoutMs;
        options.totalTimeoutMs   = kTransferTimeoutMs;
        options.lowSpeedSeconds  = 1;

        // Declared outside the block below, so that the records and the captured trace can be read
        // after the calls object is gone.
        Records         records;
        PloDebugCapture capture;
        {
            // The inner block destroys the calls before the threads are counted and the trace is
            // read. The factory refers to settings and options by reference, so both must outlive
            // this object.
            IxoWIN32ServiceCalls calls([&] {
                return new IxoWIN32AsyncClient(
                    std::make_unique<IxoWebServiceLink>(settings, options, kProbeTimeoutMs));
            });
            const auto           started = std::chrono::steady_clock::now();
            op.start(calls, records);
            // The frames go on; the call ends on its own, within its time-outs.
            while (calls.CallsInFlight() != 0 && std::chrono::steady_clock::now() - started < kCallBound) {
                // Polls from the test's own thread about sixty times a second, as a game's frames
                // would. The time limit in the condition keeps a call that never ends from hanging
                // the test.
                std::this_thread::sleep_for(16ms);
                calls.PollServerCalls();
            }
            EXPECT_EQ(calls.CallsInFlight(), 0u) << "the call did not end within its time-outs";
        }
        EXPECT_EQ(IxoWIN32Thread::LiveCount(), baseline);
        op.expect(records, outcome.success);
        // Read once the workers, which log too, are gone: no key or password in any trace.
        EXPECT_TRUE(capture.contains("IxoWIN32AsyncClient::"));
        // The check above shows that the capture really holds the client's trace; without it these
        // two would also pass on an empty one.
        EXPECT_FALSE(capture.contains(kKey));
        EXPECT_FALSE(capture.contains("PASS"));

        const std::vector<std::string> requests = service.requests();
        // An assertion that stops the test, because requests[0] is read below.
        ASSERT_EQ(requests.size(), outcome.reachesService ? 1u : 0u);
        if (outcome.reachesService) {
            // The header is the service URL's path followed by the operation, as in
            // "/backend/api/SaveGame".
            EXPECT_NE(requests[0].find(std::string("SOAPAction: \"/backend/api/") + op.name + "\""),
                      std::string::npos);
            if (std::string(op.name) == "SaveGame") {
                // The record's score was set to 1 right after the start, so finding 98765 shows
                // that the upload used its own copy.
                EXPECT_NE(requests[0].find("<score xsi:type=\"xsd:int\">98765</score>"), std::string::npos);
            }
            if (std::string(op.name) == "CheckVersion") {
                EXPECT_NE(requests[0].find("<platform xsi:type=\"xsd:string\">win</platform>"),
                          std::string::npos);
            }
        }
        // The probe is a plain GET of the root, nothing secret in it.
        for (const std::string& request : probe.requests()) {
            // Searching backwards from position 0 can match only at the start of the request. A
            // followed redirect, GET /home, passes as well; with no probe server the loop has
            // nothing to check.
            EXPECT_EQ(request.rfind("GET /", 0), 0u);
            EXPECT_EQ(request.find(kKey), std::string::npos);
            EXPECT_EQ(request.find("PASS"), std::string::npos);
        }
    }
}

// Range leaves out its end, so this gives 0 to 4, one for each entry of operations().
INSTANTIATE_TEST_SUITE_P(Operations, IxoServiceCallsNet, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(operations()[static_cast<size_t>(info.param)].name);
                         });

// Starts four calls that the service never answers, waits until they hang there, then checks that
// Shutdown ends them early, with no thread left over and the checked results still pending.
TEST(IxoServiceCallsNetShutdown, CallsInFlightAreAbortedWithinTheBound)
{
    const PloTestCertificates* certs = PloTestCertificates::get();
    ASSERT_NE(certs, nullptr);
    const int         baseline = IxoWIN32Thread::LiveCount();
    PloLoopbackServer probe;
    PloLoopbackServer service(certs->serverCert, certs->serverKey);
    // Five steps for four calls, so neither script is used up while the calls wait.
    std::vector<Step> probes(5, PloLoopbackServer::answer(200, "up"));
    ASSERT_TRUE(probe.start(probes, 20s));
    ASSERT_TRUE(service.start(std::vector<Step>(5, Step{Action::Silent, "", 0}), 20s));

    OnlineSettings settings;
    settings.host       = "127.0.0.1";
    settings.apiKey     = kKey;
    settings.caBundle   = certs->caCert;
    settings.probeUrl   = probe.url("/");
    settings.serviceUrl = service.url("/backend/api");

    // Declared before the calls, so even when an assertion leaves the test early the calls are
    // destroyed first.
    Records records;
    // The program's own calls, through the run folder's module: the transfers' time-outs are the
    // long ones of the game, and only the abort ends them.
    IxoWIN32ServiceCalls calls(IxoWIN32ServiceCalls::ServiceCallFactory(
        settings, std::string(PLO_RUN_DIR) + "/" + IxoOnlineModule::kFileName));
    calls.vektServerCheckVersion(kKey, "win", kVersion, records.version.get());
    calls.vektServerAuthenticate(kKey, "NAME", "PASS", kVersion, records.login.get());
    calls.vektServerUploadGame(kKey, 4711, records.upload.get(), &records.uploadStatus);
    // Only one of the two downloads is started, since both would write to the same game record.
    calls.vektServerDownloadBestGame(kKey, "sprint", "today", records.game.get());
    // Every call is past its probe and waiting for the service.
    const auto until = std::chrono::steady_clock::now() + 5s;
    // The probe's request count shows how far the workers have come; the time limit stops the wait
    // if one never gets there.
    while (probe.requests().size() < 4 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(probe.requests().size(), 4u);
    // A counted probe request may not have been answered yet, so this pause gives each call time
    // to move on to the service.
    std::this_thread::sleep_for(200ms);
    calls.PollServerCalls();
    // The poll must find nothing finished; otherwise the shutdown below would have fewer than four
    // calls to abort.
    EXPECT_EQ(calls.CallsInFlight(), 4u);

    const auto before = std::chrono::steady_clock::now();
    calls.Shutdown(IxoWIN32ServiceCalls::kShutdownWaitMs);
    // Returning before the full wait is over shows that the calls were aborted and not merely
    // waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              std::chrono::milliseconds(IxoWIN32ServiceCalls::kShutdownWaitMs));
    EXPECT_EQ(calls.CallsInFlight(), 0u);
    EXPECT_EQ(IxoWIN32Thread::LiveCount(), baseline);
    // An aborted call reports neither success nor failure, so its result keeps the value the
    // caller gave it.
    EXPECT_EQ(records.version->status, kIxoOSAnswerPending);
    EXPECT_EQ(records.uploadStatus, kIxoOSAnswerPending);
}
