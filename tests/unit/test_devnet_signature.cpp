// The devnet's own signature checks on libsecp256k1: input signatures must be
// canonical, signed-message signatures are accepted in every form the
// identity signer and the record verifier use, the seeded operator key is
// the one the devnet's fixed operator secret gives, and the pot key the
// devnet hands out owns the devnet profile's pot address.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/bytes.h"
#include "base/hash.h"
#include "config/config.h"
#include "devnet/directory.h"
#include "devnet/pot_key.h"
#include "devnet/signature.h"
#include "platform/files.h"
#include "wallet/keys.h"
#include "wallet/message_sign.h"
#include "wallet/secret_key.h"

namespace {

// The group order n as hex, which WithHighS subtracts s from to build the malleated twin of a
// signature.
constexpr char kOrder[] = "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141";

// The key's 32 bytes are the SHA-256 of the label, so a test gets the same key on every run and
// two labels give two unrelated keys.
wallet::SecretKey PrivateKeyFor(const std::string& label) { return wallet::SecretKey(base::Sha256(label)); }

// The same signature with s replaced by n - s: equally valid, but malleated.
wallet::RawSignature WithHighS(wallet::RawSignature signature) {
    // BN_hex2bn allocates a new BIGNUM only when handed a pointer to null, so order must start as
    // nullptr; both BIGNUMs are freed before the copy returns.
    BIGNUM* order = nullptr;
    BN_hex2bn(&order, kOrder);
    BIGNUM* s = BN_bin2bn(signature.s.data(), signature.s.size(), nullptr);
    BN_sub(s, order, s);
    // BN_bn2binpad writes big-endian and left-pads with zeros to the full width of s, so n - s
    // stays fixed-length even when its top bytes are zero.
    BN_bn2binpad(s, signature.s.data(), signature.s.size());
    BN_free(s);
    BN_free(order);
    return signature;
}

// r followed by s, with no header byte in front: the bare form that VerifyMessageSignature must
// accept alongside the 65-byte one.
base::Bytes Compact(const wallet::RawSignature& signature) {
    base::Bytes bytes(signature.r.begin(), signature.r.end());
    bytes.insert(bytes.end(), signature.s.begin(), signature.s.end());
    return bytes;
}

TEST(DevnetSignature, SeededOperatorKeyComesFromTheOperatorSecret) {
    // The operator secret's label, hashed into a key, must give exactly the public key the devnet
    // seeds; changing either side breaks this.
    EXPECT_EQ(wallet::PublicKeyFromPrivate(PrivateKeyFor("orbweave devnet operator")), devnet::kOperatorPublicKey);
}

TEST(DevnetSignature, ThePotKeyFileHoldsTheKeyOfThePotAddress) {
    const std::string state = (std::filesystem::temp_directory_path() / "wyrm-pot-key-XXXXXX").string();
    std::string folder = state;
    // mkdtemp rewrites the trailing XXXXXX in place, so it gets a mutable copy of the template
    // rather than the const string.
    ASSERT_TRUE(::mkdtemp(folder.data()));
    const base::Result<std::string> path = devnet::EnsurePotKeyFile(folder);
    ASSERT_TRUE(path.ok()) << path.message();
    struct stat st {};
    ASSERT_EQ(::stat(path->c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits, so any group or other permission bit, read or
    // write, makes this fail.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(*path, &text));
    // Only the first 64 characters are parsed as hex, so a line end or other text after the key is
    // ignored.
    const std::optional<wallet::SecretKey> key = wallet::SecretKey::FromHex(text.substr(0, 64));
    ASSERT_TRUE(key);
    EXPECT_EQ(wallet::AddressFromPublicKey(wallet::PublicKeyFromPrivate(*key)),
              config::ProfileConfig("devnet").potAddress);
    std::filesystem::remove_all(folder);
}

TEST(DevnetSignature, InputSignaturesMustBeCanonical) {
    const wallet::SecretKey privateKey = PrivateKeyFor("devnet unit signer");
    const base::Bytes publicKey = base::HexDecode(wallet::PublicKeyFromPrivate(privateKey));
    const base::Hash256 digest = base::Sha256("a transaction's signature hash");
    // The table below expects this signature to check Valid, so the signer's own output must
    // already be in low-s form.
    const wallet::RawSignature low = *wallet::SignDigestRaw(privateKey, digest);
    const base::Bytes der = wallet::EncodeDerSignature(low);
    // Re-encoding the high-s twin keeps the DER well-formed, so CheckDerSignature can tell it
    // apart only by s: HighS, not BadEncoding.
    const base::Bytes high = wallet::EncodeDerSignature(WithHighS(low));
    base::Bytes flipped = der;
    // In DER, r's value starts at byte 4, after the sequence tag and length and the integer tag
    // and length, so byte 8 lies inside r: the encoding still parses but the signature no longer
    // matches, which gives Invalid.
    flipped[8] ^= 0x01;
    const base::Bytes otherKey = base::HexDecode(wallet::PublicKeyFromPrivate(PrivateKeyFor("devnet unit other")));

    struct Case {
        const char* name;
        base::Bytes key;
        base::Bytes der;
        devnet::SignatureCheck expected;
    };
    // Each case varies one input from the valid one; dropping the leading sequence byte breaks the
    // DER itself, and 33 bytes starting with 0x05 carry neither compressed-point prefix (02 or
    // 03), so they fail as a key before any signature check.
    const Case cases[] = {
        {"valid", publicKey, der, devnet::SignatureCheck::Valid},
        {"high s", publicKey, high, devnet::SignatureCheck::HighS},
        {"changed r", publicKey, flipped, devnet::SignatureCheck::Invalid},
        {"another key", otherKey, der, devnet::SignatureCheck::Invalid},
        {"not DER", publicKey, base::Bytes(der.begin() + 1, der.end()), devnet::SignatureCheck::BadEncoding},
        {"not a key", base::Bytes(33, 0x05), der, devnet::SignatureCheck::BadPublicKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checker takes the DER as a pointer and a length, so the case's byte vector is passed
        // through data() and size().
        EXPECT_EQ(devnet::CheckDerSignature(c.key, c.der.data(), c.der.size(), digest), c.expected);
    }
}

TEST(DevnetSignature, SignedMessagesVerifyInEveryAcceptedForm) {
    const wallet::SecretKey privateKey = PrivateKeyFor("devnet unit claimant");
    const base::Bytes publicKey = base::HexDecode(wallet::PublicKeyFromPrivate(privateKey));
    const std::string message = "QX-PAYMAIL-CLAIM|alice|key|address||1767225600";

    // MessageSign returns base64; decoded, it is a one-byte header followed by 64 bytes of r and
    // s.
    const base::Bytes withHeader = wallet::Base64Decode(wallet::MessageSign(privateKey, message));
    ASSERT_EQ(withHeader.size(), 65u);
    const base::Bytes bare(withHeader.begin() + 1, withHeader.end());
    // The verifier must accept compact signatures made over a single SHA-256 of the message and
    // over a double SHA-256 of it, besides the MessageSign form.
    const wallet::RawSignature overSha256 = *wallet::SignDigestRaw(privateKey, base::Sha256(message));
    const base::Hash256 twice = base::Sha256d(reinterpret_cast<const uint8_t*>(message.data()), message.size());
    const wallet::RawSignature overSha256d = *wallet::SignDigestRaw(privateKey, twice);

    EXPECT_TRUE(devnet::VerifyMessageSignature(message, publicKey, withHeader));
    EXPECT_TRUE(devnet::VerifyMessageSignature(message, publicKey, bare));
    EXPECT_TRUE(devnet::VerifyMessageSignature(message, publicKey, Compact(overSha256)));
    EXPECT_TRUE(devnet::VerifyMessageSignature(message, publicKey, Compact(overSha256d)));
    // Unlike CheckDerSignature, message verification does not insist on low s: the malleated twin
    // is still accepted.
    EXPECT_TRUE(devnet::VerifyMessageSignature(message, publicKey, Compact(WithHighS(overSha256))));

    // One added space changes every digest, so the bare signature no longer verifies.
    EXPECT_FALSE(devnet::VerifyMessageSignature(message + " ", publicKey, bare));
    EXPECT_FALSE(devnet::VerifyMessageSignature(message, base::HexDecode(devnet::kOperatorPublicKey), bare));
    // Dropping one byte leaves 63 bytes, which match none of the accepted forms.
    EXPECT_FALSE(devnet::VerifyMessageSignature(message, publicKey, base::Bytes(bare.begin(), bare.end() - 1)));
}

}  // namespace
