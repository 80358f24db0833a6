// PloLoopbackService: the web service as the real program meets it in end-to-end tests.
#pragma once

#include "tests/support/net/PloLoopbackServer.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// A plain HTTP server for the connectivity probe and the HTTPS service, both on 127.0.0.1, the
// service's certificate signed by the tests' own CA. Every call the program makes probes first,
// so the probe answers 200 to as many probes as the script has service answers; the service
// serves its script in order. writeSettings puts the online.cfg into the program's folder that
// points the program at them and trusts the CA (and nothing the system trusts is needed). The
// time limit, after which both stop, is stretched by the machine's pace (PloPace).
class PloLoopbackService {
public:
    using Step = PloLoopbackServer::Step;

    static constexpr const char* kApiKey = "ABCDEFGHIJ0123456789";

    // The SOAP 1.1 envelope the service answers in, around a body's content.
    static std::string envelope(const std::string& content);
    // A version answer that tells the client it is current (no newer version, no messages).
    static Step currentVersion(const std::string& version);
    // A login answer: the account of the name.
    static Step account(int id, const std::string& name);
    // The answer to an upload.
    static Step gameSaved();

    explicit PloLoopbackService(std::vector<Step>         script,
                                std::chrono::milliseconds limit = std::chrono::seconds(120));
    bool ok() const { return mOk; }

    // Writes FOLDER/online.cfg; false when it cannot.
    bool writeSettings(const std::string& folder) const;

    std::vector<std::string> probeRequests() const { return mProbe.requests(); }
    std::vector<std::string> serviceRequests() const { return mService.requests(); }
    // Stops both: later calls find nobody listening, as when the service is down.
    void stop();

private:
    PloLoopbackServer mProbe;
    PloLoopbackServer mService;
    bool              mOk = false;
};
