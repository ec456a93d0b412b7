/*
 * Replaces a file by way of a renamed temporary and reads a whole file into a string, both in
 * binary mode so that line endings pass unchanged.
 */
#include "app/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tempomark {

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& why) {
    // The process id keeps two processes that write the same path from sharing a temporary.
    const std::string temp = path + ".tempomark-" + std::to_string(getpid()) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            why = std::strerror(errno);
            return false;
        }
        out << text;
        // Flushing here brings out a late write error, such as a full disk, before the rename can
        // replace the old file.
        out.flush();
        if (!out) {
            why = std::strerror(errno);
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file sets the fail bit on text, not the bad bit on in, and so yields an empty
    // string.
    text << in.rdbuf();
    if (in.bad()) {
        why = "read error";
        return std::nullopt;
    }
    return text.str();
}

} // namespace tempomark
