// The online settings file.
#include "online/OnlineSettings.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

// Checks how settings text becomes addresses, a key and the online state, first through parse on
// strings and then through load on real files. Both end in an OnlineSettings value, and bad input
// shows as isOnline being false, not as an error.
TEST(OnlineSettings, AddressesDefaultFromTheHostAndLinesMayBeCommentedOrSpaced)
{
    PloDebugCapture      capture;
    const OnlineSettings s = OnlineSettings::parse("# service of the game\n"
                                                   "  host = vekt.example  \r\n"
                                                   "\n"
                                                   "api_key=ABCDEFGHIJ0123456789\n"
                                                   "colour=blue\n"
                                                   "a line without equals\n");
    EXPECT_EQ(s.host, "vekt.example");
    EXPECT_EQ(s.serviceUrl, "https://vekt.example/backend/api");
    EXPECT_EQ(s.probeUrl, "http://vekt.example/");
    EXPECT_EQ(s.siteRoot, "https://vekt.example/");
    EXPECT_EQ(s.caBundle, "");
    EXPECT_EQ(s.apiKey, "ABCDEFGHIJ0123456789");
    EXPECT_TRUE(s.isOnline());
    // Whatever is logged while parsing, the first ten characters of the key must not appear in it.
    for (const std::string& text : capture.texts())
        EXPECT_EQ(text.find("ABCDEFGHIJ"), std::string::npos) << text;

    // Given addresses replace those derived from the host. Only the first equals sign splits a
    // line, so the key keeps its second one.
    const OnlineSettings given =
        OnlineSettings::parse("host=h\nservice_url=http://127.0.0.1:8080/backend/api\n"
                              "probe_url=http://127.0.0.1:8081/\nsite_root=https://w/\n"
                              "ca_bundle=/tmp/ca.pem\napi_key=k = with equals\n");
    EXPECT_EQ(given.serviceUrl, "http://127.0.0.1:8080/backend/api");
    EXPECT_EQ(given.probeUrl, "http://127.0.0.1:8081/");
    EXPECT_EQ(given.siteRoot, "https://w/");
    EXPECT_EQ(given.caBundle, "/tmp/ca.pem");
    EXPECT_EQ(given.apiKey, "k = with equals");
}

TEST(OnlineSettings, WithoutAHostOrAKeyTheGameIsOffline)
{
    EXPECT_FALSE(OnlineSettings::parse("").isOnline());
    EXPECT_FALSE(OnlineSettings::parse("host=h\n").isOnline());
    EXPECT_FALSE(OnlineSettings::parse("api_key=ABCDEFGHIJ0123456789\n").isOnline());
    // A key that is present but empty counts as missing.
    EXPECT_FALSE(OnlineSettings::parse("host=h\napi_key=\n").isOnline());
    EXPECT_FALSE(OnlineSettings::load("/nonexistent/online.cfg").isOnline());
}

TEST(OnlineSettings, TheFileIsReadWholeOrNotAtAll)
{
    const std::string dir  = testing::TempDir();
    const std::string path = dir + "/plo-online.cfg";
    {
        // The inner block closes the stream, so the text is on disk before load reads it.
        std::ofstream out(path);
        out << "host=vekt.example\napi_key=ABCDEFGHIJ0123456789"; // no final line break
    }
    EXPECT_TRUE(OnlineSettings::load(path).isOnline());
    EXPECT_EQ(OnlineSettings::load(path).apiKey, "ABCDEFGHIJ0123456789");
    {
        std::ofstream out(path);
        // Host and key stand at the front and the padding alone exceeds the limit, so a reader
        // that merely cut the file off would still come out online.
        out << "host=vekt.example\napi_key=ABCDEFGHIJ0123456789\n# "
            << std::string(OnlineSettings::kMaxFileBytes, 'x');
    }
    EXPECT_FALSE(OnlineSettings::load(path).isOnline());
    std::remove(path.c_str());
}
