// Outputs appear whole or not at all: each is written under a hidden
// temporary name in its own folder, checked to the end, and renamed into
// place when complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tempomark {

// The hidden temporary for path: ".NAME.tempomark-HOST-PID-N.EXT" in its
// folder. HOST is a short tag of this machine and PID this process, so that a
// later job can tell a dead writer's leftovers from a live one's. A NAME too
// long to fit beside the rest is cut and ends in "~" and a hash of the whole,
// so that the temporary fits wherever path itself fits and still tells whose it is.
std::string TempPathFor(const std::string& path);

// A hidden temporary that a writer made for path and never renamed: left by
// a writer that was killed, or one still writing.
struct Temporary {
    std::string path;
    long pid = 0;             // the writing process's id on its machine
    bool thisMachine = false; // written here, so that pid names a process of this machine
};
std::vector<Temporary> FindTemporaries(const std::string& path);

// A new file at a temporary name, written at any offset with every write
// checked, flushed to the disk and closed by Finish. A file not finished is
// closed and removed when the object goes.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // Makes the file (it must not exist); false and the system's reason.
    bool Create(const std::string& temp, std::string& error);
    // False once any write has failed; the first failure's reason is kept.
    bool WriteAt(const unsigned char* bytes, size_t count, uint64_t offset);
    // For reading back what was written.
    int Descriptor() const { return fd; }
    bool Failed() const { return failure != 0; }
    // Every write checked, the data on the disk and the file closed; on
    // failure the file is removed and error holds the reason.
    bool Finish(std::string& error);

private:
    int fd = -1;
    int failure = 0; // errno of the first failed write
    std::string path;
};

// Flushes a file something else wrote to the disk and checks it can be closed.
bool SyncFile(const std::string& path, std::string& error);

// Renames temp to path; an existing path is replaced only when overwrite is
// set (even one that appeared meanwhile). On failure temp stays for the caller.
bool Publish(const std::string& temp, const std::string& path, bool overwrite, std::string& error);

struct StaleTemporaries {
    std::vector<std::string> removed;
    uint64_t bytes = 0;
    std::vector<std::string> failures; // "name: reason"
};

// Removes from folder the temporaries that processes of this machine left
// when they ended without finishing; those of live processes, and of other
// machines sharing the folder, are kept.
StaleTemporaries RemoveStaleTemporaries(const std::string& folder);

} // namespace tempomark
