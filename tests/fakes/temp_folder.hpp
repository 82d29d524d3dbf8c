// A fresh folder of a test's own under the system's temporary folder, with a
// name no other test or run shares, removed with all it holds afterwards.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace keylark::fakes {

struct TempFolder {
    // Makes the folder, keylark-test-XXXXXX; throws when it cannot be made.
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keylark-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes a file in the folder, its bytes as they are; returns its path.
    std::filesystem::path write(const std::string& name, const std::string& content) const {
        std::ofstream(path / name, std::ios::binary) << content;
        return path / name;
    }

    std::filesystem::path path;
};

}  // namespace keylark::fakes
