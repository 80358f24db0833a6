// OnlineSettings: where the web service is and the key it is called with.
#pragma once

#include <string>

// Read once at start-up from "online.cfg" beside the resource folder: key=value lines, '#'
// starts a comment line. Keys: host, service_url, probe_url, site_root, ca_bundle, api_key.
// The addresses default from the host. The repository ships no key: without a host or a key
// every service call fails as when offline. The key's value is never logged.
struct OnlineSettings {
    static constexpr const char* kFileName     = "online.cfg";
    static constexpr size_t      kMaxFileBytes = 64 * 1024;
    static constexpr size_t      kApiKeyLength = 20;

    std::string host;       // the service host
    std::string serviceUrl; // default "https://HOST/backend/api"
    std::string probeUrl;   // default "http://HOST/"
    std::string siteRoot;   // download, leaderboard and help pages; default "https://HOST/"
    std::string caBundle;   // extra trusted certificates; empty: the system's
    std::string apiKey;     // the 20-character API access key

    // True when calls can be made at all: a host, a service address and a key.
    bool isOnline() const;

    // Settings from the text of a settings file; unknown keys and malformed lines are skipped.
    static OnlineSettings parse(const std::string& text);

    // Settings from a file; a missing, unreadable or oversized file gives offline settings.
    static OnlineSettings load(const std::string& path);
};
