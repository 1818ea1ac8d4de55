/*
 * Keeps the "entries" list inside the UI state JSON file. Every change goes through ChangeEntries:
 * take the ".lock" file, reread the document, parse its entries, apply the change, and write the
 * whole file atomically, so changes made through these calls by different processes are not lost.
 * WriteUiStateDocument leaves the entries as they are on disk. EnterArcade notes each transaction
 * before it is sent, and SettlePaidEntries later marks pending entries paid or forgets them.
 */
#include "arcade/paid_entries.h"

#include "arcade/payments.h"
#include "base/bytes.h"
#include "base/json_members.h"
#include "base/text.h"
#include "config/config.h"
#include "platform/data_folder.h"
#include "platform/files.h"
#include "wallet/explorer_tx.h"
#include "wallet/outpoint.h"
#include "wallet/spent_settle.h"

namespace arcade {
namespace {

using Json = nlohmann::json;

// The file's lock is taken for a whole read-modify-write.
struct FileLock {
    // The lock is held from construction to destruction; copying is deleted so the descriptor is
    // closed only once.
    explicit FileLock(const std::string& path) : fd(platform::OpenLockedFile(path + ".lock", 0600)) {}
    ~FileLock() { platform::CloseLockedFile(fd); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    int fd;
};

bool WriteDocument(const std::string& path, const Json& doc) {
    if (!platform::MakeFolders(platform::ParentFolder(path))) return false;
    // Two-space indent; invalid UTF-8 is replaced rather than thrown on; a newline ends the file.
    const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    return platform::WriteFileAtomically(path, text, 0600);
}

std::vector<PaidEntry> EntriesOf(const Json& doc) {
    std::vector<PaidEntry> entries;
    const auto list = doc.find("entries");
    if (list == doc.end() || !list->is_array()) return entries;
    for (const Json& item : *list) {
        if (!item.is_object()) continue;
        const std::string txid = base::StringMember(item, "txid");
        const std::string state = base::StringMember(item, "state");
        // Entries with a non-hex txid or an unknown state are dropped; a missing "at" reads as 0.
        if (!base::IsHexTxid(txid) || (state != "paid" && state != "pending")) continue;
        entries.push_back({base::LowerAscii(txid), state == "paid" ? EntryState::Paid : EntryState::Pending,
                           base::IntegerMember(item, "at").value_or(0)});
    }
    return entries;
}

Json EntriesJson(const std::vector<PaidEntry>& entries) {
    Json list = Json::array();
    for (const PaidEntry& e : entries)
        list.push_back({{"txid", e.txid}, {"state", EntryStateName(e.state)}, {"at", e.at}});
    return list;
}

// Changes the file's entries with `change` under the lock.
template <class Change>
base::Result<void> ChangeEntries(const std::string& path, Change change) {
    FileLock lock(path);
    // Rereading under the lock picks up changes another process made since this one last read.
    Json doc = ReadUiStateDocument(path);
    std::vector<PaidEntry> entries = EntriesOf(doc);
    change(entries);
    // Malformed entries left out by EntriesOf are gone from the file after any change.
    doc["entries"] = EntriesJson(entries);
    if (!WriteDocument(path, doc))
        return base::Fail(base::ErrorKind::Unavailable,
                          "could not write " + path + ": check that the data folder is writable");
    return {};
}

}  // namespace

std::string UiStateFilePath() { return platform::DataFolderPath() + "/" + kUiStateFileName; }

Json ReadUiStateDocument(const std::string& path) {
    std::string text;
    if (!platform::ReadWholeFile(path, &text)) return Json::object();
    Json doc = Json::parse(text, nullptr, false);
    return doc.is_object() ? doc : Json::object();
}

const char* EntryStateName(EntryState state) { return state == EntryState::Paid ? "paid" : "pending"; }

std::vector<PaidEntry> ReadPaidEntries(const std::string& path) {
    FileLock lock(path);
    return EntriesOf(ReadUiStateDocument(path));
}

base::Result<void> NotePaidEntry(const std::string& path, const PaidEntry& entry) {
    return ChangeEntries(path, [&](std::vector<PaidEntry>& entries) {
        for (PaidEntry& e : entries)
            if (e.txid == entry.txid) {
                e.state = entry.state;
                return;
            }
        entries.push_back(entry);
    });
}

base::Result<void> ForgetPaidEntry(const std::string& path, const std::string& txid) {
    const std::string wanted = base::LowerAscii(txid);
    return ChangeEntries(path, [&](std::vector<PaidEntry>& entries) {
        // Every entry with the lowercased txid is removed.
        std::erase_if(entries, [&](const PaidEntry& e) { return e.txid == wanted; });
    });
}

bool WriteUiStateDocument(const std::string& path, Json& doc) {
    FileLock lock(path);
    const Json onDisk = ReadUiStateDocument(path);
    // The caller's doc is changed in place: its own "entries" are replaced by the file's, or
    // removed when the file has none, so they never reach the disk.
    if (const auto entries = onDisk.find("entries"); entries != onDisk.end())
        doc["entries"] = *entries;
    else
        doc.erase("entries");
    return WriteDocument(path, doc);
}

wallet::PaymentResult EnterArcade(const std::string& path) {
    const config::Config& config = config::GetConfig();
    std::vector<std::string> sent;
    const wallet::PaymentResult result =
        PayArcadeEntry(config.houseAddress, config.potAddress, [&](const std::string& txid) {
            // Noted before anything is sent: a crash from here on still
            // leaves the entry to be found and settled.
            sent.push_back(txid);
            (void)NotePaidEntry(path, {txid, EntryState::Pending, wallet::UnixSeconds()});
        });
    // The paid entry keeps the "at" it was given when it was noted pending, because NotePaidEntry
    // changes only the state.
    if (result.paid()) (void)NotePaidEntry(path, {result.txid, EntryState::Paid, wallet::UnixSeconds()});
    // The other transactions of this payment were refused by every service.
    for (const std::string& txid : sent)
        if (txid != result.txid) (void)ForgetPaidEntry(path, txid);
    return result;
}

std::vector<PaidEntry> SettlePaidEntries(const std::string& path, int64_t now) {
    // The list is read once; each change then rereads the file under the lock.
    for (const PaidEntry& e : ReadPaidEntries(path)) {
        if (e.state != EntryState::Pending) continue;
        const wallet::TxPresence presence = wallet::FindTx(e.txid);
        if (presence == wallet::TxPresence::Known)
            (void)NotePaidEntry(path, {e.txid, EntryState::Paid, e.at});
        else if (presence == wallet::TxPresence::Absent && now - e.at >= wallet::kUnsettledSpendSeconds)
            (void)ForgetPaidEntry(path, e.txid);  // an explorer that cannot be reached proves nothing
    }
    // Reread so the answer includes this call's changes and any made by another process meanwhile.
    return ReadPaidEntries(path);
}

}  // namespace arcade
