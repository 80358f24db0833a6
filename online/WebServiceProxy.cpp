// WebServiceProxy: the client side of the web service, one proxy per call.
#include "online/WebServiceProxy.h"

#include "engine/core/IxoDebug.h"
#include "online/SoapReader.h"
#include "online/SoapWriter.h"

#include <vector>

namespace {

// Carries out a service operation as one synchronous round trip. The operation writes its
// parameters into a SoapWriter, SendRequest() finishes and posts the body and parses the answer
// into a SoapReader, and the operation then reads its typed return value from that reader.
// SendRequest() stops at the first step that fails and returns that step's code; only kOk lets the
// operation go on to read, and a return value that cannot be read becomes kBadAnswer. A non-empty
// address must be set first, or calls end as kOffline.
constexpr long kFaultStatus = 500;

} // namespace

// Keeps a reference only, so the transport must outlive the proxy.
WebServiceProxy::WebServiceProxy(HttpTransport& transport) : mTransport(transport) {}

// The operation name must equal the one the writer was constructed with: here it forms the
// SOAPAction header and tells the parser which response element to look for. The writer is used up
// by the call.
int WebServiceProxy::SendRequest(const char* operation, SoapWriter& writer, const std::string& apiKey,
                                 SoapReader& reader)
{
    if (mAddress.empty() || apiKey.empty()) {
        IxoDebug_print("WebServiceProxy::%s: offline (no service address or key)\n", operation);
        return kOffline;
    }
    std::string body;
    if (!writer.finish(body)) {
        IxoDebug_print("WebServiceProxy::%s: a text cannot be written as XML, nothing sent\n", operation);
        return kUnwritable;
    }
    // For CheckVersion the action header reads SOAPAction: "/backend/api/CheckVersion", with the
    // quotes as part of the value.
    const std::vector<std::string> headers = {
        "Accept: text/*, application/*",
        std::string("SOAPAction: \"") + kSoapActionPath + operation + "\"",
        "Content-Type:application/xml",
    };
    const HttpAnswer answer = mTransport.post(mAddress, headers, body);
    if (answer.outcome != HttpOutcome::Answered)
        return kTransport;
    // Tested before parsing, so the body of a 500 answer is not examined. Other statuses are not
    // singled out: an HTML page sent with a 404 reaches the parser, finds no Envelope there and
    // ends as kBadAnswer.
    if (answer.status == kFaultStatus) {
        IxoDebug_print("WebServiceProxy::%s: fault answer\n", operation);
        return kFault;
    }
    // A Fault can also arrive under another status; the reader's flag tells it apart from an
    // answer that is merely unusable.
    if (!reader.parse(answer.body, operation))
        return reader.isFault() ? kFault : kBadAnswer;
    return kOk;
}

int WebServiceProxy::CheckVersion(const std::string& apiKey, const std::string& platform,
                                  const std::string& version, VersionStruct& out)
{
    SoapWriter writer("CheckVersion");
    // Latin-1 bytes are widened here and encoded as UTF-8 by the writer: 0xE9 becomes U+00E9 and
    // is sent as C3 A9. A control byte such as 0x01 makes the call end as kUnwritable.
    writer.writeString("api_access_key", soapTextFromLatin1(apiKey));
    writer.writeString("platform", soapTextFromLatin1(platform));
    writer.writeString("version", soapTextFromLatin1(version));
    SoapReader reader;
    const int  result = SendRequest("CheckVersion", writer, apiKey, reader);
    if (result != kOk)
        return result;
    return reader.readVersion(out) ? kOk : kBadAnswer;
}

int WebServiceProxy::Authenticate(const std::string& apiKey, const std::string& username,
                                  const std::string& password, const std::string& version, AuthStruct& out)
{
    SoapWriter writer("Authenticate");
    writer.writeString("api_access_key", soapTextFromLatin1(apiKey));
    writer.writeString("username", soapTextFromLatin1(username));
    writer.writeString("password", soapTextFromLatin1(password));
    writer.writeString("version", soapTextFromLatin1(version));
    SoapReader reader;
    const int  result = SendRequest("Authenticate", writer, apiKey, reader);
    if (result != kOk)
        return result;
    // kOk means the answer was read, not that the login was accepted: a refusal also comes back as
    // kOk, with its messages in out.
    return reader.readAuth(out) ? kOk : kBadAnswer;
}

int WebServiceProxy::SaveGame(const std::string& apiKey, int32_t zivodadoziId, const GameStruct& game,
                              bool& out)
{
    SoapWriter writer("SaveGame");
    writer.writeString("api_access_key", soapTextFromLatin1(apiKey));
    writer.writeInt("zivodadozi_id", zivodadoziId);
    // The game carries a zivodadozi_id of its own, sent as it stands; gameStructFromRecord()
    // leaves it 0, so the account is named by the separate parameter above.
    writer.writeGame("game", game);
    SoapReader reader;
    const int  result = SendRequest("SaveGame", writer, apiKey, reader);
    if (result != kOk)
        return result;
    // Two results to check: the return code covers the exchange, while out holds the service's own
    // yes or no.
    return reader.readBoolean(out) ? kOk : kBadAnswer;
}

int WebServiceProxy::FindBestGame(const std::string& apiKey, const std::string& mode,
                                  const std::string& period, GameStruct& out)
{
    SoapWriter writer("FindBestGame");
    writer.writeString("api_access_key", soapTextFromLatin1(apiKey));
    writer.writeString("mode", soapTextFromLatin1(mode));
    writer.writeString("period", soapTextFromLatin1(period));
    SoapReader reader;
    const int  result = SendRequest("FindBestGame", writer, apiKey, reader);
    if (result != kOk)
        return result;
    // An answer whose strings are missing still reads as kOk, so callers must look at qvr before
    // taking it as a game with a replay.
    return reader.readGame(out) ? kOk : kBadAnswer;
}

int WebServiceProxy::FindBestGameByZivodadoziId(const std::string& apiKey, int32_t zivodadoziId,
                                                const std::string& mode, const std::string& period,
                                                GameStruct& out)
{
    SoapWriter writer("FindBestGameByZivodadoziId");
    writer.writeString("api_access_key", soapTextFromLatin1(apiKey));
    // The id is the only parameter added to those of FindBestGame(), and it goes between the key
    // and the mode.
    writer.writeInt("zivodadozi_id", zivodadoziId);
    writer.writeString("mode", soapTextFromLatin1(mode));
    writer.writeString("period", soapTextFromLatin1(period));
    SoapReader reader;
    const int  result = SendRequest("FindBestGameByZivodadoziId", writer, apiKey, reader);
    if (result != kOk)
        return result;
    return reader.readGame(out) ? kOk : kBadAnswer;
}
