// The libcurl transport against real HTTP and HTTPS servers of ours on 127.0.0.1.
#include "online/link/CurlHttpTransport.h"
#include "online/link/WebServiceProxy.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/net/PloLoopbackServer.h"
#include "tests/support/net/PloTestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock  = std::chrono::steady_clock;
using Step   = PloLoopbackServer::Step;
using Action = PloLoopbackServer::Action;

const std::string kKey  = "ABCDEFGHIJ0123456789";
// This path comes back twice in a request: in the request line and inside the SOAPAction header.
const std::string kPath = "/backend/api";

// Wraps an answer's content in a SOAP 1.1 envelope. It declares the ns prefix that the content's
// response elements use. The content is inserted as it is, so it must already be well-formed,
// escaped XML.
std::string envelope(const std::string& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns=\"urn:ActionWebService\">"
           "<SOAP-ENV:Body>" +
           content + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Gives the shared test certificates. When they could not be made, the running test is marked as
// failed but goes on with an empty set, so callers get a valid reference and need no null check.
const PloTestCertificates& certs()
{
    const PloTestCertificates* c = PloTestCertificates::get();
    if (c == nullptr)
        ADD_FAILURE() << "the openssl tool could not make the test certificates";
    static const PloTestCertificates none;
    return c ? *c : none;
}

// Options that accept the test CA as issuer. Plain CurlHttpOptions do not know that CA, which the
// certificate test uses for its last case.
CurlHttpOptions trusting()
{
    CurlHttpOptions options;
    options.caBundle = certs().caCert;
    return options;
}

// Returns the request line and headers, keeping the line end of the last header. For "A\r\n\r\nB"
// the blank line is found at 1, so three characters, "A\r\n", come back. That way the last header
// can also be searched for with a line end on both sides.
std::string head(const std::string& request)
{
    return request.substr(0, request.find("\r\n\r\n") + 2);
}
// Returns what follows the blank line, skipping its four characters. The request must contain that
// blank line: npos + 4 would wrap round to 3 and give back header text.
std::string body(const std::string& request)
{
    return request.substr(request.find("\r\n\r\n") + 4);
}

} // namespace

TEST(HttpsTransport, EveryOperationTravelsOverVerifiedTlsWithItsExactHead)
{
    PloLoopbackServer server(certs().serverCert, certs().serverKey);
    // The answers are handed out one per request, so their order must match the order of the calls
    // below.
    ASSERT_TRUE(server.start({
        PloLoopbackServer::answer(200,
                                  envelope("<ns:CheckVersionResponse><return><url>https://d</url></return>"
                                           "</ns:CheckVersionResponse>")),
        PloLoopbackServer::answer(200,
                                  envelope("<ns:AuthenticateResponse><return><account><zivodadozi_id>4711"
                                           "</zivodadozi_id></account></return></ns:AuthenticateResponse>")),
        PloLoopbackServer::answer(
            200, envelope("<ns:SaveGameResponse><return>true</return></ns:SaveGameResponse>")),
        PloLoopbackServer::answer(200, envelope("<ns:FindBestGameResponse><return><score>5</score></return>"
                                                "</ns:FindBestGameResponse>")),
        PloLoopbackServer::answer(200,
                                  envelope("<ns:FindBestGameByZivodadoziIdResponse><return><score>6</score>"
                                           "</return></ns:FindBestGameByZivodadoziIdResponse>")),
    }));
    // Created before the transport, so that debug text from the calls made through it is captured.
    PloDebugCapture   capture;
    CurlHttpTransport transport(trusting());
    WebServiceProxy   proxy(transport);
    proxy.setAddress(server.url(kPath));

    VersionStruct version;
    AuthStruct    auth;
    bool          saved = false;
    GameStruct    best, mine;
    GameStruct    game;
    // The markup characters are there for the escaping check on the SaveGame body further down.
    game.qvr = u"86)C&<>'";
    ASSERT_EQ(proxy.CheckVersion(kKey, "win", "1.2.1.0075", version), WebServiceProxy::kOk);
    ASSERT_EQ(proxy.Authenticate(kKey, "NAME", "SECRET-PASS", "1.2.1.0075", auth), WebServiceProxy::kOk);
    ASSERT_EQ(proxy.SaveGame(kKey, 4711, game, saved), WebServiceProxy::kOk);
    ASSERT_EQ(proxy.FindBestGame(kKey, "sprint", "alltime", best), WebServiceProxy::kOk);
    ASSERT_EQ(proxy.FindBestGameByZivodadoziId(kKey, 4711, "master", "today", mine), WebServiceProxy::kOk);
    EXPECT_EQ(version.url, u"https://d");
    EXPECT_EQ(auth.account->zivodadozi_id, 4711);
    EXPECT_TRUE(saved);
    EXPECT_EQ(best.score, 5);
    EXPECT_EQ(mine.score, 6);

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    const char* operations[] = {"CheckVersion", "Authenticate", "SaveGame", "FindBestGame",
                                "FindBestGameByZivodadoziId"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(operations[i]);
        const std::string h = head(requests[i]);
        const std::string b = body(requests[i]);
        // Header order is the client library's; each line must arrive exactly as written.
        EXPECT_EQ(h.rfind("POST /backend/api HTTP/1.0\r\n", 0), 0u) << h;
        // Each header is searched with a line end on both sides, so a longer value does not pass
        // for a shorter one: "Content-Length: 12" is not found in "Content-Length: 120". The
        // expected length is that of the body the server received, and Content-Type is expected
        // without a space after its colon.
        for (const std::string& line :
             {"Host: 127.0.0.1:" + std::to_string(server.port()), std::string("User-Agent: VCSoapClient"),
              std::string("Accept: text/*, application/*"), std::string("Connection: Keep-Alive"),
              "SOAPAction: \"/backend/api/" + std::string(operations[i]) + "\"",
              std::string("Content-Type:application/xml"), "Content-Length: " + std::to_string(b.size())})
            EXPECT_NE(h.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << h;
        // With an Expect header the client would announce that it waits for an interim answer
        // before sending the body.
        EXPECT_EQ(h.find("Expect:"), std::string::npos);
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(b.rfind("<soap:Envelope ", 0), 0u);
        EXPECT_NE(b.find(std::string("<snp:") + operations[i] + " xmlns:snp=\"urn:ActionWebService\">"),
                  std::string::npos);
    }
    // Request 2 is SaveGame. The ampersand and angle brackets must arrive as entities, while the
    // apostrophe and the bracket stay as they are.
    EXPECT_NE(body(requests[2]).find("<qvr xsi:type=\"xsd:string\">86)C&amp;&lt;&gt;'</qvr>"),
              std::string::npos);
    // Neither the access key, sent with all five calls, nor the password given to Authenticate may
    // show up in the debug text.
    for (const std::string& text : capture.texts()) {
        EXPECT_EQ(text.find(kKey), std::string::npos);
        EXPECT_EQ(text.find("SECRET-PASS"), std::string::npos);
    }
}

TEST(HttpsTransport, ACertificateThatCannotBeVerifiedEndsTheCallBeforeAnythingIsSent)
{
    // The first two cases trust the test CA, so the certificate itself must be the reason for the
    // failure. The third uses the certificate that works elsewhere and takes away only the trust.
    const struct {
        const char* name;
        std::string cert, key;
        bool        trustTestCa;
    } cases[] = {
        {"self-signed stranger", certs().strangerCert, certs().strangerKey, true},
        {"signed for another host", certs().otherHostCert, certs().otherHostKey, true},
        {"test CA unknown to the system store", certs().serverCert, certs().serverKey, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PloLoopbackServer server(c.cert, c.key);
        ASSERT_TRUE(server.start({PloLoopbackServer::answer(200, "unused")}, 10s));
        CurlHttpTransport transport(c.trustTestCa ? trusting() : CurlHttpOptions{});
        const HttpAnswer  answer = transport.post(server.url(kPath), {}, "<secret/>");
        EXPECT_EQ(answer.outcome, HttpOutcome::Failed);
        server.stop();
        // One connection shows that the client did reach the server, so the failure is not a
        // refused connection. No request shows that the call ended in the handshake, before the
        // headers or body were sent.
        EXPECT_EQ(server.connections(), 1u);
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST(HttpsTransport, PlainHttpIsForLoopbackHostsOnly)
{
    // HTTPS is allowed for any host in the table, plain HTTP only for 127.x.x.x, localhost in
    // either letter case and the IPv6 loopback. The host has to be judged as a whole:
    // 127.0.0.1.evil.example starts like a loopback address but is an ordinary name. Other schemes
    // and texts that are no address are turned down.
    const struct {
        const char* url;
        bool        allowed;
    } cases[] = {
        {"https://service.example/backend/api", true},
        {"https://10.1.2.3:8443/x", true},
        {"http://127.0.0.1:8080/backend/api", true},
        {"http://127.9.8.7/", true},
        {"http://localhost/backend/api", true},
        {"http://LOCALHOST:81/", true},
        {"http://[::1]:8080/", true},
        {"http://service.example/backend/api", false},
        {"http://10.0.0.1/", false},
        {"http://127.0.0.1.evil.example/", false},
        {"http://localhost.evil.example/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"no address", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurlHttpTransport::isAllowedServiceAddress(c.url), c.allowed) << c.url;

    CurlHttpTransport transport;
    // Refused, not Failed: the address rule turns the call down, which differs from a connection
    // that was tried and went wrong.
    EXPECT_EQ(transport.post("http://service.example/backend/api", {}, "<x/>").outcome, HttpOutcome::Refused);

    // Made without a certificate, this server speaks plain HTTP. The transport that has just
    // refused an address must still work for an allowed one.
    PloLoopbackServer server;
    ASSERT_TRUE(server.start({PloLoopbackServer::answer(200, "plain")}));
    const HttpAnswer answer = transport.post(server.url(kPath), {}, "<x/>");
    EXPECT_EQ(answer.outcome, HttpOutcome::Answered);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "plain");
}

TEST(HttpsTransport, ASilentServerEndsInATimeOutAndTheAbortFlagEndsAnyTransfer)
{
    // Each case makes one limit short and the other 60 s long: 1 s of low speed in the first, 1200
    // ms in total in the second. As the call must end within 10 s, the long limit cannot be what
    // ended it.
    const struct {
        const char* name;
        long        lowSpeedSeconds, totalTimeoutMs;
    } cases[] = {{"stalled transfer", 1, 60000}, {"total cap", 60, 1200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PloLoopbackServer server(certs().serverCert, certs().serverKey);
        ASSERT_TRUE(server.start({Step{Action::Silent, "", 0}}, 20s));
        CurlHttpOptions options = trusting();
        options.lowSpeedSeconds = c.lowSpeedSeconds;
        options.totalTimeoutMs  = c.totalTimeoutMs;
        CurlHttpTransport transport(options);
        const auto        start = Clock::now();
        EXPECT_EQ(transport.post(server.url(kPath), {}, "<x/>").outcome, HttpOutcome::TimedOut);
        // libcurl measures the speed over a window of a few seconds, so a stall ends some seconds
        // after the low-speed time.
        EXPECT_LT(Clock::now() - start, 10s);
        // The request did arrive, so the time ran out while waiting for the answer and not while
        // connecting.
        EXPECT_EQ(server.requests().size(), 1u);
    }

    PloLoopbackServer server(certs().serverCert, certs().serverKey);
    ASSERT_TRUE(server.start({Step{Action::Silent, "", 0}}, 20s));
    // The options hold only a pointer to this flag, so it has to outlive the transport's calls. It
    // is atomic because another thread sets it while the transfer reads it.
    std::atomic<bool> abort{false};
    CurlHttpOptions   options = trusting();
    options.abort             = &abort;
    CurlHttpTransport transport(options);
    // post blocks this thread, so a second one has to raise the flag, 300 ms into the wait for the
    // silent server.
    std::thread       raiser([&] {
        std::this_thread::sleep_for(300ms);
        abort = true;
    });
    const auto        start  = Clock::now();
    const HttpAnswer  answer = transport.post(server.url(kPath), {}, "<x/>");
    // A thread must be joined before its object is destroyed, or the program is terminated.
    raiser.join();
    EXPECT_EQ(answer.outcome, HttpOutcome::Aborted);
    // The end must come soon after the flag is raised at 300 ms; the rest of the 3 s is room for
    // the transport to notice it.
    EXPECT_LT(Clock::now() - start, 3s);
}

TEST(HttpsTransport, BrokenAndOversizedAnswersAreFailures)
{
    const std::string big(5000, 'x');
    // The truncated body announces 1000 bytes and delivers 5. Since 1000 is exactly the cap set
    // below, it must count as Failed and not as TooLarge. The two bodies of 5000 bytes differ in
    // whether a length is announced: without one, the excess shows only while the bytes arrive.
    // The last case holds its answer back for 500 ms, which alone must not be a failure.
    const struct {
        const char* name;
        Step        step;
        HttpOutcome outcome;
    } cases[] = {
        {"hang-up", Step{Action::HangUp, "", 0}, HttpOutcome::Failed},
        {"truncated body", Step{Action::Answer, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nshort", 0},
         HttpOutcome::Failed},
        {"garbage instead of HTTP", Step{Action::Answer, "\x16\x03 not http at all\r\n\r\n", 0},
         HttpOutcome::Failed},
        {"announced length over the cap", PloLoopbackServer::answer(200, big), HttpOutcome::TooLarge},
        {"unannounced length over the cap", Step{Action::Answer, "HTTP/1.0 200 OK\r\n\r\n" + big, 0},
         HttpOutcome::TooLarge},
        {"slow but complete", Step{Action::Answer, PloLoopbackServer::reply(200, "late"), 500},
         HttpOutcome::Answered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server and transport, so a connection broken by one cannot affect
        // the next.
        PloLoopbackServer server(certs().serverCert, certs().serverKey);
        ASSERT_TRUE(server.start({c.step}, 20s));
        CurlHttpOptions options = trusting();
        options.maxBodyBytes    = 1000;
        CurlHttpTransport transport(options);
        EXPECT_EQ(transport.post(server.url(kPath), {}, "<x/>").outcome, c.outcome);
    }
}

TEST(HttpsTransport, ThePageGetDropsABodyOfAnySize)
{
    // The body cap guards answers that are kept; a page is only read to its end.
    const std::string big(5000, 'x');
    // The same two forms of a 5000-byte body, with and without an announced length, end a post as
    // TooLarge under this cap of 1000.
    for (const Step& step :
         {PloLoopbackServer::answer(200, big), Step{Action::Answer, "HTTP/1.0 200 OK\r\n\r\n" + big, 0}}) {
        PloLoopbackServer server;
        ASSERT_TRUE(server.start({step}));
        CurlHttpOptions options;
        options.maxBodyBytes = 1000;
        CurlHttpTransport transport(options);
        const HttpAnswer  page = transport.get(server.url("/"), 10000);
        EXPECT_EQ(page.outcome, HttpOutcome::Answered);
        EXPECT_EQ(page.status, 200);
        // The caller learns the outcome and the status, but gets none of the 5000 bytes.
        EXPECT_TRUE(page.body.empty());
    }
}

TEST(HttpsTransport, APostNeverFollowsARedirectButThePageGetDoes)
{
    PloLoopbackServer server;
    // The target is a path without a host, so following it leads back to this server, and the
    // closed connection makes the next request open a new one.
    const std::string moved =
        "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    // The first redirect is for the POST, the second for the page GET, and the page for the GET
    // that follows it. A POST that followed its redirect would use up the second answer and upset
    // the order checked below.
    ASSERT_TRUE(server.start({Step{Action::Answer, moved, 0}, Step{Action::Answer, moved, 0},
                              PloLoopbackServer::answer(200, "<html>home</html>")}));
    CurlHttpTransport transport;
    WebServiceProxy   proxy(transport);
    proxy.setAddress(server.url(kPath));
    VersionStruct v;
    // The 302 did arrive, so the exchange itself worked, but it carries no SOAP answer to read.
    EXPECT_EQ(proxy.CheckVersion(kKey, "win", "1.2.1.0075", v), WebServiceProxy::kBadAnswer);

    const HttpAnswer page = transport.get(server.url("/"), 10000);
    EXPECT_EQ(page.outcome, HttpOutcome::Answered);
    EXPECT_EQ(page.status, 200);
    const std::vector<std::string> requests = server.requests();
    // One request from the POST and two from the GET; a fourth would mean that the POST had been
    // followed too.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].rfind("POST /backend/api HTTP/1.0\r\n", 0), 0u);
    // The page GET goes out as HTTP/1.1, unlike the service calls, which use HTTP/1.0.
    EXPECT_EQ(requests[1].rfind("GET / HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(requests[2].rfind("GET /elsewhere HTTP/1.1\r\n", 0), 0u);

    PloLoopbackServer silent;
    ASSERT_TRUE(silent.start({Step{Action::Silent, "", 0}}, 20s));
    const auto start = Clock::now();
    // The limit passed to get, 800 ms, must end the wait here, since the transport was made with
    // default options.
    EXPECT_EQ(transport.get(silent.url("/"), 800).outcome, HttpOutcome::TimedOut);
    EXPECT_LT(Clock::now() - start, 4s);
}
