// CurlHttpTransport: the HTTP client on libcurl, with verified TLS and bounded transfers.
#pragma once

#include "online/link/HttpTransport.h"

#include <atomic>
#include <cstddef>
#include <string>

struct CurlHttpOptions {
    static constexpr long   kConnectTimeoutMs = 30000;
    static constexpr long   kLowSpeedSeconds  = 30;     // less than one byte a second for this long aborts
    static constexpr long   kTotalTimeoutMs   = 120000; // no transfer outlives two minutes
    static constexpr size_t kMaxBodyBytes     = 4u << 20;

    std::string              caBundle; // extra trusted certificates (tests); empty: the system's
    long                     connectTimeoutMs = kConnectTimeoutMs;
    long                     lowSpeedSeconds  = kLowSpeedSeconds;
    long                     totalTimeoutMs   = kTotalTimeoutMs;
    size_t                   maxBodyBytes     = kMaxBodyBytes;
    const std::atomic<bool>* abort            = nullptr; // checked throughout every transfer
};

// Certificates and host names are always verified. A POST goes over https, or over plain http
// only to a loopback host (127.0.0.0/8, ::1, localhost), so a password never leaves the machine
// in the clear. Loopback hosts are never reached through a proxy.
class CurlHttpTransport : public HttpTransport {
public:
    static constexpr const char* kUserAgent = "VCSoapClient";

    explicit CurlHttpTransport(CurlHttpOptions options = {});

    HttpAnswer post(const std::string& url, const std::vector<std::string>& headers,
                    const std::string& body) override;
    HttpAnswer get(const std::string& url, long timeoutMs) override;

    // True when the address is http(s) and, for http, names a loopback host.
    static bool isAllowedServiceAddress(const std::string& url);
    static bool isLoopbackHost(const std::string& host);

private:
    CurlHttpOptions mOptions;
};
