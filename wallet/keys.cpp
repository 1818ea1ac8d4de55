#include "keys.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>

#include "base/bytes.h"
#include "base/hash.h"
#include "wallet/base58.h"
#include "wallet/openssl_util.h"

namespace wallet {
namespace {

using namespace ossl;

constexpr uint8_t kMainNetP2pkh = 0x00;

// The private scalar; nothing unless 1 <= d < n.
Bn PrivateScalar(const uint8_t key[32], const EC_GROUP* group) {
    Bn d = SecretBn();
    if (!d || !BN_bin2bn(key, 32, d.get())) return nullptr;
    if (BN_is_zero(d.get()) || BN_cmp(d.get(), EC_GROUP_get0_order(group)) >= 0) return nullptr;
    return d;
}

std::optional<PublicKeyBytes> EncodePoint(const EC_GROUP* group, const EC_POINT* point, BN_CTX* ctx) {
    PublicKeyBytes out{};
    if (EC_POINT_is_at_infinity(group, point)) return std::nullopt;
    if (EC_POINT_point2oct(group, point, POINT_CONVERSION_COMPRESSED, out.data(), out.size(), ctx) != out.size())
        return std::nullopt;
    return out;
}

// The private key in the form the signing interface takes. Signing needs no
// public point, and leaving it out saves a point multiplication per signature.
Pkey MakeSigningKey(const BIGNUM* d) {
    ParamBld bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "secp256k1", 0) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, d))
        return nullptr;
    Params params(OSSL_PARAM_BLD_to_param(bld.get()));
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1)
        return nullptr;
    return Pkey(key);
}

Pkey MakeVerifyingKey(const base::Bytes& pub) {
    ParamBld bld(OSSL_PARAM_BLD_new());
    if (!bld || !OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "secp256k1", 0) ||
        !OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, pub.data(), pub.size()))
        return nullptr;
    Params params(OSSL_PARAM_BLD_to_param(bld.get()));
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    return Pkey(key);
}

bool ToFixed32(const BIGNUM* n, std::array<uint8_t, 32>& out) { return BN_bn2binpad(n, out.data(), 32) == 32; }

}  // namespace

std::optional<PublicKeyBytes> PublicKeyOf(const uint8_t privateKey[32]) {
    Group group = Secp256k1();
    BnCtx ctx(BN_CTX_secure_new());
    if (!group || !ctx) return std::nullopt;
    Bn d = PrivateScalar(privateKey, group.get());
    Point q(EC_POINT_new(group.get()));
    if (!d || !q || !EC_POINT_mul(group.get(), q.get(), d.get(), nullptr, nullptr, ctx.get())) return std::nullopt;
    return EncodePoint(group.get(), q.get(), ctx.get());
}

std::string PublicKeyFromPrivate(const std::string& privateKeyHex) {
    base::Bytes key = base::HexDecode(privateKeyHex);
    std::optional<PublicKeyBytes> pub;
    if (key.size() == 32) pub = PublicKeyOf(key.data());
    OPENSSL_cleanse(key.data(), key.size());
    return pub ? base::HexEncode(pub->data(), pub->size()) : std::string();
}

std::string AddressFromPublicKey(const std::string& publicKeyHex) {
    const base::Bytes pub = base::HexDecode(publicKeyHex);
    if (pub.size() != 33) return {};
    return EncodeAddress(kMainNetP2pkh, base::Hash160Of(pub.data(), pub.size()));
}

std::optional<RawSignature> SignDigestRaw(const std::string& privateKeyHex, const base::Hash256& digest) {
    base::Bytes key = base::HexDecode(privateKeyHex);
    struct Cleanse {
        base::Bytes& key;
        ~Cleanse() { OPENSSL_cleanse(key.data(), key.size()); }
    } cleanse{key};
    if (key.size() != 32) return std::nullopt;

    Group group = Secp256k1();
    if (!group) return std::nullopt;
    Bn d = PrivateScalar(key.data(), group.get());
    Pkey pkey = d ? MakeSigningKey(d.get()) : nullptr;
    PkeyCtx ctx(pkey ? EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr) : nullptr);
    size_t derSize = 0;
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
        EVP_PKEY_sign(ctx.get(), nullptr, &derSize, digest.data(), digest.size()) != 1)
        return std::nullopt;
    base::Bytes der(derSize);
    if (EVP_PKEY_sign(ctx.get(), der.data(), &derSize, digest.data(), digest.size()) != 1 || derSize == 0)
        return std::nullopt;
    const uint8_t* p = der.data();
    Sig sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(derSize)));
    if (!sig) return std::nullopt;

    // Low S: of the two valid values s and n - s the smaller one is the only
    // form the network relays.
    const BIGNUM* order = EC_GROUP_get0_order(group.get());
    Bn half(BN_new()), s(BN_dup(ECDSA_SIG_get0_s(sig.get())));
    if (!half || !s || !BN_rshift1(half.get(), order)) return std::nullopt;
    if (BN_cmp(s.get(), half.get()) > 0 && !BN_sub(s.get(), order, s.get())) return std::nullopt;

    RawSignature out;
    if (!ToFixed32(ECDSA_SIG_get0_r(sig.get()), out.r) || !ToFixed32(s.get(), out.s)) return std::nullopt;
    return out;
}

base::Bytes EncodeDerSignature(const RawSignature& signature) {
    Sig sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(signature.r.data(), 32, nullptr);
    BIGNUM* s = BN_bin2bn(signature.s.data(), 32, nullptr);
    if (!sig || !r || !s || !ECDSA_SIG_set0(sig.get(), r, s)) {
        BN_free(r);
        BN_free(s);
        return {};
    }
    unsigned char* der = nullptr;
    const int size = i2d_ECDSA_SIG(sig.get(), &der);
    if (size <= 0) return {};
    base::Bytes out(der, der + size);
    OPENSSL_free(der);
    return out;
}

base::Bytes SignDigest(const std::string& privateKeyHex, const base::Hash256& digest) {
    const std::optional<RawSignature> sig = SignDigestRaw(privateKeyHex, digest);
    return sig ? EncodeDerSignature(*sig) : base::Bytes();
}

bool VerifyDigest(const base::Bytes& publicKey, const base::Hash256& digest, const base::Bytes& derSignature) {
    if (publicKey.size() != 33 || derSignature.empty()) return false;
    Pkey pkey = MakeVerifyingKey(publicKey);
    PkeyCtx ctx(pkey ? EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr) : nullptr);
    return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
           EVP_PKEY_verify(ctx.get(), derSignature.data(), derSignature.size(), digest.data(), digest.size()) == 1;
}

std::optional<PublicKeyBytes> RecoverPublicKey(const base::Hash256& digest, const RawSignature& signature,
                                               int recoveryId) {
    if (recoveryId < 0 || recoveryId > 3) return std::nullopt;
    Group group = Secp256k1();
    BnCtx ctx(BN_CTX_new());
    if (!group || !ctx) return std::nullopt;
    const BIGNUM* n = EC_GROUP_get0_order(group.get());
    Bn r(BN_bin2bn(signature.r.data(), 32, nullptr)), s(BN_bin2bn(signature.s.data(), 32, nullptr));
    Bn e(BN_bin2bn(digest.data(), 32, nullptr)), p(BN_new()), x(BN_new());
    Bn rInv(BN_new()), u1(BN_new()), u2(BN_new());
    if (!r || !s || !e || !p || !x || !rInv || !u1 || !u2) return std::nullopt;
    // r and s outside [1, n-1] belong to no signature.
    if (BN_is_zero(r.get()) || BN_is_zero(s.get()) || BN_cmp(r.get(), n) >= 0 || BN_cmp(s.get(), n) >= 0)
        return std::nullopt;

    // x = r (+ n for ids 2 and 3) must be a field element.
    if (!EC_GROUP_get_curve(group.get(), p.get(), nullptr, nullptr, ctx.get()) || !BN_copy(x.get(), r.get()))
        return std::nullopt;
    if ((recoveryId & 2) && !BN_add(x.get(), x.get(), n)) return std::nullopt;
    if (BN_cmp(x.get(), p.get()) >= 0) return std::nullopt;

    Point R(EC_POINT_new(group.get())), Q(EC_POINT_new(group.get()));
    if (!R || !Q || !EC_POINT_set_compressed_coordinates(group.get(), R.get(), x.get(), recoveryId & 1, ctx.get()))
        return std::nullopt;

    // Q = r^-1 (sR - eG) = (-e r^-1 mod n) G + (s r^-1 mod n) R
    if (!BN_mod_inverse(rInv.get(), r.get(), n, ctx.get()) ||
        !BN_mod_mul(u1.get(), e.get(), rInv.get(), n, ctx.get()) ||
        (!BN_is_zero(u1.get()) && !BN_sub(u1.get(), n, u1.get())) ||
        !BN_mod_mul(u2.get(), s.get(), rInv.get(), n, ctx.get()) ||
        !EC_POINT_mul(group.get(), Q.get(), u1.get(), R.get(), u2.get(), ctx.get()))
        return std::nullopt;
    return EncodePoint(group.get(), Q.get(), ctx.get());
}

}  // namespace wallet
