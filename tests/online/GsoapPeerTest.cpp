// Our requests against an independent SOAP toolkit: a gSOAP server generated from our own
// interface description (tests/online/peer), and our reader against that toolkit's answers.
#include "online/link/CurlHttpTransport.h"
#include "online/link/WebServiceProxy.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef PLO_GSOAP_PEER

// Without the PLO_GSOAP_PEER macro the same test name is still registered and reports itself as
// skipped, so a run shows that the peer check did not happen.
TEST(GsoapPeer, DecodesOurRequestsAndWeReadItsAnswers)
{
    GTEST_SKIP() << "gSOAP is not installed; the peer was not built";
}

#else

// POSIX leaves it to the program to declare environ; posix_spawn takes it below so that the peer
// inherits this process's environment.
extern char** environ;

namespace {

const std::string kKey = "ABCDEFGHIJ0123456789";

// Reads a text file into one string per line, without the line ends. A file that cannot be opened
// gives an empty vector, which then fails the comparison at the end of the test.
std::vector<std::string> lines(const std::string& path)
{
    std::ifstream            in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

TEST(GsoapPeer, DecodesOurRequestsAndWeReadItsAnswers)
{
    const std::string dir      = testing::TempDir();
    // The process id keeps the files of test runs going on at the same time apart.
    const std::string log      = dir + "/plo-peer-" + std::to_string(getpid()) + ".log";
    const std::string portFile = log + ".port";
    // A port file left under the same name would be read as the new peer's port, so it goes before
    // the peer starts.
    unlink(portFile.c_str());
    // The list must end with a null pointer. The cast in the call is needed because posix_spawn
    // takes pointers to non-const characters.
    const char* argv[] = {PLO_GSOAP_PEER, log.c_str(), portFile.c_str(), "6", nullptr};
    pid_t       peer   = 0;
    // posix_spawn returns the error number itself, so 0 means that the process was started.
    ASSERT_EQ(posix_spawn(&peer, PLO_GSOAP_PEER, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int port = 0;
    // Waits at most 100 times 50 ms, 5 s in all. While the file is missing or still empty the read
    // fails and port stays 0, which keeps the loop going.
    for (int i = 0; i < 100 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(portFile);
        in >> port;
    }
    ASSERT_NE(port, 0) << "the peer did not start";

    CurlHttpOptions options;
    options.totalTimeoutMs = 10000;
    CurlHttpTransport transport(options);
    WebServiceProxy   proxy(transport);
    proxy.setAddress("http://127.0.0.1:" + std::to_string(port) + "/backend/api");

    VersionStruct version;
    ASSERT_EQ(proxy.CheckVersion(kKey, "win", "1.2.1.0075", version), WebServiceProxy::kOk);
    // In XML the ampersand has to travel as an entity, so this equality also shows that our reader
    // decodes it.
    EXPECT_EQ(version.url, u"https://peer.example/download?a=1&b=2");
    EXPECT_EQ(version.version, u"1.2.2.0080");
    EXPECT_EQ(version.platform, u"win");
    EXPECT_EQ(version.messages, SoapTextArray(std::vector<SoapText>{u"SuggestUpgrade"}));

    AuthStruct accepted;
    // The name goes in with one Latin-1 byte, F6. The peer's log must show it as the UTF-8 pair C3
    // B6, and the answer brings it back as the UTF-16 unit 00F6. The password holds characters
    // that need escaping in XML.
    ASSERT_EQ(proxy.Authenticate(kKey, "J\xf6rg", "p&ss<'>", "1.2.1.0075", accepted), WebServiceProxy::kOk);
    ASSERT_TRUE(accepted.account.has_value());
    EXPECT_EQ(accepted.account->zivodadozi_id, 4711);
    EXPECT_EQ(accepted.account->username, u"J\u00f6rg");
    EXPECT_EQ(accepted.account->updated_at, u"2009-01-01T00:00:00Z");
    EXPECT_EQ(accepted.account->email, u"a@b.example");
    EXPECT_FALSE(accepted.account->last_name.has_value()); // a NULL string is left out or nil
    EXPECT_FALSE(accepted.messages.has_value());

    AuthStruct refused;
    // A refused login is still a successful call: kOk speaks of the exchange, and the refusal
    // shows in the absent account and the message.
    ASSERT_EQ(proxy.Authenticate(kKey, "baduser", "x", "1.2.1.0075", refused), WebServiceProxy::kOk);
    EXPECT_FALSE(refused.account.has_value());
    EXPECT_EQ(refused.messages, SoapTextArray(std::vector<SoapText>{u"InvalidCredentials"}));

    // The game's zivodadozi_id and username are left unset on purpose of the log check: the peer
    // must decode them as 0 and as nil.
    GameStruct game;
    game.level    = 3;
    game.qpm      = 40;
    game.lpm      = 12;
    game.lines    = 25;
    game.qpf      = u"QPF_m.gvr";
    game.qvr      = u"86)C&<>'";
    game.duration = 123456;
    game.mode     = u"marathon";
    game.score    = 98765;
    // The peer logs this time as seconds since 1970: 1262390400 for midnight of 2 January 2010
    // plus 50709 for 14:05:09 gives 1262441109.
    game.time     = u"2010-01-02T14:05:09Z";
    // Starts as false, so the true expected below has to come from the answer.
    bool saved    = false;
    ASSERT_EQ(proxy.SaveGame(kKey, 4711, game, saved), WebServiceProxy::kOk);
    EXPECT_TRUE(saved);

    GameStruct best;
    ASSERT_EQ(proxy.FindBestGame(kKey, "sprint", "alltime", best), WebServiceProxy::kOk);
    EXPECT_EQ(best.lpm, 12);
    EXPECT_EQ(best.zivodadozi_id, 99);
    EXPECT_EQ(best.lines, 40);
    EXPECT_EQ(best.qpf, u"QPF_s.gvr");
    EXPECT_EQ(best.qvr, u"86)C&<>'");
    EXPECT_EQ(best.score, -5);
    EXPECT_EQ(best.duration, 61234);
    EXPECT_EQ(best.mode, u"sprint");
    EXPECT_EQ(best.time, u"2009-03-15T12:34:56Z");
    EXPECT_EQ(best.username, u"SOMEONE");
    EXPECT_EQ(best.qpm, 77);
    EXPECT_EQ(best.level, 3);

    GameStruct mine;
    // A value from before the call must not survive it: a field without a value in the answer has
    // to end up empty in the caller's struct.
    mine.qvr = u"stale";
    ASSERT_EQ(proxy.FindBestGameByZivodadoziId(kKey, 4711, "master", "today", mine), WebServiceProxy::kOk);
    EXPECT_FALSE(mine.qvr.has_value());
    EXPECT_EQ(mine.level, 4711);

    int status = 0;
    // Nothing here tells the peer to stop; it has to end by itself after the calls above. Waiting
    // for that also means its log is complete before it is read.
    ASSERT_EQ(waitpid(peer, &status, 0), peer);
    // The exit status means something only after a normal exit, hence WIFEXITED first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // What the toolkit decoded. The game arrives typed "SOAP-ENC:Dictionary", with a prefix the
    // envelope never declares: the service's own form, kept byte for byte. gSOAP takes it as it
    // is (it binds SOAP-ENC to the encoding namespace in its own table, even in strict mode), so
    // the peer needs no special type for it.
    const std::vector<std::string> expected = {
        "operation=CheckVersion",
        "api_access_key=" + kKey,
        "platform=win",
        "version=1.2.1.0075",
        "operation=Authenticate",
        "api_access_key=" + kKey,
        "username=J\xc3\xb6rg",
        "password=p&ss<'>",
        "version=1.2.1.0075",
        "operation=Authenticate",
        "api_access_key=" + kKey,
        "username=baduser",
        "password=x",
        "version=1.2.1.0075",
        "operation=SaveGame",
        "api_access_key=" + kKey,
        "zivodadozi_id=4711",
        "game.lpm=12",
        "game.zivodadozi_id=0",
        "game.lines=25",
        "game.qpf=QPF_m.gvr",
        "game.qvr=86)C&<>'",
        "game.score=98765",
        "game.duration=123456",
        "game.mode=marathon",
        "game.time=1262441109",
        "game.username=(nil)",
        "game.qpm=40",
        "game.level=3",
        "operation=FindBestGame",
        "api_access_key=" + kKey,
        "mode=sprint",
        "period=alltime",
        "operation=FindBestGameByZivodadoziId",
        "api_access_key=" + kKey,
        "zivodadozi_id=4711",
        "mode=master",
        "period=today",
    };
    // Comparing the whole list checks the order and number of the decoded fields as well as their
    // values.
    EXPECT_EQ(lines(log), expected);
    unlink(log.c_str());
    unlink(portFile.c_str());
}

#endif
