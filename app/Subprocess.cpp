/*
 * Spawns a child with its standard output and standard error on two pipes, gathers both into
 * strings until each pipe ends, then waits for the child and turns its status into one number. The
 * parent's copies of the write ends have to be closed before the read loop, because a pipe reports
 * its end only when no writer is left.
 */
#include "app/Subprocess.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tempomark {

namespace {

// -1 marks an end that was never opened or is already closed, so the destructor closes just what
// is left on each return path.
struct Pipe {
    int fd[2] = {-1, -1};
    ~Pipe() {
        for (int f : fd) {
            if (f >= 0) {
                close(f);
            }
        }
    }
    void CloseEnd(int i) {
        close(fd[i]);
        fd[i] = -1;
    }
};

} // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv) {
    ProgramRun run;
    if (argv.empty()) {
        run.error = "no program";
        return run;
    }
    Pipe out, err;
    // O_CLOEXEC keeps these descriptors out of the program that is run; the copies adddup2 makes
    // at 1 and 2 lack the flag and survive the exec.
    if (pipe2(out.fd, O_CLOEXEC) != 0 || pipe2(err.fd, O_CLOEXEC) != 0) {
        run.error = std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno.
    if (spawned != 0) {
        run.error = "cannot run " + argv[0] + ": " + std::strerror(spawned);
        return run;
    }
    run.started = true;
    out.CloseEnd(1);
    err.CloseEnd(1);
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    int open = 2;
    // Both pipes are watched at once: reading one to its end first could block the child on the
    // other once that filled.
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up without POLLIN counts too, since read then returns 0 and retires the pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                // A negative descriptor makes poll skip the entry; the Pipe destructor does the
                // closing.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace tempomark
