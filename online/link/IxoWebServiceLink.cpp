// IxoWebServiceLink: a service call's link to the real web service, over libcurl.
#include "online/link/IxoWebServiceLink.h"

#include "online/IxoOnlineModule.h"

// Runs each service operation through its own WebServiceProxy on one shared transport, handing the
// proxy's int back unchanged and its data through the out parameter. The constructor fixes both
// addresses up front: settings that are not online leave the service address empty, while the
// probe address is kept either way. The transport holds a pointer to mAbort, so one raised flag
// reaches the probe and the operations alike, and nothing here lowers it again. mAbort is declared
// before mTransport so that it outlives it.
IxoWebServiceLink::IxoWebServiceLink(const OnlineSettings& settings, CurlHttpOptions options,
                                     long probeTimeoutMs)
    : mServiceUrl(settings.isOnline() ? settings.serviceUrl : std::string()), mProbeUrl(settings.probeUrl),
      mProbeTimeoutMs(probeTimeoutMs), mTransport(withAbort(std::move(options), settings.caBundle, &mAbort))
{
}

CurlHttpOptions IxoWebServiceLink::withAbort(CurlHttpOptions options, const std::string& caBundle,
                                             const std::atomic<bool>* abort)
{
    // A bundle given in the options wins; the one from the settings only fills a gap.
    if (options.caBundle.empty())
        options.caBundle = caBundle;
    options.abort = abort;
    return options;
}

WebServiceProxy IxoWebServiceLink::NewProxy()
{
    WebServiceProxy proxy(mTransport);
    proxy.setAddress(mServiceUrl);
    return proxy;
}

long IxoWebServiceLink::ProbeStatus()
{
    // No transfer starts without an address or once the flag is raised. The acquire load pairs
    // with the release store in Abort.
    if (mProbeUrl.empty() || mAbort.load(std::memory_order_acquire))
        return -1;
    HttpAnswer answer = mTransport.get(mProbeUrl, mProbeTimeoutMs);
    // Any complete answer counts, so a 404 returns 404, while a refusal, time-out, failure or
    // abort gives -1.
    return answer.outcome == HttpOutcome::Answered ? answer.status : -1;
}

int IxoWebServiceLink::CheckVersion(const std::string& key, const std::string& platform,
                                    const std::string& version, VersionStruct& answer)
{
    WebServiceProxy proxy = NewProxy();
    return proxy.CheckVersion(key, platform, version, answer);
}

int IxoWebServiceLink::Authenticate(const std::string& key, const std::string& user,
                                    const std::string& password, const std::string& version,
                                    AuthStruct& answer)
{
    WebServiceProxy proxy = NewProxy();
    return proxy.Authenticate(key, user, password, version, answer);
}

int IxoWebServiceLink::SaveGame(const std::string& key, int32_t accountId, const GameStruct& game)
{
    WebServiceProxy proxy = NewProxy();
    bool            saved = false; // what the service answers here is not looked at
    return proxy.SaveGame(key, accountId, game, saved);
}

int IxoWebServiceLink::FindBestGame(const std::string& key, const std::string& mode,
                                    const std::string& period, GameStruct& answer)
{
    WebServiceProxy proxy = NewProxy();
    return proxy.FindBestGame(key, mode, period, answer);
}

int IxoWebServiceLink::FindBestGameByZivodadoziId(const std::string& key, int32_t accountId,
                                                  const std::string& mode, const std::string& period,
                                                  GameStruct& answer)
{
    WebServiceProxy proxy = NewProxy();
    return proxy.FindBestGameByZivodadoziId(key, accountId, mode, period, answer);
}

IxoServiceLink* ixoCreateWebServiceLink(const OnlineSettings* settings)
{
    // The caller owns the new link. Transfer options and probe time-out keep their defaults here.
    return settings != nullptr ? new IxoWebServiceLink(*settings) : nullptr;
}
