/*
 * Keeps encryption public keys by handle in two layers: a process-wide map and one text file per
 * handle under KeyDirectory. One mutex guards both the map and the override path. Handles pass
 * through HandleKey so that only a narrow alphabet reaches file names, and keys pass through
 * NormalizePublicKeyHex. StoreEncryptionKey updates the map and then writes the file, unless a
 * newer stamp is already cached. LookupEncryptionKey reads the file first and takes it when its
 * stamp is at least the cached one, so a file written by another process can replace the map
 * entry.
 */
#include "key_directory.h"

#include "base/text.h"

#include <unistd.h>

#include <charconv>
#include <map>
#include <mutex>

#include "base/bytes.h"
#include "platform/files.h"
#include "platform/process.h"
#include "wallet/pairing/data_folder.h"

namespace wallet::pairing {
namespace {

// A stamp of 0 also stands for a file whose stamp line is missing or malformed.
struct CachedKey {
    std::string publicKeyHex;
    int64_t stamp = 0;
};

struct Directory {
    std::mutex mutex;
    std::map<std::string, CachedKey> cache;
    // Empty means the default location chosen by KeyDirectory.
    std::string overridePath;
};

Directory& TheDirectory() {
    static Directory directory;
    return directory;
}

// The six characters that std::isspace accepts in the "C" locale, checked without depending on the
// locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool InHandleAlphabet(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// The handle as a key-file name: lower-cased, and empty (neither stored nor
// looked up) unless every byte is a letter, a digit, '.', '-' or '_', so that
// no handle names a file outside the key directory.
std::string HandleKey(const std::string& handle) {
    // For example, " @Bob " becomes "bob", while "../x" becomes empty because "/" is outside the
    // alphabet.
    std::string key = base::LowerAscii(NormalizeHandle(handle));
    for (char c : key)
        if (!InHandleAlphabet(c)) return {};
    return key;
}

// Handle "bob" maps to "<directory>/encpub-bob.txt".
std::string KeyFile(const std::string& handle) { return KeyDirectory() + "/encpub-" + handle + ".txt"; }

// Line 1: the key; line 2: the stamp (0 when missing or malformed).
bool ReadKeyFile(const std::string& handle, CachedKey* out) {
    std::string text;
    if (!platform::ReadWholeFile(KeyFile(handle), &text)) return false;
    // With no line end, substr takes the whole text, so a file holding only a key is accepted with
    // stamp 0.
    const size_t firstEnd = text.find('\n');
    if (!NormalizePublicKeyHex(text.substr(0, firstEnd), &out->publicKeyHex)) return false;
    out->stamp = 0;
    if (firstEnd == std::string::npos) return true;
    std::string line = text.substr(firstEnd + 1);
    line = line.substr(0, line.find('\n'));
    // A CR before the line end is dropped so that files with CRLF line ends parse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int64_t stamp = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), stamp);
    // The stamp is kept only when the whole line parses as an integer: "12x" leaves 0, and "-1" is
    // kept.
    if (ec == std::errc() && end == line.data() + line.size() && !line.empty()) out->stamp = stamp;
    return true;
}

}  // namespace

std::string NormalizeHandle(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    // Only one prefix character is removed, so "@@bob" keeps "@bob".
    if (begin < end && (text[begin] == '@' || text[begin] == '$')) ++begin;
    return text.substr(begin, end - begin);
}

bool NormalizePublicKeyHex(const std::string& text, std::string* out) {
    std::string digits;
    for (char c : text)
        if (!IsSpace(c)) digits += c;
    digits = base::LowerAscii(digits);
    // Lower-casing runs first, so "0X" is dropped too.
    if (digits.rfind("0x", 0) == 0) digits.erase(0, 2);
    const base::Bytes bytes = base::HexDecode(digits);
    // A compressed public key is 33 bytes, 66 hex digits.
    if (bytes.size() != 33) return false;
    *out = digits;
    return true;
}

std::string KeyDirectory() {
    {
        std::lock_guard<std::mutex> lock(TheDirectory().mutex);
        if (!TheDirectory().overridePath.empty()) return TheDirectory().overridePath;
    }
    const std::string beside = platform::ExecutableFolder();
    // Writability is checked with access() on every call and is not cached, so the result can
    // change between calls.
    if (::access(beside.c_str(), W_OK) == 0) return beside + "/userinfo";
    return DataFolder() + "/userinfo";
}

void SetKeyDirectory(const std::string& path) {
    std::lock_guard<std::mutex> lock(TheDirectory().mutex);
    TheDirectory().overridePath = path;
    // Cached entries came from the old directory, so they are dropped with it.
    TheDirectory().cache.clear();
}

void StoreEncryptionKey(const std::string& handle, const std::string& publicKeyHex, int64_t stamp) {
    const std::string h = HandleKey(handle);
    std::string key;
    if (h.empty() || !NormalizePublicKeyHex(publicKeyHex, &key)) return;
    {
        Directory& d = TheDirectory();
        std::lock_guard<std::mutex> lock(d.mutex);
        const auto it = d.cache.find(h);
        if (it != d.cache.end()) {
            // With a cached stamp of 100, a store with stamp 50 is ignored, while stamp -1 skips
            // this check and overwrites; an equal stamp with a different key also overwrites.
            if (it->second.stamp > stamp && stamp >= 0) return;  // a newer key is known; -1 forces
            // An identical key and stamp skips the file write.
            if (it->second.publicKeyHex == key && it->second.stamp == stamp) return;
        }
        d.cache[h] = {key, stamp};
    }
    // The file is written after the lock is released.
    const std::string folder = KeyDirectory();
    platform::MakeFolders(folder);
    platform::WriteFileAtomically(KeyFile(h), key + "\n" + std::to_string(stamp) + "\n", 0644);
}

std::string LookupEncryptionKey(const std::string& handle) {
    const std::string h = HandleKey(handle);
    if (h.empty()) return {};
    CachedKey onFile;
    // The file is read before the lock is taken.
    const bool fromFile = ReadKeyFile(h, &onFile);
    Directory& d = TheDirectory();
    std::lock_guard<std::mutex> lock(d.mutex);
    const auto it = d.cache.find(h);
    // The file wins when nothing is cached, the cached key is empty, or its stamp is at least the
    // cached one; otherwise the cached key is returned, which also covers a file that could not be
    // read.
    if (fromFile && (it == d.cache.end() || it->second.publicKeyHex.empty() || onFile.stamp >= it->second.stamp)) {
        d.cache[h] = onFile;
        return onFile.publicKeyHex;
    }
    return it == d.cache.end() ? std::string() : it->second.publicKeyHex;
}

}  // namespace wallet::pairing
