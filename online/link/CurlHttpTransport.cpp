// CurlHttpTransport: the HTTP client on libcurl, with verified TLS and bounded transfers.
#include "online/link/CurlHttpTransport.h"

#include "engine/core/IxoDebug.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <mutex>

namespace {

// Runs blocking HTTP transfers on libcurl, one fresh handle for each. post() and get() first check
// the address, then call runTransfer(), which applies the shared options, lets the caller's own
// options override them, and performs the transfer. During it, onBody() collects or drops the data
// and onProgress() watches the abort flag; both work on the one Transfer. outcomeOf() then reads
// curl's code together with that Transfer to name the result. The hosts listed here are reached
// directly even when a proxy is configured.
constexpr const char* kNoProxyHosts = "localhost,127.0.0.0/8,::1";
constexpr long        kMaxRedirects = 10;

// Global set-up has to precede the first handle. The once flag lets any number of transports be
// constructed while curl_global_init runs a single time.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared between one transfer and its callbacks. It lives on the stack of runTransfer(),
// which outlasts the handle's use of the pointer.
struct Transfer {
    std::string              body;
    size_t                   maxBytes = 0;
    bool                     tooLarge = false;
    bool                     discard  = false; // read to the end and dropped, whatever its size
    const std::atomic<bool>* abort    = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    Transfer&    t     = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (t.discard)
        return bytes;
    // Written as a subtraction so that the sum can't overflow; body never grows beyond maxBytes,
    // so the difference can't wrap either. With a limit of 100 and 90 bytes held, a block of 10
    // fits and one of 11 is refused. Returning 0 for a non-empty block makes curl end the transfer
    // with a write error, and tooLarge records the real cause.
    if (bytes > t.maxBytes - t.body.size()) {
        t.tooLarge = true;
        return 0;
    }
    t.body.append(data, bytes);
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const Transfer& t = *static_cast<const Transfer*>(user);
    // A non-zero answer makes curl stop with CURLE_ABORTED_BY_CALLBACK. Nothing here clears the
    // flag, so while it stays set later transfers end the same way.
    return t.abort != nullptr && t.abort->load() ? 1 : 0;
}

bool urlParts(const std::string& url, std::string& scheme, std::string& host)
{
    CURLU* u = curl_url();
    if (u == nullptr)
        return false;
    char*      s  = nullptr;
    char*      h  = nullptr;
    // No flag for guessing a scheme is passed, so an address without one fails. The outputs are
    // written only when all three steps succeed.
    const bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK &&
                    curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK;
    if (ok) {
        scheme = s;
        host   = h;
        // Host names ignore case, and isLoopbackHost() compares with lower-case text.
        std::transform(host.begin(), host.end(), host.begin(),
                       [](unsigned char c) { return std::tolower(c); });
    }
    curl_free(s);
    curl_free(h);
    curl_url_cleanup(u);
    return ok;
}

HttpOutcome outcomeOf(CURLcode code, const Transfer& t)
{
    // Answered means that an HTTP response arrived, whatever its status: a 404 or 500 counts too.
    if (code == CURLE_OK)
        return HttpOutcome::Answered;
    // Must be tested before the general case: a body cut off by onBody() comes back as a plain
    // write error and would otherwise be reported as Failed.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return HttpOutcome::TooLarge;
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return HttpOutcome::Aborted;
    if (code == CURLE_OPERATION_TIMEDOUT)
        return HttpOutcome::TimedOut;
    return HttpOutcome::Failed;
}

// The settings every transfer shares: verification, time-outs, caps, abort.
void commonOptions(CURL* curl, const CurlHttpOptions& options, Transfer& transfer)
{
    // Keeps curl from using signals for its time-outs, which matters when transfers run on worker
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caBundle.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, options.caBundle.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, kNoProxyHosts);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    // Together with the next option this ends a stalled transfer: one averaging below 1 byte per
    // second for lowSpeedSeconds counts as timed out.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // Stops a body whose announced length is too large; onBody() applies the same limit to the
    // bytes that really arrive.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // curl calls the progress function only when NOPROGRESS is off, so without this line the abort
    // flag would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
}

HttpAnswer perform(CURL* curl, Transfer& transfer, const char* what)
{
    HttpAnswer     answer;
    const CURLcode code = curl_easy_perform(curl);
    answer.outcome      = outcomeOf(code, transfer);
    if (answer.outcome == HttpOutcome::Answered) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        answer.body = std::move(transfer.body);
    } else {
        // The error text names the failure only; no address, header or body is logged.
        IxoDebug_print("CurlHttpTransport::%s failed: %s\n", what, curl_easy_strerror(code));
    }
    return answer;
}

HttpAnswer refusedAnswer()
{
    HttpAnswer refused;
    refused.outcome = HttpOutcome::Refused;
    return refused;
}

// One transfer of either kind: a handle with the shared settings and the address, the kind's own
// settings, performed and let go.
HttpAnswer runTransfer(const CurlHttpOptions& options, const std::string& url, bool discard, const char* what,
                       const std::function<void(CURL*)>& ownOptions)
{
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        return HttpAnswer{};
    Transfer transfer;
    transfer.maxBytes = options.maxBodyBytes;
    transfer.abort    = options.abort;
    transfer.discard  = discard;
    commonOptions(curl, options, transfer);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Comes after the shared settings because a later setopt replaces an earlier one; get() relies
    // on this for its size limit and time-outs.
    ownOptions(curl);
    HttpAnswer answer = perform(curl, transfer, what);
    curl_easy_cleanup(curl);
    return answer;
}

} // namespace

CurlHttpTransport::CurlHttpTransport(CurlHttpOptions options) : mOptions(std::move(options))
{
    initCurlOnce();
}

bool CurlHttpTransport::isLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]" || host == "::1")
        return true;
    // 127.0.0.0/8 in dotted decimal.
    unsigned parts[4];
    char     rest = 0;
    if (sscanf(host.c_str(), "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &rest) != 4)
        return false;
    for (unsigned p : parts)
        if (p > 255)
            return false;
    return parts[0] == 127 &&
           std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// https may go to any host, plain http only to this machine, so a request body doesn't cross a
// network unencrypted.
bool CurlHttpTransport::isAllowedServiceAddress(const std::string& url)
{
    std::string scheme, host;
    if (!urlParts(url, scheme, host))
        return false;
    if (scheme == "https")
        return true;
    return scheme == "http" && isLoopbackHost(host);
}

HttpAnswer CurlHttpTransport::post(const std::string& url, const std::vector<std::string>& headers,
                                   const std::string& body)
{
    if (!isAllowedServiceAddress(url)) {
        IxoDebug_print("CurlHttpTransport::post: service address refused\n");
        return refusedAnswer();
    }
    curl_slist* lines = nullptr;
    for (const std::string& line : headers)
        lines = curl_slist_append(lines, line.c_str());
    // HTTP/1.0 closes the connection after the answer unless the request asks to keep it.
    lines             = curl_slist_append(lines, "Connection: Keep-Alive");
    // A header name with nothing after the colon tells curl to leave that header out, so no
    // request waits for a "100 Continue".
    lines             = curl_slist_append(lines, "Expect:");
    HttpAnswer answer = runTransfer(mOptions, url, false, "post", [&](CURL* curl) {
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // curl keeps only the pointer to the body, which is enough because the transfer finishes
        // before post() returns. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);
        // A redirect is handed back as an answer with its 3xx status, since its target has not
        // been through isAllowedServiceAddress().
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    });
    // curl doesn't copy the header list, so it can be freed only once the transfer is over.
    curl_slist_free_all(lines);
    return answer;
}

// Unlike post(), this accepts plain http to any host and follows redirects. The body is discarded,
// so an answer carries the final status and an empty body.
HttpAnswer CurlHttpTransport::get(const std::string& url, long timeoutMs)
{
    std::string scheme, host;
    if (!urlParts(url, scheme, host) || (scheme != "http" && scheme != "https"))
        return refusedAnswer();
    return runTransfer(mOptions, url, true, "get", [&](CURL* curl) {
        // The page only has to arrive; the time-out bounds it, not its size.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(0));
        // The caller can shorten the configured limit but not extend it: 5000 against a total of
        // 30000 gives 5000, and a connect limit of 10000 is lowered to 5000 as well.
        const long total = std::min(timeoutMs, mOptions.totalTimeoutMs);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, total);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(total, mOptions.connectTimeoutMs));
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https,http");
    });
}
