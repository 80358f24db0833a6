// The request texts of every web-service operation, byte for byte, and their header lines.
#include "online/link/SoapWriter.h"
#include "online/link/WebServiceProxy.h"
#include "tests/online/PloFakeTransport.h"
#include "tests/support/PloDebugCapture.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

namespace {

// Checks the exact text the client sends: address, header lines and XML body of each operation, as
// PloFakeTransport recorded them. The expected body is put together from kHead, one operation
// element and kTail. Other tests drive SoapWriter directly for character handling, and the last
// ones follow a GameRecord through gameStructFromRecord into a SaveGame request. Where no answer
// is queued the call ends in kTransport, but its request is still recorded.
const std::string kKey     = "ABCDEFGHIJ0123456789";
const std::string kAddress = "https://service.example/backend/api";

const std::string kHead =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\"><soap:Body "
    "soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
const std::string kTail = "</soap:Body></soap:Envelope>";

// The game of the worked example: level 3, qpm 40, lpm 12, lines 25, replay text with every
// character XML treats specially, stored at local 2010-01-02 14:05:09.
GameStruct exampleGame()
{
    // username and zivodadozi_id are left alone to show what unset fields send: the element below
    // has a nil username and the number 0.
    GameStruct g;
    g.level    = 3;
    g.qpm      = 40;
    g.lpm      = 12;
    g.lines    = 25;
    g.qpf      = u"QPF_m.gvr";
    g.qvr      = u"86)C&<>'";
    g.duration = 123456;
    g.mode     = u"marathon";
    g.score    = 98765;
    g.time     = u"2010-01-02T14:05:09Z";
    return g;
}

// The fields go out in this fixed order, which is not the order of the assignments above. In the
// replay text the ampersand and the angle brackets are escaped, while the apostrophe goes out as
// it is.
const std::string kExampleGameElement =
    "<game xsi:type=\"SOAP-ENC:Dictionary\"><lpm xsi:type=\"xsd:int\">12</lpm><zivodadozi_id "
    "xsi:type=\"xsd:int\">0"
    "</zivodadozi_id><lines xsi:type=\"xsd:int\">25</lines><qpf xsi:type=\"xsd:string\">QPF_m.gvr</qpf><qvr "
    "xsi:type=\"xsd:string\">86)C&amp;&lt;&gt;'</qvr><score xsi:type=\"xsd:int\">98765</score><duration "
    "xsi:type=\"xsd:int\">123456</duration><mode xsi:type=\"xsd:string\">marathon</mode><time "
    "xsi:type=\"xsd:dateTime\">2010-01-02T14:05:09Z</time><username xsi:nil=\"1\"/><qpm "
    "xsi:type=\"xsd:int\">40"
    "</qpm><level xsi:type=\"xsd:int\">3</level></game>";

struct GoldenCase {
    const char*                          operation;
    std::function<int(WebServiceProxy&)> call;
    std::string                          element; // the operation element, whole
};

// The calls copy their output objects, because they run after this function has returned and
// references to its locals would be dead by then. mutable lets a call write into its own copy,
// which is not looked at afterwards.
std::vector<GoldenCase> goldenCases()
{
    VersionStruct v;
    AuthStruct    a;
    GameStruct    g;
    bool          saved = false;
    return {
        {"CheckVersion",
         [=](WebServiceProxy& p) mutable { return p.CheckVersion(kKey, "win", "1.2.1.0075", v); },
         "<snp:CheckVersion xmlns:snp=\"urn:ActionWebService\"><api_access_key xsi:type=\"xsd:string\">"
         "ABCDEFGHIJ0123456789</api_access_key><platform xsi:type=\"xsd:string\">win</platform><version "
         "xsi:type=\"xsd:string\">1.2.1.0075</version></snp:CheckVersion>"},
        {"Authenticate",
         [=](WebServiceProxy& p) mutable { return p.Authenticate(kKey, "NAME", "PASS", "1.2.1.0075", a); },
         "<snp:Authenticate xmlns:snp=\"urn:ActionWebService\"><api_access_key xsi:type=\"xsd:string\">"
         "ABCDEFGHIJ0123456789</api_access_key><username xsi:type=\"xsd:string\">NAME</username><password "
         "xsi:type=\"xsd:string\">PASS</password><version xsi:type=\"xsd:string\">1.2.1.0075</version>"
         "</snp:Authenticate>"},
        {"SaveGame", [=](WebServiceProxy& p) mutable { return p.SaveGame(kKey, 4711, exampleGame(), saved); },
         "<snp:SaveGame xmlns:snp=\"urn:ActionWebService\"><api_access_key xsi:type=\"xsd:string\">"
         "ABCDEFGHIJ0123456789</api_access_key><zivodadozi_id xsi:type=\"xsd:int\">4711</zivodadozi_id>" +
             kExampleGameElement + "</snp:SaveGame>"},
        {"FindBestGame",
         [=](WebServiceProxy& p) mutable { return p.FindBestGame(kKey, "sprint", "alltime", g); },
         "<snp:FindBestGame xmlns:snp=\"urn:ActionWebService\"><api_access_key xsi:type=\"xsd:string\">"
         "ABCDEFGHIJ0123456789</api_access_key><mode xsi:type=\"xsd:string\">sprint</mode><period "
         "xsi:type=\"xsd:string\">alltime</period></snp:FindBestGame>"},
        {"FindBestGameByZivodadoziId",
         [=](WebServiceProxy& p) mutable {
             return p.FindBestGameByZivodadoziId(kKey, -4711, "master", "today", g);
         },
         "<snp:FindBestGameByZivodadoziId xmlns:snp=\"urn:ActionWebService\"><api_access_key "
         "xsi:type=\"xsd:string\">ABCDEFGHIJ0123456789</api_access_key><zivodadozi_id "
         "xsi:type=\"xsd:int\">-4711"
         "</zivodadozi_id><mode xsi:type=\"xsd:string\">master</mode><period "
         "xsi:type=\"xsd:string\">today</period>"
         "</snp:FindBestGameByZivodadoziId>"},
    };
}

bool wellFormed(const std::string& text)
{
    // Without a recovery option libxml2 returns null for text that is not well formed, and
    // xmlFreeDoc accepts null. NONET keeps the parser off the network.
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlFreeDoc(doc);
    return doc != nullptr;
}

} // namespace

TEST(SoapRequest, EveryOperationSendsItsExactBodyAndHeaderLines)
{
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.operation);
        PloFakeTransport transport;
        WebServiceProxy  proxy(transport);
        proxy.setAddress(kAddress);
        EXPECT_EQ(c.call(proxy), WebServiceProxy::kTransport); // nothing answers the fake
        // Must hold before posts()[0] is used; it also shows that a failed transfer is not tried
        // again.
        ASSERT_EQ(transport.posts().size(), 1u);
        const PloFakeTransport::Post& post = transport.posts()[0];
        EXPECT_EQ(post.url, kAddress);
        EXPECT_EQ(post.body, kHead + c.element + kTail);
        EXPECT_TRUE(wellFormed(post.body));
        // For the first case the second line reads SOAPAction: "/backend/api/CheckVersion", quotes
        // included; its path is that of kAddress. Comparing whole vectors fixes the order and
        // number of the lines too.
        const std::vector<std::string> headers = {
            "Accept: text/*, application/*", std::string("SOAPAction: \"/backend/api/") + c.operation + "\"",
            "Content-Type:application/xml", // no blank after the colon, as the service knows it
        };
        EXPECT_EQ(post.headers, headers);
    }
}

TEST(SoapRequest, EightBitTextsGoOutAsUtf8AndMissingStringsAsNil)
{
    SoapWriter writer("Op");
    // The one Latin-1 byte f6 becomes the two bytes c3 b6. In the wide text below, the euro sign
    // takes three bytes, and the surrogate pair of U+1F600 must be joined into one sequence of
    // four.
    writer.writeString("user", soapTextFromLatin1("J\xf6rg & <Co>"));
    writer.writeString("none", SoapText{});
    writer.writeString("wide", std::u16string(u"\u20ac\U0001F600"));
    writer.writeInt("min", INT32_MIN);
    std::string body;
    ASSERT_TRUE(writer.finish(body));
    EXPECT_NE(body.find("<user xsi:type=\"xsd:string\">J\xc3\xb6rg &amp; &lt;Co&gt;</user>"
                        "<none xsi:nil=\"1\"/>"
                        "<wide xsi:type=\"xsd:string\">\xe2\x82\xac\xf0\x9f\x98\x80</wide>"
                        "<min xsi:type=\"xsd:int\">-2147483648</min></snp:Op>"),
              std::string::npos)
        << body;
    EXPECT_TRUE(wellFormed(body));
}

TEST(SoapRequest, ATextXmlCannotCarryFailsTheCallAndSendsNothing)
{
    // The first literal is split because \x01b would be read as the single character 1b. The rest
    // are other control characters, U+FFFE, and halves of surrogate pairs without their partner.
    const std::u16string bad[] = {u"a\x01"
                                  "b",
                                  u"tab\x0b",
                                  u"\x1f",
                                  u"\xfffe",
                                  u"lone \xd800 surrogate",
                                  u"\xdc00"};
    for (const std::u16string& text : bad) {
        SoapWriter writer("Op");
        writer.writeString("t", text);
        // Old contents must be gone after a failed finish, unlike the answer structures of the
        // proxy, which keep theirs when a call fails.
        std::string body = "untouched";
        EXPECT_FALSE(writer.finish(body));
        EXPECT_TRUE(body.empty());
    }
    // Tab, line feed and carriage return are XML characters.
    SoapWriter fine("Op");
    fine.writeString("t", std::u16string(u"\t\n\r"));
    std::string body;
    EXPECT_TRUE(fine.finish(body));

    PloFakeTransport transport;
    WebServiceProxy  proxy(transport);
    proxy.setAddress(kAddress);
    AuthStruct auth;
    // The control character 07 makes the request unwritable, and that is found before the
    // transport is called.
    EXPECT_EQ(proxy.Authenticate(kKey, "user\x07", "pw", "1.2.1.0075", auth), WebServiceProxy::kUnwritable);
    EXPECT_TRUE(transport.posts().empty());
}

TEST(SoapRequest, WithoutAnAddressOrAKeyEveryCallIsOffline)
{
    PloFakeTransport transport;
    WebServiceProxy  proxy(transport);
    VersionStruct    v;
    EXPECT_EQ(proxy.CheckVersion(kKey, "win", "1.2.1.0075", v), WebServiceProxy::kOffline);
    proxy.setAddress(kAddress);
    EXPECT_EQ(proxy.CheckVersion("", "win", "1.2.1.0075", v), WebServiceProxy::kOffline);
    EXPECT_TRUE(transport.posts().empty());
}

TEST(SoapRequest, NoKeyPasswordOrBodyIsEverLogged)
{
    PloDebugCapture  capture;
    PloFakeTransport transport;
    // Two answers serve three calls: the last call has a text that cannot be written, so it takes
    // none.
    transport.queue(500, "<fault/>");
    // The reply repeats the password, so a log line that quoted a bad reply would be caught as
    // well.
    transport.queue(200, "garbage PASSWORD-7");
    WebServiceProxy proxy(transport);
    proxy.setAddress(kAddress);
    AuthStruct auth;
    EXPECT_EQ(proxy.Authenticate(kKey, "someone", "PASSWORD-7", "1.2.1.0075", auth), WebServiceProxy::kFault);
    EXPECT_EQ(proxy.Authenticate(kKey, "someone", "PASSWORD-7", "1.2.1.0075", auth),
              WebServiceProxy::kBadAnswer);
    EXPECT_EQ(proxy.Authenticate(kKey, "someone\x01", "PASSWORD-7", "1.2.1.0075", auth),
              WebServiceProxy::kUnwritable);
    // Without a captured line the loop below would check nothing and pass.
    EXPECT_FALSE(capture.texts().empty());
    for (const std::string& text : capture.texts()) {
        EXPECT_EQ(text.find(kKey), std::string::npos) << text;
        EXPECT_EQ(text.find("PASSWORD-7"), std::string::npos) << text;
        EXPECT_EQ(text.find("soap:Envelope"), std::string::npos) << text;
    }
}

namespace {

// Runs the body with the time zone set, then puts the old one back.
void withTimeZone(const char* zone, const std::function<void()>& body)
{
    // The text is copied because setenv may invalidate what getenv returned. After that, old is
    // only compared with null, which tells a TZ that was not set from one that was set but empty.
    const char*       old   = getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", zone, 1);
    // TZ belongs to the whole process, and tzset makes the C library take up the change; it is
    // needed again once the old value is back.
    tzset();
    body();
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

GameRecord* newRecord()
{
    GameRecord* r = new GameRecord;
    // Zero bytes make the text fields empty strings, so whatever a test does not fill reads as
    // empty or 0.
    memset(r, 0, sizeof *r);
    return r;
}

} // namespace

TEST(SoapRequest, TheGameTimeIsLocalWallTimeWithTheLetterZ)
{
    // POSIX counts offsets west of UTC as positive: PLA-9 is nine hours ahead of UTC and PLB+5:30
    // five and a half behind.
    for (const char* zone : {"UTC0", "PLA-9", "PLB+5:30"}) {
        SCOPED_TRACE(zone);
        withTimeZone(zone, [] {
            struct tm local {};
            local.tm_year      = 110;
            local.tm_mon       = 0;
            local.tm_mday      = 2;
            local.tm_hour      = 14;
            local.tm_min       = 5;
            local.tm_sec       = 9;
            local.tm_isdst     = -1;
            // mktime uses the zone in force, so the stamp differs while the text stays the same:
            // 1262441109 under UTC0 and 32400 less under PLA-9. That is why the UTC0 stamp, read
            // under PLA-9 below, gives 23:05:09.
            const time_t stamp = mktime(&local);
            EXPECT_EQ(soapLocalTimeText(static_cast<uint32_t>(stamp)), u"2010-01-02T14:05:09Z");
        });
    }
    // The same instant reads differently under another offset: the text is never UTC.
    withTimeZone("PLA-9", [] { EXPECT_EQ(soapLocalTimeText(1262441109u), u"2010-01-02T23:05:09Z"); });
}

TEST(SoapRequest, TheUploadedGameComesFromTheRecordWithinItsFields)
{
    std::unique_ptr<GameRecord> r(newRecord());
    r->level    = -2;
    r->qpm      = 40;
    r->lpm      = 12;
    r->lines    = 25;
    r->duration = 123456;
    r->score    = -98765;
    strcpy(r->ruleSetName, "QPF_m.gvr");
    strcpy(reinterpret_cast<char*>(r->replay), "86)C&<>'");
    strcpy(r->modeName, "marathon");
    withTimeZone("UTC0", [&] {
        r->timeStamp       = 1262441109u;
        // Converted inside withTimeZone, as the time text depends on the zone in force.
        const GameStruct g = gameStructFromRecord(*r);
        EXPECT_EQ(g.level, -2);
        EXPECT_EQ(g.qpm, 40);
        EXPECT_EQ(g.lpm, 12);
        EXPECT_EQ(g.lines, 25);
        EXPECT_EQ(g.duration, 123456);
        EXPECT_EQ(g.score, -98765);
        // The conversion leaves the id at 0; SaveGame gets it as a separate argument, 4711 below.
        EXPECT_EQ(g.zivodadozi_id, 0);
        EXPECT_EQ(g.qpf, u"QPF_m.gvr");
        EXPECT_EQ(g.qvr, u"86)C&<>'");
        EXPECT_EQ(g.mode, u"marathon");
        EXPECT_EQ(g.time, u"2010-01-02T14:05:09Z");
        EXPECT_FALSE(g.username.has_value());

        PloFakeTransport transport;
        WebServiceProxy  proxy(transport);
        proxy.setAddress(kAddress);
        bool saved = false;
        proxy.SaveGame(kKey, 4711, g, saved);
        ASSERT_EQ(transport.posts().size(), 1u);
        EXPECT_NE(transport.posts()[0].body.find("<level xsi:type=\"xsd:int\">-2</level></game>"),
                  std::string::npos);
    });

    // Unterminated texts stop one byte short of their field's end, never past it.
    memset(r->ruleSetName, 'R', sizeof r->ruleSetName);
    memset(r->replay, 'q', sizeof r->replay);
    memset(r->modeName, 'M', sizeof r->modeName);
    // The three text fields now hold no zero byte, so the copying has to stop by the field size.
    // The time is not compared here, so the zone does not matter.
    const GameStruct g = gameStructFromRecord(*r);
    EXPECT_EQ(g.qpf->size(), GameRecord::kNameBytes - 1);
    EXPECT_EQ(g.qvr->size(), GameRecord::kReplayBytes - 1);
    EXPECT_EQ(g.mode->size(), GameRecord::kNameBytes - 1);
}
