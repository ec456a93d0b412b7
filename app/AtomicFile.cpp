/*
 * Gives each output a temporary name that records its writer, fills and flushes the file, and
 * moves it to its final name. The usual order is TempPathFor, Create, any number of WriteAt calls,
 * Finish, then Publish; SyncFile does the flushing for files written by other means. The name is
 * built and parsed by the same helpers, so the two searches for leftovers depend on its exact
 * layout. One search matches a single output path, the other scans a folder and deletes what dead
 * processes of this machine left.
 */
#include "app/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tempomark {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarker = ".tempomark-";

// Numbers this process's temporaries, so that two made for the same path, even by different
// threads, get different names.
std::atomic<unsigned> tempCounter{0};

// Eight hex digits naming this machine, so that folders shared between
// machines never have one machine judge another's processes.
std::string HostTag() {
    static const std::string tag = [] {
        char name[256] = {};
        // One byte less than the buffer is offered, so the zeroed last byte still ends a name that
        // fills it.
        if (gethostname(name, sizeof name - 1) != 0) {
            std::strcpy(name, "localhost");
        }
        uint32_t h = 2166136261u; // FNV-1a
        for (const char* p = name; *p != '\0'; ++p) {
            h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
        }
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", h);
        return std::string(hex);
    }();
    return tag;
}

size_t NameLimit(const fs::path& folder) {
    // An empty folder means the path had no directory part. pathconf answers -1 on an error or
    // when there is no limit, and 255 is used then.
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? size_t(limit) : 255;
}

std::string Reason(int error) {
    return std::strerror(error);
}

// The fixed start (".NAME.tempomark-") and end (".EXT") of path's
// temporaries. Room is kept for the longest tag, so that a name is cut the
// same way whichever process writes it.
std::pair<std::string, std::string> TemporaryName(const fs::path& p) {
    constexpr size_t longestTag = 8 + 1 + 10 + 1 + 10; // HOST-PID-N
    const size_t limit = NameLimit(p.parent_path());
    std::string stem = p.stem().string(), ext = p.extension().string();
    const size_t fixed = 1 + std::strlen(kMarker) + longestTag;
    // An extension that would leave the stem fewer than 16 characters is dropped, and callers then
    // get an empty end to match.
    if (fixed + ext.size() + 16 > limit) {
        ext.clear();
    }
    // With a limit of 255 and ".exr", fixed is 1 + 11 + 30 = 42 and room is 255 - 42 - 4 = 209. A
    // longer stem keeps its first 200 characters and gains "~" and eight hex digits, 209 again.
    const size_t room = limit > fixed + ext.size() ? limit - fixed - ext.size() : 0;
    if (stem.size() > room && room > 9) {
        uint32_t h = 2166136261u; // FNV-1a of the whole name
        for (char c : p.filename().string()) {
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        char hash[10];
        std::snprintf(hash, sizeof hash, "~%08x", h);
        stem = stem.substr(0, room - 9) + hash;
    }
    return {"." + stem + kMarker, ext};
}

// "HOST-PID-N": eight hex digits, then two decimal numbers.
bool ParseTag(const std::string& tag, std::string& host, long& pid) {
    // The shortest tag has 12 characters, as in "0a1b2c3d-1-0". The hex test passes when the first
    // other character is at 8 or later, here the dash.
    if (tag.size() < 12 || tag[8] != '-' || tag.find_first_not_of("0123456789abcdef") < 8) {
        return false;
    }
    host = tag.substr(0, 8);
    const char* p = tag.c_str() + 9;
    const char* end = tag.c_str() + tag.size();
    const auto [after, ec] = std::from_chars(p, end, pid);
    // from_chars accepts a minus sign for a signed number, so zero and negative ids are refused
    // here; kill would take them for process groups.
    if (ec != std::errc() || after == p || after == end || *after != '-' || pid <= 0) {
        return false;
    }
    unsigned counter = 0;
    const auto [tail, ec2] = std::from_chars(after + 1, end, counter);
    // The counter must use up the rest of the tag, so "0a1b2c3d-1-0x" is no temporary.
    return ec2 == std::errc() && tail == end && tail != after + 1;
}

// The process id in a temporary's name written on this machine, or -1.
long WriterOf(const std::string& name) {
    if (name.empty() || name[0] != '.') {
        return -1;
    }
    // The last marker counts, because NAME may contain the same text itself.
    const size_t at = name.rfind(kMarker);
    if (at == std::string::npos) {
        return -1;
    }
    std::string tag = name.substr(at + std::strlen(kMarker));
    if (const size_t dot = tag.find('.'); dot != std::string::npos) {
        tag.resize(dot); // the extension
    }
    std::string host;
    long pid = -1;
    return ParseTag(tag, host, pid) && host == HostTag() ? pid : -1;
}

bool Alive(long pid) {
    // Signal 0 delivers nothing and only checks that the process exists; EPERM means it does but
    // belongs to another user. An id since reused by another process counts as alive, which keeps
    // the file.
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

std::string TempPathFor(const std::string& path) {
    const fs::path p(path);
    const auto [start, ext] = TemporaryName(p);
    fs::path temp = p;
    temp.replace_filename(start + HostTag() + "-" + std::to_string(getpid()) + "-" +
                          std::to_string(tempCounter++) + ext);
    return temp.string();
}

std::vector<Temporary> FindTemporaries(const std::string& path) {
    const fs::path p(path);
    // Start and end are worked out as in TempPathFor, so a name that had to be cut is found as
    // well.
    const auto [start, ext] = TemporaryName(p);
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::vector<Temporary> found;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty range, so the result is an empty
    // list.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // The strict size test keeps start and end from overlapping and leaves at least one
        // character between them.
        if (name.size() <= start.size() + ext.size() || name.compare(0, start.size(), start) ||
            name.compare(name.size() - ext.size(), ext.size(), ext)) {
            continue;
        }
        // What lies between is "HOST-PID-N", nothing else.
        const std::string middle =
            name.substr(start.size(), name.size() - start.size() - ext.size());
        long pid = -1;
        std::string host;
        if (ParseTag(middle, host, pid)) {
            found.push_back({e.path().string(), pid, host == HostTag()});
        }
    }
    return found;
}

TemporaryFile::~TemporaryFile() {
    // The descriptor is open only between Create and Finish; after a successful Finish the file is
    // left for the caller to publish.
    if (fd >= 0) {
        ::close(fd);
        ::unlink(path.c_str());
    }
}

bool TemporaryFile::Create(const std::string& temp, std::string& error) {
    // O_EXCL fails on an existing name, so the file removed later is one this object made.
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = Reason(errno);
        return false;
    }
    path = temp;
    return true;
}

bool TemporaryFile::WriteAt(const unsigned char* bytes, size_t count, uint64_t offset) {
    while (count > 0 && failure == 0) {
        // pwrite may move less than asked: if 60 of 100 bytes go out at offset 40, the next turn
        // writes the other 40 at offset 100.
        const ssize_t n = ::pwrite(fd, bytes, count, off_t(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that moves nothing will not move later.
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        bytes += n;
        count -= size_t(n);
        offset += uint64_t(n);
    }
    return failure == 0;
}

bool TemporaryFile::Finish(std::string& error) {
    // The data reaches the disk before the name does, so that a crash cannot
    // leave the visible name on an empty file.
    int why = failure;
    if (why == 0 && fsync(fd) != 0) {
        why = errno;
    }
    // The descriptor is closed even after an earlier failure, and the earlier reason is the one
    // reported.
    if (::close(fd) != 0 && why == 0) {
        why = errno;
    }
    // Cleared even when close failed, so that the destructor neither closes the same number twice
    // nor removes a finished file.
    fd = -1;
    if (why != 0) {
        error = Reason(why);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

bool SyncFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason(errno);
        return false;
    }
    if (fsync(fd) != 0) {
        // The reason is read before close, which may change errno.
        error = Reason(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = Reason(errno);
        return false;
    }
    return true;
}

bool Publish(const std::string& temp, const std::string& path, bool overwrite, std::string& error) {
    if (overwrite) {
        if (std::rename(temp.c_str(), path.c_str()) != 0) {
            error = Reason(errno);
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
    // EINVAL and ENOSYS say that the flag or the call is not supported; anything else is a real
    // failure and gets no second attempt.
    if (errno != EINVAL && errno != ENOSYS) {
        error = Reason(errno);
        return false;
    }
    // A file system without RENAME_NOREPLACE: a hard link fails on an existing name too.
    if (link(temp.c_str(), path.c_str()) == 0) {
        // Both names now lead to the same file, and dropping the temporary one completes the move.
        unlink(temp.c_str());
        return true;
    }
    error = errno == EEXIST ? "the file exists (use --overwrite to replace it)" : Reason(errno);
    return false;
}

StaleTemporaries RemoveStaleTemporaries(const std::string& folder) {
    StaleTemporaries result;
    const std::string dir = folder.empty() ? "." : folder;
    DIR* d = opendir(dir.c_str());
    // A folder that cannot be opened gives an empty result, with nothing added to failures.
    if (d == nullptr) {
        return result;
    }
    const long self = long(getpid());
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const long pid = WriterOf(name);
        if (pid < 0 || pid == self || Alive(pid)) {
            continue;
        }
        const std::string path = (fs::path(dir) / name).string();
        struct stat st {};
        // lstat does not follow symbolic links, so a link with a matching name is left alone, as
        // is a directory.
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        if (unlink(path.c_str()) == 0) {
            result.removed.push_back(name);
            result.bytes += uint64_t(st.st_size);
        } else if (errno != ENOENT) { // another job may have taken it first
            result.failures.push_back(name + ": " + Reason(errno));
        }
    }
    closedir(d);
    return result;
}

} // namespace tempomark
