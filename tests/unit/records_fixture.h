// What the record and board tests share: a temporary data folder with the
// published test wallet bound (alias "alice"), a key directory of its own, a
// TLS server in the place of the platform host and the explorer, and keys of
// other writers made from labels.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "base/bytes.h"
#include "base/hash.h"
#include "config/config.h"
#include "relay/canonical.h"
#include "relay/identity_directory.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/wallet_files.h"
#include "tests/unit/net_tls_server.h"
#include "wallet/keys.h"
#include "wallet/message_sign.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/key_directory.h"
#include "wallet/wallet_file.h"

namespace records_test {

using Json = nlohmann::json;

struct Writer {
    wallet::SecretKey privateKey;  // SHA-256 of the label
    std::string publicKey;
};

inline Writer WriterFor(const std::string& label) {
    const base::Hash256 secret = base::Sha256(label);
    Writer w;
    w.privateKey = wallet::SecretKey(secret);
    w.publicKey = wallet::PublicKeyFromPrivate(w.privateKey);
    return w;
}

// `record` with pubkey and a signed-message signature over its canonical text.
inline Json Signed(const Writer& writer, Json record) {
    record["pubkey"] = writer.publicKey;
    record["sig"] = wallet::MessageSign(writer.privateKey, relay::CanonicalMessage(record));
    return record;
}

class RecordsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        config::Config config = nettest::TestConfig(nettest::kFakeHost, server.port(), nettest::TrustedCa());
        config.explorerBase = server.LocalUrl("/v1/bsv/main");
        config.ordinalsContentBase = server.LocalUrl("/content/");
        config::SetConfig(config);
        relay::ClearIdentityKeyCache();
        wallet::pairing::SetKeyDirectory(temp.root() + "/userinfo");
        wallet::pairing::InitAppBinding(temp.root() + "/game", "Wyrmstrike");
    }
    void TearDown() override {
        wallet::pairing::SetKeyDirectory("");
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        wallet::UnloadWallet(wallet::ProcessWallet());
    }

    // Binds the published test wallet with this alias.
    void Connect(const std::string& alias = "alice") {
        testing_support::AddWallet("w1", testing_support::HdWallet(alias));
        wallet::pairing::WriteBinding("w1");
    }
    // The directory publishes `publicKey` for `name`.
    void Publish(const std::string& name, const std::string& publicKey) {
        server.Script(IdPath(name), {{200, Json{{"handle", name + "@" + host}, {"pubkey", publicKey}}.dump()}});
    }
    std::string IdPath(const std::string& name) const { return "/api/bsvalias/id/" + name + "@" + host; }

    const std::string host = nettest::kFakeHost;
    nettest::TlsTestServer server{nettest::CertFolder("wide")};
    testing_support::TempDataFolder temp;
};

}  // namespace records_test
