// Key files read outside a wallet: the key as hex or as a single-key wallet
// file's "priv", only from a file nobody but its owner may read, and a clear
// refusal for anything else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/files.h"
#include "tests/support/temp_data_folder.h"
#include "wallet/key_file.h"

namespace wallet {
namespace {

// The example key of the description of version 1 addresses.
constexpr const char* kHex = "18e14a7b6a307f426a94f8114701e7c8e774e7f9a47e2c2035db29a206321725";

// Any permission bit for group or others is refused, for writing (0602) as well as reading, while
// owner-only modes 0600 and 0400 both pass.
TEST(KeyFile, ReadsOnlyAKeyItsOwnerAloneMayRead) {
    testing_support::TempDataFolder temp;
    const std::string hex = kHex;
    const struct {
        const char* what;
        std::string text;
        mode_t mode;
        base::ErrorKind refusal;  // Failed: the key is read
        const char* says;
    } cases[] = {
        {"hex and a line end, 0600", hex + "\n", 0600, base::ErrorKind::Failed, ""},
        {"upper-case hex between blanks, 0400",
         "  " + std::string("18E14A7B6A307F426A94F8114701E7C8E774E7F9A47E2C2035DB29A206321725") + " \n", 0400,
         base::ErrorKind::Failed, ""},
        {"a single-key wallet file", R"({"priv": ")" + hex + R"(", "paymail": "pot"})", 0600, base::ErrorKind::Failed,
         ""},
        {"readable by all", hex, 0644, base::ErrorKind::Refused, "(mode 0644): run chmod 600 "},
        {"readable by the group", hex, 0640, base::ErrorKind::Refused, "(mode 0640)"},
        {"writable by others", hex, 0602, base::ErrorKind::Refused, "(mode 0602)"},
        {"a key cut short", hex.substr(0, 62), 0600, base::ErrorKind::Invalid, "must hold 64 hex digits"},
        {"zero, which is no key", std::string(64, '0'), 0600, base::ErrorKind::Invalid, "holds no private key"},
        {"a wallet file with words only", R"({"mnemonic": "abandon"})", 0600, base::ErrorKind::Invalid,
         "holds no private key"},
    };
    for (const auto& c : cases) {
        const std::string path = temp.root() + "/pot.key";
        std::filesystem::remove(path);
        ASSERT_TRUE(platform::WriteFileAtomically(path, c.text, 0600));
        // The file is written at 0600 and then set to the case's mode with chmod, which the umask
        // does not touch, so the mode under test is exact.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const base::Result<SecretKey> key = ReadKeyFile(path);
        if (c.refusal == base::ErrorKind::Failed) {
            ASSERT_TRUE(key.ok()) << c.what << ": " << key.message();
            // Upper-case hex padded with blanks, and the wallet file's "priv", must come back as
            // the same lower-case key.
            EXPECT_EQ(key->Hex(), hex) << c.what;
            continue;
        }
        ASSERT_FALSE(key.ok()) << c.what;
        EXPECT_EQ(key.kind(), c.refusal) << c.what;
        // Every refusal must say why and name the file (next line), but must never repeat the
        // first 16 hex digits of the key.
        EXPECT_NE(key.message().find(c.says), std::string::npos) << c.what << ": " << key.message();
        EXPECT_NE(key.message().find(path), std::string::npos) << c.what << ": the file is named";
        EXPECT_EQ(key.message().find(hex.substr(0, 16)), std::string::npos) << c.what << ": never the key";
    }
    // A missing file is Unavailable, while a folder at the path is Invalid like any other
    // unreadable content.
    EXPECT_EQ(ReadKeyFile(temp.root() + "/none").kind(), base::ErrorKind::Unavailable);
    EXPECT_EQ(ReadKeyFile(temp.root()).kind(), base::ErrorKind::Invalid) << "a folder";
}

}  // namespace
}  // namespace wallet
