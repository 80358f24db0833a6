// PloLoopbackService: the web service as the real program meets it in end-to-end tests.
#include "tests/support/net/PloLoopbackService.h"

#include "tests/support/PloPace.h"
#include "tests/support/net/PloTestCertificates.h"

#include <fstream>

namespace {

// Null when the openssl tool could not make the certificates, so every caller checks for that, or
// checks mOk, before it reads a path from the result.
const PloTestCertificates* certificates()
{
    return PloTestCertificates::get();
}

} // namespace

// The content goes in as it stands, without escaping, so it must already be well-formed XML. The
// answers below use the prefixes n1, xsd, xsi and enc declared here; rename one only together with
// them.
std::string PloLoopbackService::envelope(const std::string& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:n1=\"urn:ActionWebService\"><env:Body>" +
           content + "</env:Body></env:Envelope>";
}

PloLoopbackService::Step PloLoopbackService::currentVersion(const std::string& version)
{
    return PloLoopbackServer::answer(
        200,
        envelope("<n1:CheckVersionResponse><return><url xsi:type=\"xsd:string\"></url><version>" + version +
                 "</version><platform>win</platform><messages xsi:type=\"enc:Array\" "
                 "enc:arrayType=\"xsd:string[0]\"></messages></return></n1:CheckVersionResponse>"));
}

// The name is not escaped either: a & or < in it would break the reply's XML.
PloLoopbackService::Step PloLoopbackService::account(int id, const std::string& name)
{
    return PloLoopbackServer::answer(
        200, envelope("<n1:AuthenticateResponse><return><account><zivodadozi_id xsi:type=\"xsd:int\">" +
                      std::to_string(id) +
                      "</zivodadozi_id><last_name>Player</last_name><updated_at "
                      "xsi:type=\"xsd:dateTime\">2026-01-01T00:00:00Z</updated_at><username>" +
                      name + "</username></account></return></n1:AuthenticateResponse>"));
}

PloLoopbackService::Step PloLoopbackService::gameSaved()
{
    return PloLoopbackServer::answer(
        200,
        envelope(
            "<n1:SaveGameResponse><return xsi:type=\"xsd:boolean\">true</return></n1:SaveGameResponse>"));
}

// Without certificates both paths are empty and mService would speak plain HTTP. The body
// therefore returns before either server starts, and mOk keeps its false.
PloLoopbackService::PloLoopbackService(std::vector<Step> script, std::chrono::milliseconds limit)
    : mService(certificates() != nullptr ? certificates()->serverCert : std::string(),
               certificates() != nullptr ? certificates()->serverKey : std::string())
{
    if (certificates() == nullptr)
        return;
    // The program's test lasts longer on a slower machine: the service stays up as much longer.
    const std::chrono::milliseconds up = PloPace::scaled(limit);
    // One probe answer for each service answer: a script of three steps gives three. The size must
    // be taken here, because the next statement moves the script away.
    std::vector<Step>               probes(script.size(), PloLoopbackServer::answer(200, "<html></html>"));
    // The service is started only if the probe server listens, and mOk needs both.
    mOk = mProbe.start(std::move(probes), up) && mService.start(std::move(script), up);
}

// The check of mOk also guards the pointer below: it is true only if certificates() was not null
// and both servers have started, which the URLs need for their ports.
bool PloLoopbackService::writeSettings(const std::string& folder) const
{
    if (!mOk)
        return false;
    std::ofstream out(folder + "/online.cfg");
    out << "# The tests' loopback service, trusted through the tests' own CA.\n"
        << "host=127.0.0.1\n"
        << "probe_url=" << mProbe.url("/") << "\n"
        << "service_url=" << mService.url("/backend/api") << "\n"
        << "site_root=" << mService.url("/") << "\n"
        << "ca_bundle=" << certificates()->caCert << "\n"
        << "api_key=" << kApiKey << "\n";
    // A failed open or write leaves the stream in a failed state, so this one test after the flush
    // covers all the steps.
    return static_cast<bool>(out.flush());
}

// mOk is left alone, so ok() still tells that the start succeeded, not that the servers are still
// up.
void PloLoopbackService::stop()
{
    mProbe.stop();
    mService.stop();
}
