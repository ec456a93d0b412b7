#include "app/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace tempomark {

namespace {

std::atomic<unsigned> tempCounter{0};

} // namespace

std::string TempPrefixFor(const std::string& path) {
    return "." + std::filesystem::path(path).stem().string() + ".tempomark-";
}

std::string TempPathFor(const std::string& name) {
    const std::filesystem::path path(name);
    std::filesystem::path temp = path;
    temp.replace_filename(TempPrefixFor(name) + std::to_string(getpid()) + "-" +
                          std::to_string(tempCounter++) + path.extension().string());
    return temp.string();
}

bool Publish(const std::string& temp, const std::string& path, bool overwrite, std::string& error) {
    if (overwrite) {
        if (std::rename(temp.c_str(), path.c_str()) != 0) {
            error = std::strerror(errno);
            return false;
        }
        return true;
    }
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        error = "the file exists (use --overwrite to replace it)";
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        error = std::strerror(errno);
        return false;
    }
    // A file system without RENAME_NOREPLACE: a hard link fails on an existing name too.
    if (link(temp.c_str(), path.c_str()) == 0) {
        unlink(temp.c_str());
        return true;
    }
    error =
        errno == EEXIST ? "the file exists (use --overwrite to replace it)" : std::strerror(errno);
    return false;
}

} // namespace tempomark
