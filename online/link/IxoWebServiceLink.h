// IxoWebServiceLink: a service call's link to the real web service, over libcurl.
#pragma once

#include "online/IxoServiceLink.h"
#include "online/OnlineSettings.h"
#include "online/link/CurlHttpTransport.h"
#include "online/link/WebServiceProxy.h"

#include <atomic>
#include <string>

// One per call object. The probe is a plain GET of the probe address; the operations go through
// a WebServiceProxy made for each call, addressed to the service address. Every transfer watches
// this link's abort flag.
class IxoWebServiceLink : public IxoServiceLink {
public:
    static constexpr long kProbeTimeoutMs = 10000;

    // Make it on the main thread: the transport's one-time library set-up happens here.
    // The transfer options' own abort pointer is replaced by this link's flag.
    IxoWebServiceLink(const OnlineSettings& settings, CurlHttpOptions options = {},
                      long probeTimeoutMs = kProbeTimeoutMs);

    void Abort() override { mAbort.store(true, std::memory_order_release); }
    long ProbeStatus() override;
    int  CheckVersion(const std::string& key, const std::string& platform, const std::string& version,
                      VersionStruct& answer) override;
    int  Authenticate(const std::string& key, const std::string& user, const std::string& password,
                      const std::string& version, AuthStruct& answer) override;
    int  SaveGame(const std::string& key, int32_t accountId, const GameStruct& game) override;
    int  FindBestGame(const std::string& key, const std::string& mode, const std::string& period,
                      GameStruct& answer) override;
    int  FindBestGameByZivodadoziId(const std::string& key, int32_t accountId, const std::string& mode,
                                    const std::string& period, GameStruct& answer) override;

private:
    // One proxy per call, as the service expects.
    WebServiceProxy        NewProxy();
    static CurlHttpOptions withAbort(CurlHttpOptions options, const std::string& caBundle,
                                     const std::atomic<bool>* abort);

    std::atomic<bool> mAbort{false};
    std::string       mServiceUrl;
    std::string       mProbeUrl;
    long              mProbeTimeoutMs;
    CurlHttpTransport mTransport;
};
