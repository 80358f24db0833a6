// HttpTransport: the HTTP client the web-service calls and the connectivity probe go through.
#pragma once

#include <string>
#include <vector>

// How a transfer ended. Only Answered carries a status and a body.
enum class HttpOutcome {
    Answered, // a complete answer arrived, whatever its status
    Refused,  // the address is not allowed (bad form, or plain http to a host not on loopback)
    Failed,   // connection, protocol or TLS failure, including an unverified certificate
    TimedOut, // connect time-out, stalled transfer or total cap
    Aborted,  // the caller's abort flag was raised
    TooLarge, // the answer passed the body cap
};

struct HttpAnswer {
    HttpOutcome outcome = HttpOutcome::Failed;
    long        status  = 0;
    std::string body;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // POST of the body with the extra header lines (written as given), no redirects followed.
    virtual HttpAnswer post(const std::string& url, const std::vector<std::string>& headers,
                            const std::string& body) = 0;

    // Plain GET of a page, following redirects, ending within the time-out. The page is read to
    // its end, whatever its size, and dropped: the answer carries no body.
    virtual HttpAnswer get(const std::string& url, long timeoutMs) = 0;
};
