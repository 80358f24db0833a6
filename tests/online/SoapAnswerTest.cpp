// The answers of the web service, in the styles of several SOAP toolkits, and hostile ones.
#include "online/link/SoapReader.h"
#include "online/link/WebServiceProxy.h"
#include "tests/online/PloFakeTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// Feeds canned reply texts through the real WebServiceProxy and checks what comes out. A reply
// goes into the queue of a PloFakeTransport, the proxy makes one call, and the test compares the
// result code and the structure the call filled. The helpers build a new proxy and transport for
// each reply, so no state passes from one case to the next. Two rules run through the tests: a
// call that succeeds replaces old contents of the output, and one that fails leaves them alone.
const std::string kKey = "ABCDEFGHIJ0123456789";

// The envelope most servers of the service send, around the Body's content.
std::string envelope(const std::string& content)
{
    // The cases rely on the prefixes declared here: n1, xsi, xsd and enc. The first line, with its
    // line feed, is exactly 39 characters long; hostile cases cut it off with substr(39) to put
    // their own prolog in front, so a change to it must be carried over there.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:n1=\"urn:ActionWebService\">"
           "<env:Body>" +
           content + "</env:Body></env:Envelope>";
}

// The envelope of a generated C++ toolkit: SOAP-ENV and ns prefixes, an encoding style.
std::string toolkitEnvelope(const std::string& content)
{
    // Binds the same namespaces to other prefixes: SOAP-ENV for env, SOAP-ENC for enc, ns for n1.
    // A reader that compared prefixes instead of the namespaces behind them would read one of the
    // two envelopes and fail on the other.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:ns=\"urn:ActionWebService\"><SOAP-ENV:Body "
           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
           content + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// A proxy wired to its own fake transport with one answer waiting. The transport is declared first
// because members are built in that order and the proxy is built from it. The address must be set
// before a call, since a proxy without one returns kOffline and leaves the answer unread. A second
// call on the same fixture would find the queue empty.
struct Fixture {
    PloFakeTransport transport;
    WebServiceProxy  proxy{transport};
    Fixture(long status, const std::string& body)
    {
        proxy.setAddress("https://service.example/backend/api");
        transport.queue(status, body);
    }
};

int checkVersion(const std::string& body, VersionStruct& out, long status = 200)
{
    Fixture f(status, body);
    return f.proxy.CheckVersion(kKey, "win", "1.2.1.0075", out);
}

int authenticate(const std::string& body, AuthStruct& out, long status = 200)
{
    Fixture f(status, body);
    return f.proxy.Authenticate(kKey, "NAME", "PASS", "1.2.1.0075", out);
}

int findBest(const std::string& body, GameStruct& out, long status = 200)
{
    Fixture f(status, body);
    return f.proxy.FindBestGame(kKey, "sprint", "alltime", out);
}

using Texts = std::vector<SoapText>;

} // namespace

TEST(SoapAnswer, VersionAnswersInEveryStyleReadIntoTheStructure)
{
    // The expected values of one reply. An empty SoapText or SoapTextArray means the field must
    // have no value, which is what a nil element and a missing one both give.
    struct Case {
        const char*   name;
        std::string   body;
        SoapText      url, version, platform;
        SoapTextArray messages;
    };
    // Strings keep their blanks, so a version of 2 between two spaces reads as three characters. A
    // nil item keeps its place: three array items give three entries, the middle one empty. In the
    // Latin-1 reply the bytes e2 82 are two characters, U+00E2 and U+0082, not the start of a
    // UTF-8 sequence. U+1F600 takes two units, d83d and de00. A reference is looked up among the
    // Body's other children: href #v1 leads to id v1, whose messages lead on to a1.
    const Case cases[] = {
        {"typed, with a message",
         envelope(
             "<n1:CheckVersionResponse "
             "env:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><return "
             "xsi:type=\"n1:VersionStruct\"><url xsi:type=\"xsd:string\">https://HOST/download</url><version "
             "xsi:type=\"xsd:string\">1.2.2.0080</version><platform xsi:type=\"xsd:string\">win</platform>"
             "<messages xsi:type=\"enc:Array\" enc:arrayType=\"xsd:string[1]\"><item xsi:type=\"xsd:string\">"
             "SuggestUpgrade</item></messages></return></n1:CheckVersionResponse>"),
         u"https://HOST/download", u"1.2.2.0080", u"win", Texts{u"SuggestUpgrade"}},
        {"up to date: nil url, no messages",
         envelope("<n1:CheckVersionResponse><return><url xsi:nil=\"true\"/><version>1.2.1.0075</version>"
                  "<platform>win</platform></return></n1:CheckVersionResponse>"),
         {},
         u"1.2.1.0075",
         u"win",
         {}},
        {"an empty array counts as none",
         envelope("<n1:CheckVersionResponse><return><url xsi:nil=\"1\"/><messages xsi:type=\"enc:Array\" "
                  "enc:arrayType=\"xsd:string[0]\"/></return></n1:CheckVersionResponse>"),
         {},
         {},
         {},
         {}},
        {"a nil array counts as none",
         envelope("<n1:CheckVersionResponse><return><messages "
                  "xsi:nil=\"true\"/></return></n1:CheckVersionResponse>"),
         {},
         {},
         {},
         {}},
        {"toolkit prefixes, items of any name, nil item, fields out of order, unknown field",
         toolkitEnvelope(
             "<ns:CheckVersionResponse><return xsi:type=\"ns:VersionStruct\"><extra>x</extra>"
             "<messages xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[3]\"><item>ForceUpgrade"
             "</item><string xsi:nil=\"true\"/><m>third</m></messages><platform>win</platform>"
             "<url>https://h/d?a=1&amp;b=2</url></return></ns:CheckVersionResponse>"),
         u"https://h/d?a=1&b=2",
         {},
         u"win",
         Texts{u"ForceUpgrade", SoapText{}, u"third"}},
        {"default namespaces and another accessor name",
         "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Header/><Body><CheckVersionResponse "
         "xmlns=\"urn:ActionWebService\"><CheckVersionResult><url><![CDATA[https://x/<y>]]></url><version> 2 "
         "</version></CheckVersionResult></CheckVersionResponse></Body></Envelope>",
         u"https://x/<y>",
         u" 2 ",
         {},
         {}},
        {"Latin-1 document",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><s:Envelope "
         "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<s:Body><r:CheckVersionResponse xmlns:r=\"urn:ActionWebService\"><return><messages><i>Mis\xe0 "
         "jour</i>"
         "<i>\xe2\x82</i></messages></return></r:CheckVersionResponse></s:Body></s:Envelope>",
         {},
         {},
         {},
         Texts{u"Mis\u00e0 jour", u"\u00e2\u0082"}},
        {"multi-reference return",
         envelope("<n1:CheckVersionResponse><return href=\"#v1\"/></n1:CheckVersionResponse>"
                  "<n1:VersionStruct id=\"v1\"><url>u</url><messages href=\"#a1\"/></n1:VersionStruct>"
                  "<enc:Array id=\"a1\"><item>SuggestUpgrade</item></enc:Array>"),
         u"u",
         {},
         {},
         Texts{u"SuggestUpgrade"}},
        {"a character beyond the basic plane becomes a surrogate pair",
         envelope("<n1:CheckVersionResponse><return><version>\xf0\x9f\x98\x80</version></return>"
                  "</n1:CheckVersionResponse>"),
         {},
         u"\U0001F600",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VersionStruct v;
        // A leftover from an earlier use. Several replies carry no platform, and for them the
        // field must end up empty, so a successful call has to clear what the reply does not
        // mention.
        v.platform = u"stale";
        ASSERT_EQ(checkVersion(c.body, v), WebServiceProxy::kOk);
        EXPECT_EQ(v.url, c.url);
        EXPECT_EQ(v.version, c.version);
        EXPECT_EQ(v.platform, c.platform);
        EXPECT_EQ(v.messages, c.messages);
    }
}

TEST(SoapAnswer, LoginAnswersReadTheAccountAndTheMessages)
{
    AuthStruct accepted;
    ASSERT_EQ(
        authenticate(
            envelope("<n1:AuthenticateResponse><return><account><zivodadozi_id xsi:type=\"xsd:int\">"
                     "4711</zivodadozi_id><last_name>Doe</last_name><updated_at xsi:type=\"xsd:dateTime\">"
                     "2009-01-01T00:00:00Z</updated_at><time_zone>Berlin</time_zone><email>a@b.c</email>"
                     "<username>NAME</username><first_name>Jo</first_name><created_at>"
                     "2008-05-06T07:08:09Z</created_at></account></return></n1:AuthenticateResponse>"),
            accepted),
        WebServiceProxy::kOk);
    ASSERT_TRUE(accepted.account.has_value());
    EXPECT_EQ(accepted.account->zivodadozi_id, 4711);
    EXPECT_EQ(accepted.account->last_name, u"Doe");
    // Dates stay the text that was sent; nothing parses or shifts them.
    EXPECT_EQ(accepted.account->updated_at, u"2009-01-01T00:00:00Z");
    EXPECT_EQ(accepted.account->time_zone, u"Berlin");
    EXPECT_EQ(accepted.account->email, u"a@b.c");
    EXPECT_EQ(accepted.account->username, u"NAME");
    EXPECT_EQ(accepted.account->first_name, u"Jo");
    EXPECT_EQ(accepted.account->created_at, u"2008-05-06T07:08:09Z");
    // A reply without a messages element gives no array at all, not an empty one.
    EXPECT_FALSE(accepted.messages.has_value());

    AuthStruct refused;
    // The refusal arrives in a normal reply and the call returns kOk: account is nil and the
    // reason is in messages. Code that decides whether a login worked has to test account, not
    // just the result code.
    ASSERT_EQ(
        authenticate(toolkitEnvelope("<ns:AuthenticateResponse><return><account xsi:nil=\"true\"/><messages>"
                                     "<item>InvalidCredentials</item></messages></return>"
                                     "</ns:AuthenticateResponse>"),
                     refused),
        WebServiceProxy::kOk);
    EXPECT_FALSE(refused.account.has_value());
    EXPECT_EQ(refused.messages, SoapTextArray(Texts{u"InvalidCredentials"}));

    // A toolkit that sends every structure as a separate multi-reference element.
    AuthStruct multiRef;
    // Two references have to be followed: AuthenticateReturn points to id0, and the account inside
    // that points to id1, where the number -12 stands. Both targets are named multiRef, so only
    // their ids tell them apart.
    ASSERT_EQ(
        authenticate(
            "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
            "<ns1:AuthenticateResponse xmlns:ns1=\"urn:ActionWebService\"><AuthenticateReturn "
            "href=\"#id0\"/></ns1:AuthenticateResponse><multiRef id=\"id0\"><account href=\"#id1\"/>"
            "</multiRef><multiRef id=\"id1\"><zivodadozi_id>-12</zivodadozi_id></multiRef>"
            "</soapenv:Body></soapenv:Envelope>",
            multiRef),
        WebServiceProxy::kOk);
    ASSERT_TRUE(multiRef.account.has_value());
    EXPECT_EQ(multiRef.account->zivodadozi_id, -12);
    EXPECT_FALSE(multiRef.account->username.has_value());
}

TEST(SoapAnswer, BestGameAnswersReadEveryField)
{
    GameStruct g;
    ASSERT_EQ(
        findBest(
            envelope("<n1:FindBestGameResponse><return xsi:type=\"n1:GameStruct\"><lpm>12</lpm>"
                     "<zivodadozi_id>99</zivodadozi_id><lines>40</lines><qpf>QPF_s.gvr</qpf><qvr>86)C&amp;"
                     "&lt;&gt;'&quot;</qvr><score>-5</score><duration>61234</duration><mode>sprint</mode>"
                     "<time>2009-03-15T12:34:56Z</time><username>SOMEONE</username><qpm>77</qpm>"
                     "<level>2147483647</level></return></n1:FindBestGameResponse>"),
            g),
        WebServiceProxy::kOk);
    EXPECT_EQ(g.lpm, 12);
    EXPECT_EQ(g.zivodadozi_id, 99);
    EXPECT_EQ(g.lines, 40);
    EXPECT_EQ(g.qpf, u"QPF_s.gvr");
    // The entities of the reply come out as the characters they stand for, which makes nine
    // characters from the 8 to the double quote.
    EXPECT_EQ(g.qvr, u"86)C&<>'\"");
    EXPECT_EQ(g.score, -5);
    EXPECT_EQ(g.duration, 61234);
    EXPECT_EQ(g.mode, u"sprint");
    EXPECT_EQ(g.time, u"2009-03-15T12:34:56Z");
    EXPECT_EQ(g.username, u"SOMEONE");
    EXPECT_EQ(g.qpm, 77);
    EXPECT_EQ(g.level, 2147483647);

    // No game: qvr nil, missing ints read 0.
    GameStruct none;
    // Not 0 on purpose: the reply says nil for score, and only a call that really writes the field
    // turns this 1 into the 0 expected below.
    none.score = 1;
    ASSERT_EQ(
        findBest(envelope("<n1:FindBestGameResponse><return><qvr xsi:nil=\"true\"/><score xsi:nil=\"true\"/>"
                          "</return></n1:FindBestGameResponse>"),
                 none),
        WebServiceProxy::kOk);
    EXPECT_FALSE(none.qvr.has_value());
    EXPECT_EQ(none.score, 0);
    EXPECT_EQ(none.level, 0);

    // The personal best comes as the other operation's response.
    Fixture    f(200,
                 toolkitEnvelope("<ns:FindBestGameByZivodadoziIdResponse><return><level> +3 </level></return>"
                                    "</ns:FindBestGameByZivodadoziIdResponse>"));
    GameStruct mine;
    // The proxy expects the response element of the operation it called, so this reply is named
    // after FindBestGameByZivodadoziId. The level text is +3 between blanks; the sign and the
    // blanks are accepted and the value is 3.
    ASSERT_EQ(f.proxy.FindBestGameByZivodadoziId(kKey, 4711, "marathon", "week", mine), WebServiceProxy::kOk);
    EXPECT_EQ(mine.level, 3);
}

TEST(SoapAnswer, SaveGameAnswersAreBooleans)
{
    // Blanks around the word are ignored, so false between two spaces is still false. A word such
    // as yes fails the call instead of counting as true or false. The value in a failing row is
    // not compared.
    const struct {
        const char* text;
        int         result;
        bool        value;
    } cases[] = {{"true", WebServiceProxy::kOk, true},        {"1", WebServiceProxy::kOk, true},
                 {" false ", WebServiceProxy::kOk, false},    {"0", WebServiceProxy::kOk, false},
                 {"yes", WebServiceProxy::kBadAnswer, false}, {"", WebServiceProxy::kBadAnswer, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f(200, envelope(std::string("<n1:SaveGameResponse><return xsi:type=\"xsd:boolean\">") +
                                c.text + "</return></n1:SaveGameResponse>"));
        // Starts as the opposite of the expected value: false before a reply of true, true before
        // a reply of 0. A call that returned kOk without writing it would be caught.
        bool    saved = !c.value;
        EXPECT_EQ(f.proxy.SaveGame(kKey, 1, GameStruct{}, saved), c.result);
        if (c.result == WebServiceProxy::kOk) {
            EXPECT_EQ(saved, c.value);
        }
    }
}

TEST(SoapAnswer, IntegersMustBeDecimalWithin32Bits)
{
    // The limits are tested from both sides: 2147483647 passes and 2147483648, one more, fails,
    // and likewise at the negative end. The row of nines does not fit in 64 bits either, so
    // parsing into a wider type first is not enough to get it right. Blanks around the digits and
    // leading zeros are accepted, which makes the third row 7. An element with only a blank in it
    // is an error, while a missing or nil one reads as 0.
    const struct {
        const char* text;
        bool        ok;
        int32_t     value;
    } cases[] = {{"2147483647", true, INT32_MAX},
                 {"-2147483648", true, INT32_MIN},
                 {"\n 007\t", true, 7},
                 {"2147483648", false, 0},
                 {"-2147483649", false, 0},
                 {"99999999999999999999", false, 0},
                 {"0x10", false, 0},
                 {"1.5", false, 0},
                 {"1e3", false, 0},
                 {"12abc", false, 0},
                 {"", false, 0},
                 {" ", false, 0},
                 {"-", false, 0},
                 {"--1", false, 0},
                 {"<b>1</b>", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GameStruct g;
        // The reply has no qvr, so a successful call would clear this marker. It survives only if
        // the call fails without writing to g.
        g.qvr            = u"untouched";
        const int result = findBest(envelope(std::string("<n1:FindBestGameResponse><return><score>") +
                                             c.text + "</score></return></n1:FindBestGameResponse>"),
                                    g);
        EXPECT_EQ(result, c.ok ? WebServiceProxy::kOk : WebServiceProxy::kBadAnswer);
        if (c.ok) {
            EXPECT_EQ(g.score, c.value);
        } else {
            EXPECT_EQ(g.qvr, u"untouched"); // a failed call leaves the answer as it was
        }
    }
}

TEST(SoapAnswer, FaultsBrokenAndHostileAnswersFailWithoutTouchingTheAnswer)
{
    // Sent with status 200 as well as 500: the Fault element is recognised by itself and does not
    // need the status.
    const std::string fault =
        "<env:Fault><faultcode>env:Server</faultcode><faultstring>boom</faultstring></env:Fault>";
    // Each entity from lol2 on holds the one before it ten times, so lol9 stands for 100 million
    // copies of lol, or 300 million characters, in a very short document. The answer has to be
    // refused before that text is built, and the time limit in the loop below guards this.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
        "\"&lol;&lol;&lol;&lol;&lol;&lol;"
        "&lol;&lol;&lol;&lol;\"><!ENTITY lol3 "
        "\"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
        "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\"><!ENTITY lol5 "
        "\"&lol4;&lol4;"
        "&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\"><!ENTITY lol6 "
        "\"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;"
        "&lol5;&lol5;&lol5;\"><!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
        "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\"><!ENTITY lol9 "
        "\"&lol8;&lol8;"
        "&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>" +
        envelope("<n1:CheckVersionResponse><return><url>&lol9;</url></return></n1:CheckVersionResponse>")
            .substr(39);
    // Elements opened one inside the other, 5000 deep. A reader that went down by recursion
    // without a limit would use a stack frame for each.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<d>";
    // 5 << 20 is 5,242,880, so the url text alone is 5 MiB. The fake transport hands it over as an
    // ordinary answer, which leaves the refusal to the code behind the transport.
    const std::string huge = envelope("<n1:CheckVersionResponse><return><url>" + std::string(5 << 20, 'x') +
                                      "</url></return></n1:CheckVersionResponse>");
    // A reply that reads without error until a case alters it. With status 500 even this text
    // gives kFault, and cutting off 20 characters ends it inside the closing Body tag.
    const std::string good =
        envelope("<n1:CheckVersionResponse><return><url>u</url></return></n1:CheckVersionResponse>");

    // Status 500 or a Fault element gives kFault; the other failures here, 404 and 302 among them,
    // give kBadAnswer. A DOCTYPE is refused even when it declares no entity. Well-formed replies
    // fail too when their shape is wrong: another operation's response element, an envelope in a
    // different namespace, text in place of a structure, or a reference without a target.
    const struct {
        const char* name;
        long        status;
        std::string body;
        int         result;
    } cases[] = {
        {"fault with status 500", 500, envelope(fault), WebServiceProxy::kFault},
        {"status 500 whatever the body", 500, good, WebServiceProxy::kFault},
        {"fault with status 200", 200, envelope(fault), WebServiceProxy::kFault},
        {"HTML error page", 404, "<html><body><h1>Not Found</h1></body></html>", WebServiceProxy::kBadAnswer},
        {"redirect without a body", 302, "", WebServiceProxy::kBadAnswer},
        {"truncated", 200, good.substr(0, good.size() - 20), WebServiceProxy::kBadAnswer},
        {"garbage", 200, "\x01\x02 not xml at all", WebServiceProxy::kBadAnswer},
        {"entity expansion bomb", 200, laughs, WebServiceProxy::kBadAnswer},
        {"external entity", 200,
         "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
             envelope("<n1:CheckVersionResponse><return><url>&x;</url></return></n1:CheckVersionResponse>")
                 .substr(39),
         WebServiceProxy::kBadAnswer},
        {"a plain document type", 200, "<!DOCTYPE env:Envelope>" + good.substr(39),
         WebServiceProxy::kBadAnswer},
        {"undeclared entity", 200,
         envelope("<n1:CheckVersionResponse><return><url>&nbsp;</url></return></n1:CheckVersionResponse>"),
         WebServiceProxy::kBadAnswer},
        {"nesting too deep", 200, envelope("<n1:CheckVersionResponse><return><url>" + deep),
         WebServiceProxy::kBadAnswer},
        {"larger than the cap", 200, huge, WebServiceProxy::kBadAnswer},
        {"another operation's response", 200,
         envelope("<n1:AuthenticateResponse><return/></n1:AuthenticateResponse>"),
         WebServiceProxy::kBadAnswer},
        {"envelope of another namespace", 200,
         "<soap:Envelope "
         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><CheckVersionResponse>"
         "<return/></CheckVersionResponse></soap:Body></soap:Envelope>",
         WebServiceProxy::kBadAnswer},
        {"no body", 200, "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"/>",
         WebServiceProxy::kBadAnswer},
        {"no return value", 200, envelope("<n1:CheckVersionResponse/>"), WebServiceProxy::kBadAnswer},
        {"text where a structure belongs", 200,
         envelope("<n1:CheckVersionResponse><return>just text</return></n1:CheckVersionResponse>"),
         WebServiceProxy::kBadAnswer},
        {"a structure where a string belongs", 200,
         envelope("<n1:CheckVersionResponse><return><url><a>b</a></url></return></n1:CheckVersionResponse>"),
         WebServiceProxy::kBadAnswer},
        {"a dangling reference", 200,
         envelope("<n1:CheckVersionResponse><return href=\"#nowhere\"/></n1:CheckVersionResponse>"),
         WebServiceProxy::kBadAnswer},
        {"empty", 200, "", WebServiceProxy::kBadAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VersionStruct v;
        // The good reply sent with status 500 carries the url u; it must not get into v even
        // though the text could be read.
        v.url            = u"untouched";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(checkVersion(c.body, v, c.status), c.result);
        EXPECT_EQ(v.url, u"untouched");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

// However the transfer ends, the caller gets the same kTransport; the result code does not tell a
// timeout from a refusal.
TEST(SoapAnswer, TransportFailuresFailTheCall)
{
    for (HttpOutcome outcome : {HttpOutcome::Failed, HttpOutcome::TimedOut, HttpOutcome::Aborted,
                                HttpOutcome::TooLarge, HttpOutcome::Refused}) {
        PloFakeTransport transport;
        transport.queueOutcome(outcome);
        WebServiceProxy proxy(transport);
        proxy.setAddress("https://service.example/backend/api");
        GameStruct g;
        EXPECT_EQ(proxy.FindBestGame(kKey, "master", "month", g), WebServiceProxy::kTransport);
    }
}
