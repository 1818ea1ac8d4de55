#include "tests/unit/net_tls_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "base/result.h"
#include "devnet/certificates.h"
#include "net/http_global.h"

namespace nettest {
namespace {

// Creates the certificate folders before any test and removes them after the
// last; libcurl's global state lives exactly as long.
class NetEnvironment : public ::testing::Environment {
public:
    // The HTTP client is set up first and cleaned up last in TearDown, so its global state spans
    // every test.
    void SetUp() override {
        ASSERT_TRUE(net::InitHttpClient());
        char pattern[] = "/tmp/wyrm-net-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const std::vector<std::string> wide = {"localhost", "127.0.0.1", kFakeHost, "www." + kFakeHost};
        const base::Result<void> wideMade = devnet::EnsureCertificates(root + "/wide", wide);
        ASSERT_TRUE(wideMade.ok()) << wideMade.message();
        // The narrow server certificate is issued by the wide folder's CA.
        std::filesystem::create_directories(root + "/narrow");
        for (const char* file : {"ca.pem", "ca.key"}) {
            std::filesystem::copy_file(root + "/wide/" + file, root + "/narrow/" + file);
        }
        const base::Result<void> narrowMade = devnet::EnsureCertificates(root + "/narrow", {"localhost", "127.0.0.1"});
        ASSERT_TRUE(narrowMade.ok()) << narrowMade.message();
        const base::Result<void> strangerMade = devnet::EnsureCertificates(root + "/stranger", wide);
        ASSERT_TRUE(strangerMade.ok()) << strangerMade.message();
    }
    void TearDown() override {
        // root is still empty when SetUp stopped before mkdtemp succeeded.
        if (!root.empty()) std::filesystem::remove_all(root);
        net::CleanupHttpClient();
    }
    std::string root;
};

// Registered during static initialisation so it exists before the tests run; gtest owns the
// object, and this pointer is kept only so CertFolder can read root.
NetEnvironment* const environment =
    static_cast<NetEnvironment*>(::testing::AddGlobalTestEnvironment(new NetEnvironment));

}  // namespace

std::string CertFolder(const std::string& which) { return environment->root + "/" + which; }

std::string TrustedCa() { return CertFolder("wide") + "/ca.pem"; }

config::Config TestConfig(const std::string& host, int port, const std::string& caFile) {
    config::Config config = config::ProfileConfig("devnet");
    config.platformHost = host;
    // The paymail domain moves with the platform host.
    config.paymailDomain = host;
    config.platformAddress = "127.0.0.1";
    config.platformPort = port;
    config.caFile = caFile;
    return config;
}

TlsTestServer::TlsTestServer(const std::string& certFolder)
    : server_((certFolder + "/server.pem").c_str(), (certFolder + "/server.key").c_str()) {
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    // GET and POST on every path go to the same handler; other methods are not routed.
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    // Binding also starts listening, so requests may be sent before the thread runs.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // A failed bind leaves port_ non-positive and starts no thread; the destructor's joinable
    // check covers that case.
    if (port_ > 0) {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is ignored until the accept loop has started.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TlsTestServer::~TlsTestServer() {
    server_.stop();
    // stop comes first because listen_after_bind blocks on the thread until the server is stopped.
    if (thread_.joinable()) thread_.join();
}

std::string TlsTestServer::LocalUrl(const std::string& path) const {
    return "https://localhost:" + std::to_string(port_) + path;
}

void TlsTestServer::Script(const std::string& path, std::vector<Answer> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replacing a script does not clear the requests already seen on that path, so the next answer
    // is picked by the total count; after 2 earlier requests, a new 3-answer script starts at its
    // third answer.
    scripts_[path] = std::move(answers);
}

std::vector<SeenRequest> TlsTestServer::Seen(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = seen_.find(path);
    // Returns a copy, so callers read it without holding the lock.
    return it == seen_.end() ? std::vector<SeenRequest>{} : it->second;
}

void TlsTestServer::Handle(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The request is recorded before the script lookup, so unscripted paths answered with 404
    // still appear in Seen.
    std::vector<SeenRequest>& seen = seen_[request.path];
    seen.push_back({request.method, request.body, request.get_header_value("Content-Type"),
                    request.has_header("User-Agent"), request.get_header_value("User-Agent")});
    const auto it = scripts_.find(request.path);
    if (it == scripts_.end() || it->second.empty()) {
        response.status = 404;
        return;
    }
    const std::vector<Answer>& answers = it->second;
    // With 2 answers, request 1 gets index 0, request 2 gets index 1, and request 3 gets
    // min(3,2)-1 = 1, repeating the last answer.
    const Answer& answer = answers[std::min(seen.size(), answers.size()) - 1];
    response.status = answer.status;
    if (!answer.location.empty()) response.set_header("Location", answer.location);
    response.set_content(answer.body, answer.contentType.c_str());
}

}  // namespace nettest
