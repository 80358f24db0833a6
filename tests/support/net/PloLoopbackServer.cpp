// PloLoopbackServer: a scripted HTTP and HTTPS server on 127.0.0.1 for the online tests.
#include "tests/support/net/PloLoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Plays a fixed script of exchanges to clients from one background thread. start opens the socket,
// stores port, script and deadline, and only then launches serve, which accepts a connection for
// each step and hands it to handle for the handshake, the request and the scripted action. Once
// the thread runs, it shares only atomics and the request list, which mLock guards. mListen
// doubles as the state: -1 before the start, -2 after a certificate that would not load, -3 once
// stopped, and start accepts only -1.
constexpr size_t kMaxRequestBytes = 8u << 20;
// Waits are cut into slices of this length, so an idle thread notices stop or the deadline within
// about 50 ms.
constexpr int    kPollMs          = 50;

// One accepted connection, plain or TLS.
class Connection {
public:
    // Takes over both the descriptor and the SSL object and releases them in the destructor; a
    // null ssl means plain HTTP.
    Connection(int fd, SSL* ssl) : mFd(fd), mSsl(ssl) {}
    ~Connection()
    {
        if (mSsl != nullptr) {
            // The shutdown sends TLS's closing alert, so the client sees an orderly end and not a
            // truncated stream. It has to come before the free and the close. SSL_free leaves a
            // descriptor set with SSL_set_fd open, hence the separate close.
            SSL_shutdown(mSsl);
            SSL_free(mSsl);
        }
        close(mFd);
    }

    // Waits until bytes can be read; false when stopped or past the deadline.
    bool wait(const std::atomic<bool>& stop, std::chrono::steady_clock::time_point deadline) const
    {
        while (!stop.load() && std::chrono::steady_clock::now() < deadline) {
            // OpenSSL may hold decrypted bytes from a record it has already read. The socket is
            // then quiet, and poll alone would wait for data that is already here.
            if (mSsl != nullptr && SSL_pending(mSsl) > 0)
                return true;
            pollfd p{mFd, POLLIN, 0};
            // poll also answers above zero for a hang-up or an error; the read that follows tells
            // which it was.
            if (poll(&p, 1, kPollMs) > 0)
                return true;
        }
        return false;
    }

    // Bytes read, 0 at the end of the stream, negative on an error.
    long read(char* data, size_t size) const
    {
        if (mSsl == nullptr)
            return recv(mFd, data, size, 0);
        const int got = SSL_read(mSsl, data, static_cast<int>(size));
        return got > 0 ? got : (SSL_get_error(mSsl, got) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
    }

    void write(const std::string& bytes) const
    {
        size_t sent = 0;
        // One call may take only part of the bytes, so the rest is sent from where it stopped. A
        // failure drops the remainder silently, as the client has gone.
        while (sent < bytes.size()) {
            const long n = mSsl ? SSL_write(mSsl, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                                : send(mFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }

private:
    int  mFd;
    SSL* mSsl;
};

size_t contentLength(const std::string& head)
{
    // Header names are case-insensitive, so the search runs on a lower-case copy.
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The leading line break ties the match to the start of a line, so x-content-length is not
    // taken for it. The pattern is 17 characters long, 2 for the break and 15 for the name with
    // its colon, and strtoull skips the blank after it. Without the header the body counts as
    // empty.
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    return std::strtoull(lower.c_str() + at + 17, nullptr, 10);
}

} // namespace

std::string PloLoopbackServer::reply(int status, const std::string& body, const std::string& contentType)
{
    // The length is counted in bytes, as HTTP requires, and goes out before the body. A status
    // other than 200 gets a neutral reason phrase: 404 gives "HTTP/1.1 404 Status".
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Status") +
           "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

PloLoopbackServer::PloLoopbackServer(const std::string& certFile, const std::string& keyFile)
{
    // mTls stays null, which is what selects plain HTTP in handle and in url.
    if (certFile.empty())
        return;
    mTls = SSL_CTX_new(TLS_server_method());
    if (mTls != nullptr && (SSL_CTX_use_certificate_chain_file(mTls, certFile.c_str()) != 1 ||
                            SSL_CTX_use_PrivateKey_file(mTls, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)) {
        SSL_CTX_free(mTls);
        mTls    = nullptr;
        mListen = -2; // start() refuses
    }
}

PloLoopbackServer::~PloLoopbackServer()
{
    stop();
    if (mTls != nullptr)
        SSL_CTX_free(mTls);
}

bool PloLoopbackServer::start(std::vector<Step> script, std::chrono::milliseconds limit)
{
    if (mListen != -1)
        return false;
    // A client that hangs up mid-reply must not end the test program: OpenSSL writes to the
    // socket without MSG_NOSIGNAL.
    signal(SIGPIPE, SIG_IGN);
    mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family      = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one, so tests running side by side do not collide;
    // getsockname below reads back which it was.
    address.sin_port        = 0;
    socklen_t size          = sizeof address;
    // The socket listens before start returns, so a client may connect at once and waits in the
    // backlog until the thread accepts it.
    if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(mListen, 8) != 0 || getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return false;
    mPort     = ntohs(address.sin_port);
    mScript   = std::move(script);
    mDeadline = std::chrono::steady_clock::now() + limit;
    mThread   = std::thread([this] { serve(); });
    return true;
}

void PloLoopbackServer::stop()
{
    // The order matters: the flag ends the thread's waits, the join makes sure it no longer uses
    // the socket, and only then is the socket closed. A second call, as from the destructor, finds
    // nothing left to join or close.
    mStop = true;
    if (mThread.joinable())
        mThread.join();
    if (mListen >= 0)
        close(mListen);
    mListen = -3;
}

std::string PloLoopbackServer::url(const std::string& path, const std::string& host) const
{
    return std::string(mTls ? "https://" : "http://") + host + ":" + std::to_string(mPort) + path;
}

std::vector<std::string> PloLoopbackServer::requests() const
{
    std::lock_guard<std::mutex> hold(mLock);
    return mRequests;
}

void PloLoopbackServer::serve()
{
    for (const Step& step : mScript) {
        int fd = -1;
        while (fd < 0 && !mStop.load() && std::chrono::steady_clock::now() < mDeadline) {
            pollfd p{mListen, POLLIN, 0};
            if (poll(&p, 1, kPollMs) > 0)
                fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
        }
        // Stopped or out of time: the remaining steps are dropped.
        if (fd < 0)
            return;
        ++mConnections;
        handle(fd, step);
    }
}

void PloLoopbackServer::handle(int fd, const Step& step)
{
    // A peer that stops talking mid-handshake must not hold the server for ever.
    timeval backstop{2, 0};
    // The handshake blocks inside OpenSSL, where neither the stop flag nor the deadline is looked
    // at, so the socket itself limits each blocking read and write to two seconds.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &backstop, sizeof backstop);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &backstop, sizeof backstop);
    SSL* ssl = nullptr;
    if (mTls != nullptr) {
        ssl = SSL_new(mTls);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            // A failed handshake still uses up its script step. OpenSSL's error queue belongs to
            // the thread and SSL_get_error consults it, so leftovers would distort the next
            // connection. No Connection owns the descriptor yet, so both objects are released by
            // hand.
            ++mFailedHandshakes;
            ERR_clear_error();
            SSL_free(ssl);
            close(fd);
            return;
        }
    }
    Connection connection(fd, ssl);

    std::string request;
    char        block[16384];
    size_t      headEnd = std::string::npos;
    while (connection.wait(mStop, mDeadline)) {
        const long got = connection.read(block, sizeof block);
        if (got <= 0)
            break;
        request.append(block, static_cast<size_t>(got));
        if (headEnd == std::string::npos)
            headEnd = request.find("\r\n\r\n");
        // A request is complete once head, blank line and announced body are in: a head of 100
        // bytes with Content-Length 20 needs 100 + 4 + 20 = 124. Only the head is searched for the
        // length, so text in the body cannot pass for a header.
        if (headEnd != std::string::npos &&
            request.size() >= headEnd + 4 + contentLength(request.substr(0, headEnd)))
            break;
        if (request.size() > kMaxRequestBytes)
            break;
    }
    // Stored before the reply goes out, so a client that has its answer already finds its request
    // in requests(). A request cut short is kept too.
    if (!request.empty()) {
        std::lock_guard<std::mutex> hold(mLock);
        mRequests.push_back(request);
    }
    switch (step.action) {
    case Action::Answer:
        // The delay is slept in slices so that stop can cut it short, which rounds it up: 120 ms
        // becomes three slices, 150 ms.
        for (int waited = 0; waited < step.delayMs && !mStop.load(); waited += kPollMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        connection.write(step.reply);
        break;
    case Action::Silent:
        // Whatever else the client sends is read and thrown away; the loop ends when it leaves, a
        // read fails, the server stops or the time is up.
        while (connection.wait(mStop, mDeadline) && connection.read(block, sizeof block) > 0) {
        }
        break;
    case Action::HangUp:
        break;
    }
}
