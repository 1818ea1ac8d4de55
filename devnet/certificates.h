// The devnet's own certificate authority and the TLS certificate it signs for
// the local server, kept as PEM files in the state folder and reused across starts.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace devnet {

// The four files in a state folder.
struct CertificateFiles {
    std::string caCert;      // ca.pem: what clients trust
    std::string caKey;       // ca.key (0600)
    std::string serverCert;  // server.pem
    std::string serverKey;   // server.key (0600)
};

CertificateFiles CertificateFilesIn(const std::string& folder);

// Makes sure `folder` holds a CA and a server certificate signed by it whose
// subjectAltName covers every entry of `names` (host names, or IPv4/IPv6
// addresses written as such). Files that are present, match their keys, chain
// to the CA, cover the names and stay valid for at least another day are kept;
// a server certificate that falls short is issued again under the same CA, so
// clients that already trust ca.pem keep working. A missing or broken CA
// starts everything afresh. Creates the folder when needed.
// Invalid for a name that cannot go into a certificate; Unavailable when the
// folder or a file cannot be written; Failed when OpenSSL fails.
base::Result<void> EnsureCertificates(const std::string& folder, const std::vector<std::string>& names);

}  // namespace devnet
