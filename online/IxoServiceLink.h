// IxoServiceLink: what one service call does on the network: the probe and the five operations.
#pragma once

#include "online/WebServiceStructs.h"

#include <cstdint>
#include <string>

// The worker of a service call reaches the service only through this, so the hand-over, the
// flags and the answer poll can be driven by a scripted link in tests. Operations answer the
// proxy's result code (negative on failure) and fill their answer only on success.
class IxoServiceLink {
public:
    virtual ~IxoServiceLink() = default;

    // Any thread: the transfer in flight gives up soon, and every later one fails at once.
    virtual void Abort() = 0;

    // The plain HTTP GET probe of the service host: the final status after redirects, or a
    // negative number when the request could not be made at all.
    virtual long ProbeStatus() = 0;

    virtual int CheckVersion(const std::string& key, const std::string& platform, const std::string& version,
                             VersionStruct& answer)                                         = 0;
    virtual int Authenticate(const std::string& key, const std::string& user, const std::string& password,
                             const std::string& version, AuthStruct& answer)                = 0;
    virtual int SaveGame(const std::string& key, int32_t accountId, const GameStruct& game) = 0;
    virtual int FindBestGame(const std::string& key, const std::string& mode, const std::string& period,
                             GameStruct& answer)                                            = 0;
    virtual int FindBestGameByZivodadoziId(const std::string& key, int32_t accountId, const std::string& mode,
                                           const std::string& period, GameStruct& answer)   = 0;
};
