// The devnet's CA and server certificate: a chain that covers every name, keys
// kept private, and files reused or repaired on the next start.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "base/result.h"
#include "devnet/certificates.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kNames = {"localhost", "127.0.0.1", "arcade.orbweave.test", "www.arcade.orbweave.test"};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Overwrites a file with the given text; the cases use it to garble a certificate or key.
void Spill(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Returns a null pointer when the file cannot be opened or holds no readable PEM certificate, so
// callers test it before use.
std::unique_ptr<X509, decltype(&X509_free)> LoadCertificate(const std::string& path) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "r"), BIO_free);
    return {bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr, X509_free};
}

// Verifies server.pem against ca.pem as the only trust anchor, for TLS server use.
bool ChainVerifies(const devnet::CertificateFiles& files) {
    auto ca = LoadCertificate(files.caCert);
    auto server = LoadCertificate(files.serverCert);
    // A missing or unreadable file counts as a failed chain instead of reaching the OpenSSL calls
    // with null.
    if (!ca || !server) return false;
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    // A fresh store holding only ca.pem makes it the sole anchor, so a server certificate issued
    // by another CA fails.
    X509_STORE_add_cert(store.get(), ca.get());
    X509_STORE_CTX_init(ctx.get(), store.get(), server.get(), nullptr);
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER);
    // X509_verify_cert gives 1 on success; 0 and negative errors both count as failure.
    return X509_verify_cert(ctx.get()) == 1;
}

bool Covers(const std::string& certPath, const std::string& name) {
    auto cert = LoadCertificate(certPath);
    // X509_check_host matches DNS names, so the IP literal goes through X509_check_ip_asc instead;
    // both return 1 on a match.
    if (name == "127.0.0.1") return X509_check_ip_asc(cert.get(), name.c_str(), 0) == 1;
    return X509_check_host(cert.get(), name.data(), name.size(), 0, nullptr) == 1;
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    // stat's result is unchecked; a missing file leaves st zeroed, so Mode returns 0 and the 0600
    // checks fail.
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

class DevnetCertificates : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place and creates the directory. folder lies two levels
        // below it and does not exist yet, so the first EnsureCertificates must create it.
        char pattern[] = "/tmp/wyrm-certs-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root + "/state/devnet";
        files = devnet::CertificateFilesIn(folder);
    }
    void TearDown() override { fs::remove_all(root); }

    std::string root;
    std::string folder;
    devnet::CertificateFiles files;
};

TEST_F(DevnetCertificates, FirstStartMakesAPrivateChainCoveringEveryName) {
    const base::Result<void> made = devnet::EnsureCertificates(folder, kNames);
    ASSERT_TRUE(made.ok()) << made.message();
    EXPECT_TRUE(ChainVerifies(files));
    for (const std::string& name : kNames) EXPECT_TRUE(Covers(files.serverCert, name)) << name;
    // orbweave.test, the parent of two listed names, is not covered, and the CA certificate does
    // not cover localhost.
    EXPECT_FALSE(Covers(files.serverCert, "orbweave.test"));
    EXPECT_FALSE(Covers(files.caCert, "localhost"));
    EXPECT_EQ(Mode(files.caKey), 0600u);
    EXPECT_EQ(Mode(files.serverKey), 0600u);
    // No .tmp file is left beside the server key once the start completes.
    EXPECT_FALSE(fs::exists(files.serverKey + ".tmp"));
}

TEST_F(DevnetCertificates, LaterStartsKeepGoodFilesAndRepairWhatIsBroken) {
    // A second folder gets its own CA and server pair, used as foreign material in the cases
    // below.
    const std::string other = root + "/other";
    const base::Result<void> madeOther = devnet::EnsureCertificates(other, kNames);
    ASSERT_TRUE(madeOther.ok()) << madeOther.message();
    const devnet::CertificateFiles foreign = devnet::CertificateFilesIn(other);

    // Each case damages the files and starts again with its names. It also states whether the CA
    // and server certificates must come back byte for byte unchanged.
    const struct {
        std::string what;
        std::function<void()> damage;
        std::vector<std::string> names;
        bool caKept;
        bool serverKept;
    } cases[] = {
        {"nothing changed", [] {}, kNames, true, true},
        {"keys loosened by hand", [&] { chmod(files.serverKey.c_str(), 0644); }, kNames, true, true},
        {"server key missing", [&] { fs::remove(files.serverKey); }, kNames, true, false},
        {"server certificate garbled", [&] { Spill(files.serverCert, "-----BEGIN CERTIFICATE-----\nAAAA\n"); }, kNames,
         true, false},
        {"server key of another certificate",
         [&] { fs::copy_file(foreign.serverKey, files.serverKey, fs::copy_options::overwrite_existing); }, kNames, true,
         false},
        {"server pair from another CA",
         [&] {
             fs::copy_file(foreign.serverKey, files.serverKey, fs::copy_options::overwrite_existing);
             fs::copy_file(foreign.serverCert, files.serverCert, fs::copy_options::overwrite_existing);
         },
         kNames, true, false},
        {"a name added", [] {}, {"localhost", "127.0.0.1", "arcade.orbweave.test", "extra.orbweave.test"}, true, false},
        {"CA key garbled", [&] { Spill(files.caKey, "not a key"); }, kNames, false, false},
        {"CA certificate missing", [&] { fs::remove(files.caCert); }, kNames, false, false},
    };
    // The cases show what is reused. Loosened key modes are tightened back to 0600 without
    // reissuing anything. A missing, garbled or mismatched server file, or a new name, reissues
    // only the server certificate. A broken CA key or missing CA certificate replaces both.
    for (const auto& c : cases) {
        // Each pass first ensures with kNames, so it starts from good files even after the
        // previous case asked for another name list.
        const base::Result<void> made = devnet::EnsureCertificates(folder, kNames);
        ASSERT_TRUE(made.ok()) << c.what << ": " << made.message();
        const std::string ca = Slurp(files.caCert);
        const std::string server = Slurp(files.serverCert);
        c.damage();
        const base::Result<void> repaired = devnet::EnsureCertificates(folder, c.names);
        ASSERT_TRUE(repaired.ok()) << c.what << ": " << repaired.message();
        EXPECT_EQ(Slurp(files.caCert) == ca, c.caKept) << c.what;
        EXPECT_EQ(Slurp(files.serverCert) == server, c.serverKept) << c.what;
        EXPECT_TRUE(ChainVerifies(files)) << c.what;
        for (const std::string& name : c.names) EXPECT_TRUE(Covers(files.serverCert, name)) << c.what << " " << name;
        EXPECT_EQ(Mode(files.caKey), 0600u) << c.what;
        EXPECT_EQ(Mode(files.serverKey), 0600u) << c.what;
    }
}

// The refused lists are an empty list, an empty name, a name with a space and one with a newline.
// Each gives Invalid with a message, and the folder is never created, so names are checked before
// anything is written.
TEST_F(DevnetCertificates, RefusesNamesThatAreNotHostNames) {
    const std::vector<std::vector<std::string>> refused = {{}, {""}, {"localhost", "two words"}, {"bad\nname"}};
    for (const auto& names : refused) {
        const base::Result<void> made = devnet::EnsureCertificates(folder, names);
        EXPECT_FALSE(made.ok());
        EXPECT_EQ(made.kind(), base::ErrorKind::Invalid);
        EXPECT_FALSE(made.message().empty());
    }
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
