// WebServiceProxy: the client side of the web service, one proxy per call.
#include "online/link/WebServiceProxy.h"

#include "engine/core/IxoDebug.h"
#include "online/link/SoapReader.h"
#include "online/link/SoapWriter.h"

#include <vector>

namespace {

// The HTTP status that SOAP 1.1 prescribes for a fault. An answer with it becomes kFault without
// its body being parsed.
constexpr long kFaultStatus = 500;

} // namespace

// Only a reference is kept, so the transport must outlive the proxy. The address starts empty, and
// every operation returns kOffline until setAddress() gives one.
WebServiceProxy::WebServiceProxy(HttpTransport& transport) : mTransport(transport) {}

// The checks run in the order of the call's progress, and each way of failing has its own code.
// kOffline and kUnwritable are returned before anything is posted.
int WebServiceProxy::SendRequest(const char* operation, SoapWriter& writer, const std::string& apiKey,
                                 SoapReader& reader)
{
    if (mAddress.empty() || apiKey.empty()) {
        IxoDebug_print("WebServiceProxy::%s: offline (no service address or key)\n", operation);
        return kOffline;
    }
    std::string body;
    // Closes the open elements and hands the body over, so all parameters must have been written
    // before this point and the writer cannot be used for a second request.
    if (!writer.finish(body)) {
        IxoDebug_print("WebServiceProxy::%s: a text cannot be written as XML, nothing sent\n", operation);
        return kUnwritable;
    }
    const std::vector<std::string> headers = {
        "Accept: text/*, application/*",
        std::string("SOAPAction: \"") + kSoapActionPath + operation + "\"",
        "Content-Type:application/xml",
    };
    const HttpAnswer answer = mTransport.post(mAddress, headers, body);
    if (answer.outcome != HttpOutcome::Answered)
        return kTransport;
    // Any other status goes on to the parser. A 404 whose body is not the operation's SOAP answer
    // therefore ends as a parse failure, not as kTransport.
    if (answer.status == kFaultStatus) {
        IxoDebug_print("WebServiceProxy::%s: fault answer\n", operation);
        return kFault;
    }
    if (!reader.parse(answer.body, operation))
        return reader.isFault() ? kFault : kBadAnswer;
    return kOk;
}

// Both callbacks run before this returns, which is why the operations' lambdas can capture their
// arguments and the out value by reference.
int WebServiceProxy::Call(const char* operation, const std::string& apiKey, const Parameters& writeParameters,
                          const Answer& readAnswer)
{
    SoapWriter writer(operation);
    // The key is the first parameter of every operation, ahead of its own. An empty key is written
    // too, but SendRequest() then refuses before posting.
    writer.writeString("api_access_key", soapTextFromLatin1(apiKey));
    writeParameters(writer);
    SoapReader reader;
    const int  result = SendRequest(operation, writer, apiKey, reader);
    // Returning here keeps readAnswer from running, so the out value stays untouched.
    if (result != kOk)
        return result;
    return readAnswer(reader) ? kOk : kBadAnswer;
}

int WebServiceProxy::CheckVersion(const std::string& apiKey, const std::string& platform,
                                  const std::string& version, VersionStruct& out)
{
    return Call(
        "CheckVersion", apiKey,
        [&](SoapWriter& writer) {
            writer.writeString("platform", soapTextFromLatin1(platform));
            writer.writeString("version", soapTextFromLatin1(version));
        },
        [&](SoapReader& reader) { return reader.readVersion(out); });
}

int WebServiceProxy::Authenticate(const std::string& apiKey, const std::string& username,
                                  const std::string& password, const std::string& version, AuthStruct& out)
{
    return Call(
        "Authenticate", apiKey,
        [&](SoapWriter& writer) {
            writer.writeString("username", soapTextFromLatin1(username));
            writer.writeString("password", soapTextFromLatin1(password));
            writer.writeString("version", soapTextFromLatin1(version));
        },
        [&](SoapReader& reader) { return reader.readAuth(out); });
}

// kOk says only that the answer could be read; the service's own yes or no is in out, so a caller
// has to look at both.
int WebServiceProxy::SaveGame(const std::string& apiKey, int32_t zivodadoziId, const GameStruct& game,
                              bool& out)
{
    return Call(
        "SaveGame", apiKey,
        [&](SoapWriter& writer) {
            writer.writeInt("zivodadozi_id", zivodadoziId);
            writer.writeGame("game", game);
        },
        [&](SoapReader& reader) { return reader.readBoolean(out); });
}

int WebServiceProxy::FindBestGame(const std::string& apiKey, const std::string& mode,
                                  const std::string& period, GameStruct& out)
{
    return Call(
        "FindBestGame", apiKey,
        [&](SoapWriter& writer) {
            writer.writeString("mode", soapTextFromLatin1(mode));
            writer.writeString("period", soapTextFromLatin1(period));
        },
        [&](SoapReader& reader) { return reader.readGame(out); });
}

// Differs from FindBestGame() in the id, which is written ahead of mode and period.
int WebServiceProxy::FindBestGameByZivodadoziId(const std::string& apiKey, int32_t zivodadoziId,
                                                const std::string& mode, const std::string& period,
                                                GameStruct& out)
{
    return Call(
        "FindBestGameByZivodadoziId", apiKey,
        [&](SoapWriter& writer) {
            writer.writeInt("zivodadozi_id", zivodadoziId);
            writer.writeString("mode", soapTextFromLatin1(mode));
            writer.writeString("period", soapTextFromLatin1(period));
        },
        [&](SoapReader& reader) { return reader.readGame(out); });
}
