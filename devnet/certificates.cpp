/*
 * Keeps a local certificate authority, and a server certificate signed by it, as PEM files in one
 * folder. EnsureCertificates checks the names, loads whatever files exist and tests the CA with
 * UsableCa. A failing CA is issued again, and that forces a new server certificate too. Otherwise
 * the server pair is tested against the CA and the requested names, and issued again only when it
 * falls short. New keys are P-256 EC keys, and each file goes through WriteFileAtomically with
 * mode 0600 for keys and 0644 for certificates. Probing calls clear OpenSSL's error queue, so
 * OpenSslError reports only the failure it follows.
 */
#include "devnet/certificates.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/buffer.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

namespace devnet {
namespace {

// The CA's lifetime in days, passed to NewCertificate.
constexpr long kCaDays = 3650;
// The server certificate's lifetime in days. It is short beside the CA's, because the server
// certificate can be issued again under the same CA.
constexpr long kServerDays = 825;
// A certificate that would run out within a day is replaced now rather than
// in the middle of a session.
constexpr time_t kMinRemainingSeconds = 24 * 60 * 60;
// Tolerates a client clock slightly behind ours.
constexpr long kBackdateSeconds = 60 * 60;
// This goes into the O field of every subject. kCaName is the CA's CN.
constexpr const char* kOrganisation = "Orbweave devnet";
constexpr const char* kCaName = "Orbweave devnet CA";

// Turns an OpenSSL free function into a unique_ptr deleter, so each wrapped type is released by
// its own function.
template <auto Fn>
struct Deleter {
    template <class T>
    void operator()(T* p) const {
        Fn(p);
    }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using BnPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;

// Takes the earliest queued OpenSSL error code and then clears the rest of the queue. When the
// queue is empty, the message is only `what`.
base::Error OpenSslError(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return base::Fail(base::ErrorKind::Failed, what);
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return base::Fail(base::ErrorKind::Failed, what + ": " + text);
}

// Never ask a terminal for a pass phrase: our keys are written without one,
// and anything else in the folder is treated as broken.
int NoPassphrase(char*, int, int, void*) { return 0; }

// Gives nullptr when the file is missing or holds no PEM certificate. The queue is cleared so a
// missing file does not show up in a later OpenSslError.
X509Ptr LoadCertificate(const std::string& path) {
    BioPtr bio(BIO_new_file(path.c_str(), "r"));
    X509Ptr cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, NoPassphrase, nullptr) : nullptr);
    ERR_clear_error();
    return cert;
}

// Works like LoadCertificate. Because of NoPassphrase, an encrypted key loads as nullptr.
KeyPtr LoadKey(const std::string& path) {
    BioPtr bio(BIO_new_file(path.c_str(), "r"));
    KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr) : nullptr);
    ERR_clear_error();
    return key;
}

bool IsAddress(const std::string& name) {
    ASN1_OCTET_STRING* ip = a2i_IPADDRESS(name.c_str());
    ERR_clear_error();
    const bool isAddress = ip != nullptr;
    ASN1_OCTET_STRING_free(ip);
    return isAddress;
}

// Host names go into an IA5String; anything outside printable ASCII, or with
// spaces, is a caller's mistake rather than a name.
bool IsPlausibleName(const std::string& name) {
    // A DNS name has at most 253 characters.
    if (name.empty() || name.size() > 253) return false;
    for (unsigned char c : name) {
        // This rejects control bytes, space (0x20), DEL (0x7f) and every byte above ASCII.
        if (c <= 0x20 || c >= 0x7f) return false;
    }
    return true;
}

// notBefore must already have passed, and notAfter must lie beyond now plus one day. A certificate
// that ends in 12 hours fails, so it is issued again.
bool StillValid(const X509* cert) {
    time_t soon = std::time(nullptr) + kMinRemainingSeconds;
    return X509_cmp_current_time(X509_get0_notBefore(cert)) < 0 && X509_cmp_time(X509_get0_notAfter(cert), &soon) > 0;
}

// The key must match the certificate, the certificate must be a CA, its self-signature must verify
// under that key, and it must stay valid. A null certificate or key fails before any OpenSSL call.
bool UsableCa(const X509* cert, EVP_PKEY* key) {
    const bool ok = cert && key && X509_check_private_key(cert, key) == 1 &&
                    X509_check_ca(const_cast<X509*>(cert)) >= 1 && X509_verify(const_cast<X509*>(cert), key) == 1 &&
                    StillValid(cert);
    ERR_clear_error();
    return ok;
}

// Addresses are compared with the IP entries of subjectAltName. Other names are matched as hosts
// with wildcards off, so a "*.example" entry does not cover "a.example".
bool CoversName(X509* cert, const std::string& name) {
    if (IsAddress(name)) return X509_check_ip_asc(cert, name.c_str(), 0) == 1;
    return X509_check_host(cert, name.data(), name.size(), X509_CHECK_FLAG_NO_WILDCARDS, nullptr) == 1;
}

// Besides key and validity, the certificate must name `ca` as issuer and verify under the CA's
// public key. Each requested name is then checked, and the loop stops at the first name not
// covered.
bool UsableServer(X509* ca, X509* cert, EVP_PKEY* key, const std::vector<std::string>& names) {
    bool ok = cert && key && X509_check_private_key(cert, key) == 1 && X509_check_issued(ca, cert) == X509_V_OK &&
              X509_verify(cert, X509_get0_pubkey(ca)) == 1 && StillValid(cert);
    for (size_t i = 0; ok && i < names.size(); ++i) ok = CoversName(cert, names[i]);
    ERR_clear_error();
    return ok;
}

// Gives nullptr when key generation fails, and callers test for that.
KeyPtr NewKey() { return KeyPtr(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

// A 16-byte random serial. It fails only when the random generator or the BIGNUM conversion fails.
bool SetRandomSerial(X509* cert) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
    // Clearing the top bit keeps the DER integer positive, and setting 0x40 keeps the first byte
    // nonzero, so all 16 bytes count. For example, 0xFF becomes 0x7F and 0x00 becomes 0x40.
    bytes[0] = (bytes[0] & 0x7f) | 0x40;  // positive and never zero
    BnPtr bn(BN_bin2bn(bytes, sizeof bytes, nullptr));
    return bn && BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert)) != nullptr;
}

// Adds O and CN to the subject. The CN is cut to 64 characters, the most that field holds, while
// the full names go into subjectAltName.
bool SetSubject(X509* cert, const std::string& commonName) {
    X509_NAME* name = X509_get_subject_name(cert);
    auto add = [&](const char* field, const std::string& value) {
        return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0) == 1;
    };
    return add("O", kOrganisation) && add("CN", commonName.substr(0, 64));
}

// Sets version 3, a random serial, a start one hour back, an end `days` from now, the public key
// and the subject. The issuer, the extensions and the signature are left to the caller.
X509Ptr NewCertificate(EVP_PKEY* key, const std::string& commonName, long days) {
    X509Ptr cert(X509_new());
    if (!cert || X509_set_version(cert.get(), X509_VERSION_3) != 1 || !SetRandomSerial(cert.get()) ||
        !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kBackdateSeconds) ||
        !X509_time_adj_ex(X509_getm_notAfter(cert.get()), static_cast<int>(days), 0, nullptr) ||
        X509_set_pubkey(cert.get(), key) != 1 || !SetSubject(cert.get(), commonName)) {
        return nullptr;
    }
    return cert;
}

// Passing `issuer` in the context lets values such as "hash" and "keyid:always" derive key
// identifiers from the right certificates. There is no config database, so values must stand on
// their own.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Built as GENERAL_NAMEs rather than through a "DNS:a,IP:b" text so that no
// name can smuggle in another entry.
bool AddAltNames(X509* cert, const std::vector<std::string>& names) {
    // The stack owns each entry pushed onto it, and GENERAL_NAMES_free releases them all at the
    // end. An entry that fails before the push is freed on the spot.
    GENERAL_NAMES* all = sk_GENERAL_NAME_new_null();
    if (!all) return false;
    bool ok = true;
    for (const std::string& name : names) {
        GENERAL_NAME* entry = GENERAL_NAME_new();
        if (!entry) {
            ok = false;
            break;
        }
        // Text that parses as an address becomes an IP entry. Anything else becomes a DNS entry
        // holding the name's exact bytes.
        if (ASN1_OCTET_STRING* ip = a2i_IPADDRESS(name.c_str())) {
            GENERAL_NAME_set0_value(entry, GEN_IPADD, ip);
        } else {
            // The failed parse queued an error, which is cleared so it does not stick to later
            // calls.
            ERR_clear_error();
            ASN1_IA5STRING* dns = ASN1_IA5STRING_new();
            if (!dns || ASN1_STRING_set(dns, name.data(), static_cast<int>(name.size())) != 1) {
                ASN1_IA5STRING_free(dns);
                GENERAL_NAME_free(entry);
                ok = false;
                break;
            }
            GENERAL_NAME_set0_value(entry, GEN_DNS, dns);
        }
        if (sk_GENERAL_NAME_push(all, entry) <= 0) {
            GENERAL_NAME_free(entry);
            ok = false;
            break;
        }
    }
    // The stack is encoded into a new extension here, so `all` is still freed below whether this
    // succeeds or not.
    ok = ok && X509_add1_ext_i2d(cert, NID_subject_alt_name, all, 0, X509V3_ADD_DEFAULT) == 1;
    GENERAL_NAMES_free(all);
    return ok;
}

// Writes through a temporary file and a rename, so a crash never leaves half
// a PEM file behind; `mode` is applied before any byte is written.
base::Result<void> WriteFileAtomically(const std::string& path, const char* data, size_t size, mode_t mode) {
    // The temporary name is fixed. A leftover from an earlier crash is removed first, so the
    // O_EXCL open can succeed.
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    // O_EXCL and O_NOFOLLOW refuse any file or symlink that appears at the temporary path between
    // the unlink and the open.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    // fchmod sets the exact mode whatever the umask removed at open.
    if (fd < 0 || ::fchmod(fd, mode) != 0) {
        base::Error error =
            base::Fail(base::ErrorKind::Unavailable, "cannot create " + temp + ": " + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return error;
    }
    size_t done = 0;
    // The loop retries on EINTR. A zero-length or failed write ends it with `done` short of
    // `size`, and that fails the check below.
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = done == size && ::fsync(fd) == 0;
    // errno is saved before close can overwrite it. The error message uses the saved value when
    // writing or fsync failed, and the current errno when rename failed.
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        base::Error error = base::Fail(base::ErrorKind::Unavailable,
                                       "cannot write " + path + ": " + std::strerror(written ? errno : savedErrno));
        ::unlink(temp.c_str());
        return error;
    }
    return {};
}

// The PEM text of a private key lives only in a secure-memory BIO, which is
// cleared before it is freed.
base::Result<void> WriteKey(const std::string& path, EVP_PKEY* key) {
    // PEM_write_bio_PrivateKey is given no cipher, so the key is written unencrypted, which is
    // what LoadKey with NoPassphrase expects.
    BioPtr bio(BIO_new(BIO_s_secmem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return OpenSslError("cannot encode " + path);
    }
    BUF_MEM* mem = nullptr;
    BIO_get_mem_ptr(bio.get(), &mem);
    base::Result<void> written = WriteFileAtomically(path, mem->data, mem->length, 0600);
    // The buffer is wiped whether or not the file write succeeded.
    OPENSSL_cleanse(mem->data, mem->length);
    return written;
}

// Certificates are public, so a plain memory BIO is used and the file is readable by everyone
// (0644).
base::Result<void> WriteCertificate(const std::string& path, X509* cert) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) return OpenSslError("cannot encode " + path);
    BUF_MEM* mem = nullptr;
    BIO_get_mem_ptr(bio.get(), &mem);
    return WriteFileAtomically(path, mem->data, mem->length, 0644);
}

// Issues a self-signed CA. Its issuer is its own subject, the extensions take the certificate as
// its own issuer, and it signs with its own key. pathlen:0 lets it sign only end-entity
// certificates. The caller's pointers receive the new pair only after both files are written.
base::Result<void> IssueCa(const CertificateFiles& files, X509Ptr* caCert, KeyPtr* caKey) {
    KeyPtr key = NewKey();
    X509Ptr cert = key ? NewCertificate(key.get(), kCaName, kCaDays) : nullptr;
    if (!cert || X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) != 1 ||
        !AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) {
        return OpenSslError("cannot create the devnet CA");
    }
    // The key is written before the certificate. If the certificate write then fails, the next
    // UsableCa finds the key mismatched and issues the CA again.
    if (base::Result<void> written = WriteKey(files.caKey, key.get()); !written) return written;
    if (base::Result<void> written = WriteCertificate(files.caCert, cert.get()); !written) return written;
    *caCert = std::move(cert);
    *caKey = std::move(key);
    return {};
}

// The CN comes from names.front(). EnsureCertificates has already refused an empty list.
base::Result<void> IssueServer(const CertificateFiles& files, X509* ca, EVP_PKEY* caKey,
                               const std::vector<std::string>& names) {
    KeyPtr key = NewKey();
    X509Ptr cert = key ? NewCertificate(key.get(), names.front(), kServerDays) : nullptr;
    // The issuer comes from the CA's subject. The extensions mark a TLS server leaf whose
    // authority key identifier points at the CA's key.
    if (!cert || X509_set_issuer_name(cert.get(), X509_get_subject_name(ca)) != 1 ||
        !AddExtension(cert.get(), ca, NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(cert.get(), ca, NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(cert.get(), ca, NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), ca, NID_subject_key_identifier, "hash") ||
        !AddExtension(cert.get(), ca, NID_authority_key_identifier, "keyid:always") ||
        !AddAltNames(cert.get(), names) || X509_sign(cert.get(), caKey, EVP_sha256()) <= 0) {
        return OpenSslError("cannot create the devnet server certificate");
    }
    if (base::Result<void> written = WriteKey(files.serverKey, key.get()); !written) return written;
    return WriteCertificate(files.serverCert, cert.get());
}

}  // namespace

// The file names are fixed, so every caller with the same folder finds the same four files.
CertificateFiles CertificateFilesIn(const std::string& folder) {
    return {folder + "/ca.pem", folder + "/ca.key", folder + "/server.pem", folder + "/server.key"};
}

// Each name is checked before anything touches the disk, so a bad name leaves the folder
// unchanged.
base::Result<void> EnsureCertificates(const std::string& folder, const std::vector<std::string>& names) {
    if (names.empty()) return base::Fail(base::ErrorKind::Invalid, "no names for the server certificate");
    for (const std::string& name : names) {
        if (!IsPlausibleName(name)) {
            return base::Fail(base::ErrorKind::Invalid, "not a host name or address: '" + name + "'");
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return base::Fail(base::ErrorKind::Unavailable, "cannot create " + folder + ": " + ec.message());

    const CertificateFiles files = CertificateFilesIn(folder);
    X509Ptr ca = LoadCertificate(files.caCert);
    KeyPtr caKey = LoadKey(files.caKey);
    bool freshCa = false;
    // This also fails when either CA file is missing, because the loads then gave nullptr.
    if (!UsableCa(ca.get(), caKey.get())) {
        if (base::Result<void> issued = IssueCa(files, &ca, &caKey); !issued) return issued;
        freshCa = true;
    }

    // A server certificate signed by a replaced CA can no longer chain, so after a new CA the old
    // server files are not even loaded.
    X509Ptr server = freshCa ? nullptr : LoadCertificate(files.serverCert);
    KeyPtr serverKey = freshCa ? nullptr : LoadKey(files.serverKey);
    if (!freshCa && UsableServer(ca.get(), server.get(), serverKey.get(), names)) {
        // Kept files may have been loosened by hand; the keys stay private.
        ::chmod(files.caKey.c_str(), 0600);
        ::chmod(files.serverKey.c_str(), 0600);
        return {};
    }
    // Reached after a new CA, or when the kept server pair fails any check. It reuses the CA now
    // in memory.
    return IssueServer(files, ca.get(), caKey.get(), names);
}

}  // namespace devnet
