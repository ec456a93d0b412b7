// What writers leave behind, for tests of how jobs clean up after them: a
// process id that has ended, and the temporary a writer of an id would make.
#pragma once

#include "app/AtomicFile.h"

#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The id of a process that ran and ended (until the system gives it out again).
inline pid_t EndedProcessId() {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(0);
    }
    waitpid(pid, nullptr, 0);
    return pid;
}

// A process that runs until it is killed.
inline pid_t RunningProcess() {
    const pid_t pid = fork();
    if (pid == 0) {
        pause();
        _exit(0);
    }
    return pid;
}

// The hidden temporary that process pid of this machine would write for path.
inline std::string TemporaryOf(pid_t pid, const std::string& path) {
    std::string temp = tempomark::TempPathFor(path);
    const std::string own = "-" + std::to_string(getpid()) + "-";
    return temp.replace(temp.rfind(own), own.size(), "-" + std::to_string(pid) + "-");
}
