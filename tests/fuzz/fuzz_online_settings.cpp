// Fuzz target: the online settings file ("online.cfg") from outside, parsed into the service's
// addresses and key.
#include "online/OnlineSettings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > OnlineSettings::kMaxFileBytes)
        return 0;
    const OnlineSettings s = OnlineSettings::parse(std::string(reinterpret_cast<const char*>(data), size));
    // A host fills the addresses it does not name.
    if (!s.host.empty() && (s.serviceUrl.empty() || s.probeUrl.empty() || s.siteRoot.empty()))
        std::abort();
    return 0;
}
