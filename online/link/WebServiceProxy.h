// WebServiceProxy: the client side of the web service, one proxy per call.
#pragma once

#include "online/WebServiceStructs.h"
#include "online/link/HttpTransport.h"

#include <cstdint>
#include <functional>
#include <string>

class SoapReader;
class SoapWriter;

// Each operation writes its request, POSTs it through the transport and reads the answer into
// the out value. Result codes: kOk, or negative on failure, when the out value is untouched.
// Texts handed in are 8-bit (Latin-1). Nothing of a request (key, password, body) is logged.
class WebServiceProxy {
public:
    static constexpr int kOk         = 0;
    static constexpr int kOffline    = -1; // no address or no key
    static constexpr int kUnwritable = -2; // a text XML 1.0 cannot carry; nothing was sent
    static constexpr int kTransport  = -3; // no complete answer (connection, TLS, time-out, abort, size)
    static constexpr int kFault      = -4; // status 500 or a SOAP Fault
    static constexpr int kBadAnswer  = -5; // the answer is not the operation's SOAP answer

    static constexpr const char* kSoapActionPath = "/backend/api/";

    explicit WebServiceProxy(HttpTransport& transport);

    void               setAddress(const std::string& serviceUrl) { mAddress = serviceUrl; }
    const std::string& address() const { return mAddress; }

    int CheckVersion(const std::string& apiKey, const std::string& platform, const std::string& version,
                     VersionStruct& out);
    int Authenticate(const std::string& apiKey, const std::string& username, const std::string& password,
                     const std::string& version, AuthStruct& out);
    int SaveGame(const std::string& apiKey, int32_t zivodadoziId, const GameStruct& game, bool& out);
    int FindBestGame(const std::string& apiKey, const std::string& mode, const std::string& period,
                     GameStruct& out);
    int FindBestGameByZivodadoziId(const std::string& apiKey, int32_t zivodadoziId, const std::string& mode,
                                   const std::string& period, GameStruct& out);

private:
    using Parameters = std::function<void(SoapWriter&)>;
    using Answer     = std::function<bool(SoapReader&)>;
    // The one body of every operation: the request with the access key and the operation's own
    // parameters, sent, and the answer read into the out value (kBadAnswer when it cannot be).
    int Call(const char* operation, const std::string& apiKey, const Parameters& writeParameters,
             const Answer& readAnswer);
    // Sends the finished request and parses the answer into the reader.
    int SendRequest(const char* operation, SoapWriter& writer, const std::string& apiKey, SoapReader& reader);

    HttpTransport& mTransport;
    std::string    mAddress;
};
