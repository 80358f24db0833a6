// PloTestCertificates: TLS certificates for loopback test servers, made by the openssl tool.
#include "tests/support/net/PloTestCertificates.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Makes a temporary folder, lets the openssl tool fill it with keys and certificates, and deletes
// it again at the end of the program. All the work happens in the constructor: make sets the
// paths, writes the extension files and creates the CA before the certificates it signs, stopping
// at the first step that fails. The made flag carries the outcome to get, which keeps the one
// instance, and to the destructor.
struct CertificateFolder {
    std::string         dir;
    PloTestCertificates certs;
    bool                made = false;

    CertificateFolder()
    {
        // mkdtemp writes the chosen name over the six X's, so the pattern must be a writable
        // array. The folder it creates is open to its owner only, which keeps the private keys
        // from other users.
        char pattern[] = "/tmp/plo-certs-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        dir  = pattern;
        made = make();
        if (!made)
            fprintf(stderr, "PloTestCertificates: openssl failed, see %s/openssl.log\n", dir.c_str());
    }

    ~CertificateFolder()
    {
        // After a failure the folder stays, because it holds the log that the message points to.
        if (made && !dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    }

    std::string path(const char* name) const { return dir + "/" + name; }

    bool run(const std::string& arguments) const
    {
        // The shell splits the line at blanks and nothing is quoted, so no argument or path may
        // contain one. The log is appended to, so it keeps the output of every run.
        const std::string command = "openssl " + arguments + " >>" + path("openssl.log") + " 2>&1";
        return std::system(command.c_str()) == 0;
    }

    bool writeFile(const char* name, const char* text) const
    {
        std::ofstream out(path(name));
        out << text;
        return bool(out);
    }

    // The option -nodes leaves the key unencrypted, so a server can load it without a passphrase.
    // The fragment belongs in a req command, which makes the key and uses it in the same run.
    std::string newKey(const char* key) const
    {
        return "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + path(key);
    }

    // A certificate for the names, signed by the test CA.
    bool signedCert(const char* key, const char* csr, const char* cert, const char* extFile) const
    {
        // The request only carries the new key and subject; the host names come from extFile when
        // the CA signs. ca.pem and ca.key must therefore exist already, and -CAcreateserial makes
        // the CA's serial file when there is none.
        return run("req -new " + newKey(key) + " -subj /CN=plo-test-server -out " + path(csr)) &&
               run("x509 -req -in " + path(csr) + " -CA " + path("ca.pem") + " -CAkey " + path("ca.key") +
                   " -CAcreateserial -days 2 -extfile " + path(extFile) + " -out " + path(cert));
    }

    bool make()
    {
        // These are only names at this point; the files behind them can be relied on once make has
        // returned true.
        certs.caCert        = path("ca.pem");
        certs.serverCert    = path("server.pem");
        certs.serverKey     = path("server.key");
        certs.strangerCert  = path("stranger.pem");
        certs.strangerKey   = path("stranger.key");
        certs.otherHostCert = path("other.pem");
        certs.otherHostKey  = path("other.key");
        // The two signed certificates differ in their names alone, so a client that trusts the CA
        // should refuse other.pem for its host. The stranger has the right names but signs itself,
        // so there it is the trust that fails.
        return writeFile("server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                       "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n") &&
               writeFile("other.ext", "subjectAltName=DNS:elsewhere.invalid\n"
                                      "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n") &&
               run("req -x509 " + newKey("ca.key") +
                   " -days 2 -subj /CN=plo-test-ca"
                   " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign"
                   " -out " +
                   path("ca.pem")) &&
               signedCert("server.key", "server.csr", "server.pem", "server.ext") &&
               signedCert("other.key", "other.csr", "other.pem", "other.ext") &&
               run("req -x509 " + newKey("stranger.key") +
                   " -days 2 -subj /CN=localhost"
                   " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -out " +
                   path("stranger.pem"));
    }
};

} // namespace

const PloTestCertificates* PloTestCertificates::get()
{
    // Built on the first call, even when several threads arrive at once. A failure is remembered
    // too: later calls return null without running openssl again.
    static CertificateFolder folder;
    return folder.made ? &folder.certs : nullptr;
}
