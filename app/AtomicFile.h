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

// Writes bytes to a new file at temp, checking every write, the flush to the
// disk and the close; on failure the file is removed and error holds the
// system's reason.
bool WriteWholeFile(const std::string& temp, const unsigned char* bytes, size_t count,
                    std::string& error);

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
