// OnlineSettings: where the web service is and the key it is called with.
#include "online/OnlineSettings.h"

#include "engine/core/IxoBoundedFile.h"
#include "engine/core/IxoDebug.h"

#include <cstdint>
#include <vector>

namespace {

// Turns the text of a key=value file into OnlineSettings. load() reads the size-limited file and
// hands its text to parse(), which cuts it into lines, strips blanks with trimmed() and afterwards
// derives missing addresses from the host. A file that can't be read gives settings with empty
// fields, for which isOnline() is false, so the caller needs no separate error path.
std::string trimmed(const std::string& text)
{
    const char*  blanks = " \t\r\n";
    const size_t begin  = text.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return "";
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

} // namespace

bool OnlineSettings::isOnline() const
{
    return !host.empty() && !serviceUrl.empty() && !apiKey.empty();
}

OnlineSettings OnlineSettings::parse(const std::string& text)
{
    OnlineSettings s;
    size_t         lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        // A last line without a newline ends with the text; lineStart then becomes size() + 1,
        // which stops the loop.
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::string line = trimmed(text.substr(lineStart, lineEnd - lineStart));
        lineStart              = lineEnd + 1;
        if (line.empty() || line[0] == '#')
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // Only the first '=' splits, so "k=a=b" gives key "k" and value "a=b". When a key is
        // repeated, the later line wins.
        const std::string key   = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key == "host")
            s.host = value;
        else if (key == "service_url")
            s.serviceUrl = value;
        else if (key == "probe_url")
            s.probeUrl = value;
        else if (key == "site_root")
            s.siteRoot = value;
        else if (key == "ca_bundle")
            s.caBundle = value;
        else if (key == "api_key")
            s.apiKey = value;
        else
            IxoDebug_print("OnlineSettings: unknown setting skipped\n");
    }
    // Defaults wait until every line is read, so host may stand below the other keys and an
    // explicit address still wins. An empty value such as "probe_url=" counts as not given.
    if (!s.host.empty()) {
        if (s.serviceUrl.empty())
            s.serviceUrl = "https://" + s.host + "/backend/api";
        if (s.probeUrl.empty())
            s.probeUrl = "http://" + s.host + "/";
        if (s.siteRoot.empty())
            s.siteRoot = "https://" + s.host + "/";
    }
    // A key of another length is reported but kept, and isOnline() checks only that it is not
    // empty.
    if (!s.apiKey.empty() && s.apiKey.size() != kApiKeyLength)
        IxoDebug_print("OnlineSettings: the API access key is not %zu characters long\n", kApiKeyLength);
    return s;
}

OnlineSettings OnlineSettings::load(const std::string& path)
{
    std::vector<uint8_t>         bytes;
    const IxoBoundedFile::Opened opened = IxoBoundedFile::read(path.c_str(), kMaxFileBytes, bytes);
    if (opened.status == IxoBoundedFile::Status::kMissing) {
        IxoDebug_print("OnlineSettings: no settings file, offline\n");
        return OnlineSettings{};
    }
    if (opened.status != IxoBoundedFile::Status::kOk) {
        IxoDebug_print("OnlineSettings: settings file unreadable, offline\n");
        return OnlineSettings{};
    }
    return parse(std::string(bytes.begin(), bytes.end()));
}
