// PloLoopbackServer: a scripted HTTP and HTTPS server on 127.0.0.1 for the online tests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

// Serves one connection per script step, in order, on an ephemeral port of 127.0.0.1 only, then
// stops taking connections. It records every raw request (head and body) it reads. Its run is
// bounded: it ends after the script, after its time limit, or when stopped.
class PloLoopbackServer {
public:
    enum class Action {
        Answer, // read the request, wait delayMs, send the reply, close
        Silent, // read the request and send nothing until the client leaves or the server stops
        HangUp, // read the request and close without a word
    };

    struct Step {
        Action      action = Action::Answer;
        std::string reply; // raw bytes: status line, head and body
        int         delayMs = 0;
    };

    // A complete HTTP/1.1 reply with Content-Length and Connection: close.
    static std::string reply(int status, const std::string& body,
                             const std::string& contentType = "text/xml; charset=utf-8");
    static Step        answer(int status, const std::string& body)
    {
        return Step{Action::Answer, reply(status, body), 0};
    }

    // Plain HTTP when no certificate is given, else TLS with the certificate and its key.
    explicit PloLoopbackServer(const std::string& certFile = {}, const std::string& keyFile = {});
    ~PloLoopbackServer();
    PloLoopbackServer(const PloLoopbackServer&)            = delete;
    PloLoopbackServer& operator=(const PloLoopbackServer&) = delete;

    // Listens and serves the script on a thread of its own; false when it cannot listen.
    bool start(std::vector<Step> script, std::chrono::milliseconds limit = std::chrono::seconds(30));
    void stop();

    int port() const { return mPort; }
    // "http(s)://HOST:PORT" followed by the path.
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;

    // Raw requests read so far, in order (a connection that sent nothing adds none).
    std::vector<std::string> requests() const;
    // Connections taken so far, including those whose TLS handshake failed.
    size_t connections() const { return mConnections.load(); }
    // TLS handshakes that failed on the server's side. A client that rejects the certificate
    // only after the handshake (a host-name mismatch under TLS 1.3) does not count here.
    size_t failedHandshakes() const { return mFailedHandshakes.load(); }

private:
    void serve();
    void handle(int fd, const Step& step);

    SSL_CTX*                              mTls    = nullptr;
    int                                   mListen = -1;
    int                                   mPort   = 0;
    std::vector<Step>                     mScript;
    std::chrono::steady_clock::time_point mDeadline;
    std::thread                           mThread;
    std::atomic<bool>                     mStop{false};
    std::atomic<size_t>                   mConnections{0};
    std::atomic<size_t>                   mFailedHandshakes{0};
    mutable std::mutex                    mLock;
    std::vector<std::string>              mRequests;
};
