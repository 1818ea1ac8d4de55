/*
 * Loads a wallet file into a WalletState, either as an HD wallet from its mnemonic and receive
 * counters or as a single private key, and writes the wallet's members back. Once the file has
 * parsed, each load starts from ResetForLoad, and a failed load leaves no key or mnemonic in the
 * state. Every write goes through UpdateWalletFile: it locks the lock file, re-reads the document,
 * and lets a callback change only its own members. JSON read from the file is held in WipedJson,
 * so its strings are wiped on every return path. LogOnce keeps one process-wide last line shared
 * by all callers.
 */
#include "wallet_file.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "config/config.h"
#include "platform/files.h"
#include "platform/sinks.h"
#include "wallet/keys.h"
#include "wallet/mnemonic.h"
#include "wallet/outpoint.h"
#include "wallet/pairing/binding.h"
#include "wallet/spent_set.h"
#include "wallet/wallet_keys.h"
#include "wallet/wipe.h"

namespace wallet {
namespace {

using Json = nlohmann::json;

// Written as "version" on every HD save; no load here reads it.
constexpr int kHdFileVersion = 2;
// Far more addresses than any wallet hands out; a larger counter would have
// the load derive that many keys while holding the wallet mutex.
constexpr uint64_t kMaxCounter = 100000;

// The file parsed; the raw text is wiped once parsed. Discarded on failure.
Json ReadWalletDocument(const std::string& path) {
    std::string text;
    if (!platform::ReadWholeFile(path, &text)) return Json::value_t::discarded;
    // Parsing runs without exceptions, so unreadable text and non-JSON text both come back
    // discarded, which callers test with is_discarded or is_object.
    Json doc = Json::parse(text, nullptr, false);
    WipeString(text);
    return doc;
}

// Wipes every string of the document when it goes out of scope.
struct WipedJson {
    Json doc;
    // Runs on every return, including the early failures of LoadFile and UpdateWalletFile.
    ~WipedJson() { WipeJson(doc); }
};

// The lock that orders every change to one wallet file between the game and
// Satchel: byte 0 of "<file>.lock" beside it, held from the re-read to the rename.
struct WalletFileLock {
    int fd;
    // A negative fd means the lock could not be had, and UpdateWalletFile then refuses to write.
    // The lock lasts as long as this object.
    explicit WalletFileLock(const std::string& walletPath) : fd(platform::OpenLockedFile(walletPath + ".lock", 0600)) {}
    ~WalletFileLock() { platform::CloseLockedFile(fd); }
    WalletFileLock(const WalletFileLock&) = delete;
    WalletFileLock& operator=(const WalletFileLock&) = delete;
};

// A missing member and a non-string one both read as empty, the same as an empty string.
std::string Text(const Json& doc, const char* key) {
    const auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Flag(const Json& doc, const char* key) {
    const auto it = doc.find(key);
    return it != doc.end() && it->is_boolean() && it->get<bool>();
}

struct Counters {
    std::array<uint32_t, kRecvCounters> recv{};
    // Absent is kept apart from 0 so that ShownIndex can default to the highest receive index.
    std::optional<uint32_t> show;
};

// A counter: a non-negative JSON integer; anything else reads as absent.
std::optional<uint64_t> Counter(const Json& value) {
    // Integers parsed from non-negative literals are unsigned. Negative ones and floats such as
    // 3.5 read as absent.
    if (value.is_number_unsigned()) return value.get<uint64_t>();
    if (value.is_number_integer() && value.get<int64_t>() >= 0) return static_cast<uint64_t>(value.get<int64_t>());
    return std::nullopt;
}

base::Error CounterTooLarge(const char* member, uint64_t value) {
    return base::Fail(base::ErrorKind::Invalid,
                      std::string("its \"") + member + "\" counter is " + std::to_string(value) + ", above the " +
                          std::to_string(kMaxCounter) +
                          " addresses a wallet can use, so the file is damaged: restore the wallet from its words");
}

// "recv" and "show"; a counter above kMaxCounter fails the read.
base::Result<Counters> ReadCounters(const Json& doc) {
    Counters counters;
    if (const auto it = doc.find("recv"); it != doc.end() && it->is_array()) {
        // Elements past kRecvCounters are ignored and missing ones stay 0. An element that is not
        // a counter reads as 0, but one above kMaxCounter fails the whole read.
        for (size_t i = 0; i < kRecvCounters && i < it->size(); ++i) {
            const uint64_t n = Counter((*it)[i]).value_or(0);
            if (n > kMaxCounter) return CounterTooLarge("recv", n);
            counters.recv[i] = static_cast<uint32_t>(n);
        }
    }
    if (const auto it = doc.find("show"); it != doc.end()) {
        // A "show" that is not a counter stays absent rather than failing the read.
        const std::optional<uint64_t> n = Counter(*it);
        if (n && *n > kMaxCounter) return CounterTooLarge("show", *n);
        if (n) counters.show = static_cast<uint32_t>(*n);
    }
    return counters;
}

// "show" clamped to R; R when absent.
uint32_t ShownIndex(const Counters& counters, uint32_t r) { return std::min(counters.show.value_or(r), r); }

std::vector<OwnedInscription> ReadOwned(const Json& doc) {
    std::vector<OwnedInscription> owned;
    const auto it = doc.find("ord_owned");
    if (it == doc.end() || !it->is_array()) return owned;
    for (const Json& e : *it) {
        if (!e.is_object()) continue;
        OwnedInscription o;
        o.origin = Text(e, "origin");
        o.txid = Text(e, "txid");
        // The index is taken only when it is unsigned and fits 32 bits; otherwise the default of
        // OwnedInscription stays.
        if (const auto v = e.find("vout"); v != e.end() && v->is_number_unsigned() && v->get<uint64_t>() <= UINT32_MAX)
            o.vout = v->get<uint32_t>();
        o.type = Text(e, "type");
        o.address = Text(e, "address");
        o.name = Text(e, "name");
        o.icon = Text(e, "icon");
        o.hidden = Flag(e, "hidden");
        o.created = Flag(e, "created");
        owned.push_back(std::move(o));
    }
    return owned;
}

std::vector<Contact> ReadContacts(const Json& doc) {
    std::vector<Contact> contacts;
    const auto it = doc.find("contacts");
    if (it == doc.end() || !it->is_array()) return contacts;
    for (const Json& e : *it)
        if (e.is_object()) contacts.push_back({Text(e, "dest"), Text(e, "note")});
    return contacts;
}

Json OwnedJson(const std::vector<OwnedInscription>& owned) {
    Json list = Json::array();
    for (const OwnedInscription& o : owned) {
        Json e = {{"origin", o.origin},   {"txid", o.txid}, {"vout", o.vout}, {"type", o.type},
                  {"address", o.address}, {"name", o.name}, {"icon", o.icon}, {"created", o.created}};
        // Only a true hidden is written; ReadOwned reads an absent one as false, so the value
        // survives a save and load.
        if (o.hidden) e["hidden"] = true;
        list.push_back(std::move(e));
    }
    return list;
}

Json ContactsJson(const std::vector<Contact>& contacts) {
    Json list = Json::array();
    for (const Contact& c : contacts) list.push_back({{"dest", c.dest}, {"note", c.note}});
    return list;
}

// Clears what a (re)load fills in.
void ResetForLoad(WalletState& w) {
    WipeString(w.mnemonic);
    w.receivePrivateKey.Reset();
    WipeKeyCaches(w);
    w.hd = false;
    w.backup = false;
    w.receivePublicKey.clear();
    w.receiveAddress.clear();
    w.identityPublicKey.clear();
    w.identityAddress.clear();
    w.ordinalsAddress.clear();
    w.paymail.clear();
    w.ordAvatar.clear();
    w.ordOwned.clear();
    w.contacts.clear();
    w.recv = {};
    w.show = 0;
}

base::Error Damaged(const char* what) {
    return base::Fail(base::ErrorKind::Invalid,
                      std::string(what) + ": restore the wallet from its words, or from a backup of the file");
}

base::Result<void> LoadHd(WalletState& w, const Json& doc) {
    // Counters are checked before the mnemonic is copied out, so a damaged counter fails with
    // nothing secret in memory.
    const base::Result<Counters> counters = ReadCounters(doc);
    if (!counters) return counters.error();
    // Relies on the caller having checked with IsHdDocument that "mnemonic" is present and is a
    // string.
    w.mnemonic = doc["mnemonic"].get<std::string>();
    if (!ValidateMnemonic(w.mnemonic)) {
        WipeString(w.mnemonic);
        return Damaged("its words are not a valid mnemonic");
    }
    w.hd = true;
    w.backup = Flag(doc, "backup");
    w.recv = counters->recv;
    w.show = ShownIndex(*counters, w.HighestReceiveIndex());
    w.paymail = Text(doc, "paymail");
    w.ordAvatar = Text(doc, "ord_avatar");
    w.ordOwned = ReadOwned(doc);
    w.contacts = ReadContacts(doc);
    if (RefreshDerivedKeys(w)) return {};
    // A failed derivation clears everything filled in above and wipes the mnemonic again.
    ResetForLoad(w);
    return base::Fail(base::ErrorKind::Failed, "its keys could not be derived from its words");
}

base::Result<void> LoadSingleKey(WalletState& w, const Json& doc) {
    std::string priv = Text(doc, "priv");
    std::string pub = Text(doc, "pub");
    std::string address = Text(doc, "address");
    w.paymail = Text(doc, "paymail");
    w.ordAvatar = Text(doc, "ord_avatar");
    w.ordOwned = ReadOwned(doc);
    w.contacts = ReadContacts(doc);
    // A key that is not 32 bytes of hex can never sign; refuse it at load.
    std::optional<SecretKey> key = SecretKey::FromHex(priv);
    bool ok = key.has_value();
    // pub is derived from the key only when the file has none, and address from pub only when it
    // is missing; an empty derivation result counts as failure. A pub or address present in the
    // file is taken as it stands.
    if (ok && pub.empty()) ok = !(pub = PublicKeyFromPrivate(*key)).empty();
    if (ok && address.empty()) ok = !(address = AddressFromPublicKey(pub)).empty();
    if (!ok) {
        WipeString(priv);
        ResetForLoad(w);
        return Damaged("it holds neither valid words nor a valid private key");
    }
    w.receivePrivateKey = std::move(*key);
    WipeString(priv);
    w.receivePublicKey = pub;
    w.receiveAddress = address;
    return {};
}

bool IsHdDocument(const Json& doc) {
    const auto mnemonic = doc.find("mnemonic");
    // Only a string "mnemonic" decides the kind, even if "priv" is present too.
    return mnemonic != doc.end() && mnemonic->is_string();
}

base::Result<void> LoadFile(WalletState& wallet, const std::string& path, const std::string& id) {
    WipedJson file{ReadWalletDocument(path)};
    // Returns before ResetForLoad, so an unreadable file leaves whatever wallet was already in the
    // state.
    if (file.doc.is_discarded())
        return base::Fail(base::ErrorKind::Unavailable, "the wallet file " + path +
                                                            " is missing or is not JSON: restore the wallet "
                                                            "from its words, or from a backup of the file");
    ResetForLoad(wallet);
    wallet.boundWalletId = id;
    // A JSON value that is not an object fails as Damaged. An object with a string mnemonic loads
    // as HD, and any other object as a single key.
    base::Result<void> loaded = !file.doc.is_object()    ? Damaged("it is not a JSON object")
                                : IsHdDocument(file.doc) ? LoadHd(wallet, file.doc)
                                                         : LoadSingleKey(wallet, file.doc);
    // The kind of the inner failure is kept, and its message is prefixed with the path.
    if (!loaded) return base::Fail(loaded.kind(), "the wallet file " + path + " will not load: " + loaded.message());
    // Coins spent before a restart may still be listed by the explorer.
    LoadSpentSet(wallet, UnixSeconds());
    return {};
}

// The game loads its wallet again and again (every status refresh): a reason
// it will not load reaches the log once, not at every try; an empty line
// (a load that worked) lets the next failure be logged again.
void LogOnce(const std::string& line) {
    // Both statics are shared by every caller in the process; the mutex orders their reads and
    // writes of last.
    static std::mutex mutex;
    static std::string last;
    std::lock_guard<std::mutex> lock(mutex);
    // Example: the same reason twice is logged once. A success in between passes an empty line, so
    // the third one is logged again.
    if (line == last) return;
    last = line;
    if (!line.empty()) platform::LogLine(line + "\n");
}

// Replaces the members the game writes with the wallet's own.
void WriteWalletMembers(const WalletState& wallet, Json& doc) {
    // Every listed member is wiped and erased first. Saving an HD wallet therefore drops a stale
    // "priv" and "pub", and an empty alias or avatar removes its member instead of leaving the old
    // value.
    for (const char* member : {"version", "mnemonic", "backup", "recv", "show", "identity", "address", "paymail",
                               "ord_avatar", "ord_owned", "priv", "pub", "contacts"}) {
        if (const auto it = doc.find(member); it != doc.end()) {
            WipeJson(*it);
            doc.erase(it);
        }
    }
    if (wallet.hd) {
        doc["version"] = kHdFileVersion;
        doc["mnemonic"] = wallet.mnemonic;
        doc["backup"] = wallet.backup;
        doc["recv"] = wallet.recv;
        doc["show"] = wallet.show;
        doc["identity"] = wallet.identityAddress;
        doc["address"] = wallet.receiveAddress;
    } else {
        doc["priv"] = wallet.receivePrivateKey.Hex();
        doc["pub"] = wallet.receivePublicKey;
        doc["address"] = wallet.receiveAddress;
    }
    // The alias is written for both kinds of wallet: a single-key file read
    // with one must not lose it on the way back.
    if (!wallet.paymail.empty()) doc["paymail"] = wallet.paymail;
    if (!wallet.ordAvatar.empty()) doc["ord_avatar"] = wallet.ordAvatar;
    doc["ord_owned"] = OwnedJson(wallet.ordOwned);
    doc["contacts"] = ContactsJson(wallet.contacts);
}

}  // namespace

bool LoadWallet(WalletState& wallet) {
    // Once the wallet is loaded, the file is not read again here; RereadWalletMembers or
    // UnloadWallet is what picks up changes.
    if (wallet.Loaded()) return true;
    const std::string id = pairing::BoundWalletId();
    if (id.empty()) return false;
    const base::Result<void> loaded = LoadFile(wallet, pairing::WalletFilePath(), id);
    // A success passes an empty line, so the next failure is logged even if it repeats an earlier
    // one.
    LogOnce(loaded ? std::string() : loaded.message());
    return loaded.ok();
}

base::Result<void> LoadWalletFile(const std::string& path, WalletState& wallet, const std::string& walletId) {
    return LoadFile(wallet, path, walletId);
}

base::Result<void> UpdateWalletFile(const std::string& path, const std::function<void(Json& doc)>& change) {
    const std::string folder = platform::ParentFolder(path);
    // The folder must exist before the lock file beside the wallet file can be opened.
    if (!platform::MakeFolders(folder))
        return base::Fail(base::ErrorKind::Unavailable,
                          "could not make the wallet folder " + folder + ": check that the data folder is writable");
    // Held until return, so the re-read, change and write below form one step against the other
    // program.
    const WalletFileLock lock(path);
    if (lock.fd < 0)
        return base::Fail(
            base::ErrorKind::Unavailable,
            "could not lock " + path + ".lock for writing the wallet: check that " + folder + " is writable");
    // Re-read under the lock: whatever the other program wrote since this
    // one last read the file is kept, and only `change` is applied to it.
    WipedJson file{Json::object()};
    if (platform::PathExists(path)) {
        file.doc = ReadWalletDocument(path);
        // Unreadable or non-object content fails here before change runs, so nothing is written
        // over it.
        if (!file.doc.is_object())
            return base::Fail(base::ErrorKind::Invalid, "the wallet file " + path +
                                                            " is damaged and was left as it is: restore the wallet "
                                                            "from its words, or from a backup of the file");
    }
    change(file.doc);
    // Indented output; the text copy is wiped whether or not the write worked.
    std::string text = file.doc.dump(2);
    const bool written = platform::WriteFileAtomically(path, text, 0600);
    WipeString(text);
    if (!written)
        return base::Fail(base::ErrorKind::Failed,
                          "could not write " + path + ": check that it is writable and the disk not full");
    return {};
}

bool SaveWallet(WalletState& wallet) {
    // With nothing bound there is no path to write to, so this answers false without touching any
    // file.
    if (pairing::BoundWalletId().empty()) return false;
    return SaveWalletFile(pairing::WalletFilePath(), wallet);
}

bool SaveWalletFile(const std::string& path, WalletState& wallet) {
    return UpdateWalletFile(path, [&](Json& doc) { WriteWalletMembers(wallet, doc); }).ok();
}

void RereadWalletMembers(WalletState& wallet) {
    if (!wallet.Loaded()) return;
    WipedJson file{ReadWalletDocument(pairing::WalletFilePath())};
    // A missing or damaged file changes nothing in memory.
    if (!file.doc.is_object()) return;
    // Text gives empty for a missing member, so an alias removed from the file is removed here
    // too.
    wallet.paymail = Text(file.doc, "paymail");
    wallet.ordAvatar = Text(file.doc, "ord_avatar");
    if (!wallet.hd) return;
    // A counter gone out of bounds keeps the ones in memory.
    const base::Result<Counters> counters = ReadCounters(file.doc);
    if (!counters) {
        LogOnce("the wallet file " + pairing::WalletFilePath() + " kept its old counters: " + counters.message());
        return;
    }
    const auto oldRecv = wallet.recv;
    const uint32_t oldShow = wallet.show;
    wallet.recv = counters->recv;
    wallet.show = ShownIndex(*counters, wallet.HighestReceiveIndex());
    // Keys are derived again only when a counter moved.
    if (wallet.recv != oldRecv || wallet.show != oldShow) RefreshDerivedKeys(wallet);
}

WalletSummary WalletInfo(WalletState& wallet) {
    WalletSummary info;
    std::string alias;
    if (wallet.Loaded()) {
        info.address = wallet.receiveAddress;
        info.hd = wallet.hd;
        alias = wallet.paymail;
    } else {
        // When not loaded, the summary comes from the file with its problem filled in; a loaded
        // wallet leaves problem empty.
        return WalletFileInfo(pairing::WalletFilePath());
    }
    if (!alias.empty()) info.paymail = alias + "@" + config::GetConfig().paymailDomain;
    return info;
}

WalletSummary WalletFileInfo(const std::string& path) {
    WalletSummary info;
    WipedJson file{ReadWalletDocument(path)};
    if (!file.doc.is_object()) {
        info.problem = "its file is missing or damaged";
        return info;
    }
    // The mnemonic is not validated here; only damaged counters show as a problem, and only for an
    // HD file.
    info.hd = IsHdDocument(file.doc);
    if (const base::Result<Counters> counters = ReadCounters(file.doc); info.hd && !counters)
        info.problem = counters.message();
    // The address is the one written in the file, not derived, so a single-key file without one
    // gives an empty address.
    info.address = Text(file.doc, "address");
    const std::string alias = Text(file.doc, "paymail");
    if (!alias.empty()) info.paymail = alias + "@" + config::GetConfig().paymailDomain;
    return info;
}

void UnloadWallet(WalletState& wallet) {
    // ResetForLoad clears the key material; the lines after it set the coin bookkeeping back to
    // its starting values, so the next load starts from none.
    ResetForLoad(wallet);
    wallet.boundWalletId.clear();
    wallet.shownBalance = -1;
    wallet.expectedBalance = -1;
    wallet.lastPaymentNs = 0;
    wallet.spent.clear();
    wallet.pendingChange.clear();
    wallet.lastRecordedSpendTxid.clear();
    wallet.utxoCache.clear();
    wallet.lastFetchError.clear();
    wallet.ordinalsSnapshots.clear();
    wallet.snapshotsStaleNs = 0;
}

}  // namespace wallet
