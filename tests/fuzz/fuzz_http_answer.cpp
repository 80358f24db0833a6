// Fuzz target: the service's HTTP answers as the web-service proxy takes them: the transport's
// outcome, the status code and the body, for each of the five operations.
#include "online/WebServiceStructs.h"
#include "online/link/HttpTransport.h"
#include "online/link/WebServiceProxy.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Answers every request with the fuzzer's answer.
class ScriptedTransport : public HttpTransport {
public:
    HttpAnswer post(const std::string&, const std::vector<std::string>&, const std::string&) override
    {
        return answer;
    }
    HttpAnswer get(const std::string&, long) override { return answer; }
    HttpAnswer answer;
};

constexpr const char* kKey = "ABCDEFGHIJKLMNOPQRST";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // Byte 0: the operation and the transport's outcome; bytes 1-2: the status code.
    ScriptedTransport transport;
    transport.answer.outcome = static_cast<HttpOutcome>(data[0] % 6);
    transport.answer.status  = long(data[1]) | long(data[2]) << 8;
    transport.answer.body.assign(reinterpret_cast<const char*>(data + 3), size - 3);
    WebServiceProxy proxy(transport);
    proxy.setAddress("https://service.test/backend/api");
    int result = 0;
    switch ((data[0] >> 3) % 5) {
    case 0: {
        VersionStruct out;
        result = proxy.CheckVersion(kKey, "win", "1.0.0", out);
        break;
    }
    case 1: {
        AuthStruct out;
        result = proxy.Authenticate(kKey, "alice", "secret", "1.0.0", out);
        break;
    }
    case 2: {
        GameStruct game;
        bool       saved = false;
        result           = proxy.SaveGame(kKey, 42, game, saved);
        break;
    }
    case 3: {
        GameStruct out;
        result = proxy.FindBestGame(kKey, "marathon", "today", out);
        break;
    }
    default: {
        GameStruct out;
        result = proxy.FindBestGameByZivodadoziId(kKey, 42, "sprint", "alltime", out);
        break;
    }
    }
    // A transport that gave no whole answer is never taken for one.
    if (transport.answer.outcome != HttpOutcome::Answered && result == WebServiceProxy::kOk)
        std::abort();
    return 0;
}
