#include "wallet_file.h"

#include <nlohmann/json.hpp>

#include "base/bytes.h"
#include "config/config.h"
#include "platform/files.h"
#include "wallet/keys.h"
#include "wallet/mnemonic.h"
#include "wallet/pairing/binding.h"
#include "wallet/spent_set.h"
#include "wallet/wallet_keys.h"
#include "wallet/wipe.h"

namespace wallet {
namespace {

using Json = nlohmann::json;

constexpr int kHdFileVersion = 2;
constexpr uint32_t kMaxIndex = kHardened - 1;  // counters index normal (non-hardened) children

// The file parsed; the raw text is wiped once parsed. Discarded on failure.
Json ReadWalletDocument(const std::string& path) {
    std::string text;
    if (!platform::ReadWholeFile(path, &text)) return Json::value_t::discarded;
    Json doc = Json::parse(text, nullptr, false);
    WipeString(text);
    return doc;
}

// Wipes every string of the document when it goes out of scope.
struct WipedJson {
    Json doc;
    ~WipedJson() { WipeJson(doc); }
};

std::string Text(const Json& doc, const char* key) {
    const auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Flag(const Json& doc, const char* key) {
    const auto it = doc.find(key);
    return it != doc.end() && it->is_boolean() && it->get<bool>();
}

// A counter: a JSON integer within the index range; anything else reads as absent.
std::optional<uint32_t> Counter(const Json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    const int64_t n = value.get<int64_t>();
    if (value.is_number_unsigned() ? value.get<uint64_t>() > kMaxIndex : n < 0 || n > kMaxIndex) return std::nullopt;
    return static_cast<uint32_t>(n);
}

std::array<uint32_t, kRecvCounters> ReadRecv(const Json& doc) {
    std::array<uint32_t, kRecvCounters> recv{};
    const auto it = doc.find("recv");
    if (it == doc.end() || !it->is_array()) return recv;
    for (size_t i = 0; i < kRecvCounters && i < it->size(); ++i) recv[i] = Counter((*it)[i]).value_or(0);
    return recv;
}

// "show" clamped to R; R when absent.
uint32_t ReadShow(const Json& doc, uint32_t r) {
    const auto it = doc.find("show");
    const std::optional<uint32_t> show = it != doc.end() ? Counter(*it) : std::nullopt;
    return std::min(show.value_or(r), r);
}

std::vector<OwnedInscription> ReadOwned(const Json& doc) {
    std::vector<OwnedInscription> owned;
    const auto it = doc.find("ord_owned");
    if (it == doc.end() || !it->is_array()) return owned;
    for (const Json& e : *it) {
        if (!e.is_object()) continue;
        OwnedInscription o;
        o.origin = Text(e, "origin");
        o.txid = Text(e, "txid");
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

bool LoadHd(WalletState& w, const Json& doc) {
    w.mnemonic = doc["mnemonic"].get<std::string>();
    if (!ValidateMnemonic(w.mnemonic)) {
        WipeString(w.mnemonic);
        return false;
    }
    w.hd = true;
    w.backup = Flag(doc, "backup");
    w.recv = ReadRecv(doc);
    w.show = ReadShow(doc, w.HighestReceiveIndex());
    w.paymail = Text(doc, "paymail");
    w.ordAvatar = Text(doc, "ord_avatar");
    w.ordOwned = ReadOwned(doc);
    w.contacts = ReadContacts(doc);
    if (RefreshDerivedKeys(w)) return true;
    ResetForLoad(w);
    return false;
}

bool LoadSingleKey(WalletState& w, const Json& doc) {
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
    if (ok && pub.empty()) ok = !(pub = PublicKeyFromPrivate(*key)).empty();
    if (ok && address.empty()) ok = !(address = AddressFromPublicKey(pub)).empty();
    if (!ok) {
        WipeString(priv);
        ResetForLoad(w);
        return false;
    }
    w.receivePrivateKey = std::move(*key);
    WipeString(priv);
    w.receivePublicKey = pub;
    w.receiveAddress = address;
    return true;
}

bool LoadFile(WalletState& wallet, const std::string& path, const std::string& id) {
    WipedJson file{ReadWalletDocument(path)};
    if (file.doc.is_discarded()) return false;
    ResetForLoad(wallet);
    wallet.boundWalletId = id;
    if (!file.doc.is_object()) return false;
    const auto mnemonic = file.doc.find("mnemonic");
    const bool loaded = mnemonic != file.doc.end() && mnemonic->is_string() ? LoadHd(wallet, file.doc)
                                                                            : LoadSingleKey(wallet, file.doc);
    // Coins spent before a restart may still be listed by the explorer.
    if (loaded) LoadSpentSet(wallet);
    return loaded;
}

}  // namespace

bool LoadWallet(WalletState& wallet) {
    if (wallet.Loaded()) return true;
    const std::string id = pairing::BoundWalletId();
    if (id.empty()) return false;
    return LoadFile(wallet, pairing::WalletFilePath(), id);
}

bool LoadWalletFile(const std::string& path, WalletState& wallet, const std::string& walletId) {
    return LoadFile(wallet, path, walletId);
}

bool SaveWallet(WalletState& wallet) {
    if (pairing::BoundWalletId().empty()) return false;
    return SaveWalletFile(pairing::WalletFilePath(), wallet);
}

bool SaveWalletFile(const std::string& path, WalletState& wallet) {
    platform::MakeFolders(platform::ParentFolder(path));

    // Satchel owns the file; members it added that the game does not know
    // survive the game's save.
    WipedJson file{ReadWalletDocument(path)};
    if (!file.doc.is_object()) file.doc = Json::object();
    Json& doc = file.doc;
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

    std::string text = doc.dump(2);
    const bool ok = platform::WriteFileAtomically(path, text, 0600);
    WipeString(text);
    return ok;
}

void RereadWalletMembers(WalletState& wallet) {
    if (!wallet.Loaded()) return;
    WipedJson file{ReadWalletDocument(pairing::WalletFilePath())};
    if (!file.doc.is_object()) return;
    const auto oldRecv = wallet.recv;
    const uint32_t oldShow = wallet.show;
    wallet.recv = ReadRecv(file.doc);
    wallet.paymail = Text(file.doc, "paymail");
    wallet.ordAvatar = Text(file.doc, "ord_avatar");
    if (!wallet.hd) return;
    wallet.show = ReadShow(file.doc, wallet.HighestReceiveIndex());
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
        return WalletFileInfo(pairing::WalletFilePath());
    }
    if (!alias.empty()) info.paymail = alias + "@" + config::GetConfig().paymailDomain;
    return info;
}

WalletSummary WalletFileInfo(const std::string& path) {
    WalletSummary info;
    WipedJson file{ReadWalletDocument(path)};
    if (!file.doc.is_object()) return info;
    const auto mnemonic = file.doc.find("mnemonic");
    info.hd = mnemonic != file.doc.end() && mnemonic->is_string();
    info.address = Text(file.doc, "address");
    const std::string alias = Text(file.doc, "paymail");
    if (!alias.empty()) info.paymail = alias + "@" + config::GetConfig().paymailDomain;
    return info;
}

void UnloadWallet(WalletState& wallet) {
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
