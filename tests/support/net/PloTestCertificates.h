// PloTestCertificates: TLS certificates for loopback test servers, made by the openssl tool.
#pragma once

#include <string>

// Made once per test program in a private temporary folder, removed when the program ends:
// a test CA; a server certificate it signed for IP 127.0.0.1 and DNS localhost; the same
// names on a self-signed certificate nobody trusts; and a CA-signed certificate for a host
// name that is not ours.
struct PloTestCertificates {
    std::string caCert; // trust this one
    std::string serverCert, serverKey;
    std::string strangerCert, strangerKey;
    std::string otherHostCert, otherHostKey;

    // The certificates, or null when the openssl tool failed (the log says why).
    static const PloTestCertificates* get();
};
