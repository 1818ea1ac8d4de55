// A fresh data folder for one test: LOCALAPPDATA points into a temporary
// folder for the test's lifetime, so nothing touches the user's own files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/data_folder.h"

namespace testing_support {

class TempDataFolder {
public:
    TempDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wyrm-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        old_ = std::getenv("LOCALAPPDATA") ? std::getenv("LOCALAPPDATA") : "";
        ::setenv("LOCALAPPDATA", root_.c_str(), 1);
    }
    ~TempDataFolder() {
        if (old_.empty())
            ::unsetenv("LOCALAPPDATA");
        else
            ::setenv("LOCALAPPDATA", old_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const std::string& root() const { return root_; }
    std::string data() const { return platform::DataFolderPath(); }

private:
    std::string root_;
    std::string old_;
};

}  // namespace testing_support
