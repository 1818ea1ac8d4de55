// A TLS server on 127.0.0.1 and an ephemeral port that answers from a script,
// plus the certificate folders and the configuration the HTTP client tests share.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/config.h"

namespace nettest {

// A name no resolver knows: it reaches 127.0.0.1 only through the pin.
inline const std::string kFakeHost = "arcade.pinned.invalid";

// Certificate folders, made once per test program:
// "wide" covers localhost, 127.0.0.1, kFakeHost and "www." + kFakeHost;
// "narrow" covers localhost and 127.0.0.1 only (same CA as "wide");
// "stranger" covers the wide names but under a CA of its own.
std::string CertFolder(const std::string& which);
std::string TrustedCa();  // the CA of "wide" and "narrow"

// The devnet profile with the platform host moved to `host` on `port`,
// pinned to 127.0.0.1, trusting `caFile`.
config::Config TestConfig(const std::string& host, int port, const std::string& caFile);

struct Answer {
    Answer(int status, std::string body, std::string contentType = "application/json", std::string location = "")
        : status(status), body(std::move(body)), contentType(std::move(contentType)), location(std::move(location)) {}
    int status;
    std::string body;
    std::string contentType;
    std::string location;  // a Location header when not empty
};

struct SeenRequest {
    std::string method;
    std::string body;
    std::string contentType;
    bool hasUserAgent = false;
    std::string userAgent;
};

class TlsTestServer {
public:
    explicit TlsTestServer(const std::string& certFolder);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    int port() const { return port_; }
    // "https://localhost:<port>" + path
    std::string LocalUrl(const std::string& path) const;
    // Answers for `path` in order; the last one repeats. Unscripted paths get 404.
    void Script(const std::string& path, std::vector<Answer> answers);
    std::vector<SeenRequest> Seen(const std::string& path) const;

private:
    void Handle(const httplib::Request& request, httplib::Response& response);

    httplib::SSLServer server_;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Answer>> scripts_;
    std::map<std::string, std::vector<SeenRequest>> seen_;
};

}  // namespace nettest
