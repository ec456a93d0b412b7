// A fresh folder for one test, removed afterwards.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

class TempDir {
public:
    TempDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tempomark-test-XXXXXX").string();
        path = mkdtemp(tmpl.data()) != nullptr ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const {
        return (std::filesystem::path(path) / name).string();
    }
    // Every file name under the folder (or one folder in it), for checks that
    // nothing stray was left.
    std::vector<std::string> Files(const std::string& folder = "") const {
        const std::filesystem::path top = std::filesystem::path(path) / folder;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(top)) {
            if (e.is_regular_file()) {
                names.push_back(std::filesystem::relative(e.path(), top).string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string path;
};
