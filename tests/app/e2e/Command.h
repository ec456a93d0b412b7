// Runs the installed tempomark as a user would, from a working folder.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

struct CommandResult {
    int exitCode = -1;
    std::string out, err;
};

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// args are passed to the shell as written; the caller quotes what needs it.
// Without a display, whatever the test runs under: a dialog never waits for a person.
inline CommandResult Tempomark(const std::string& cwd, const std::string& args) {
    const std::string out = cwd + "/../" + "stdout.txt", err = cwd + "/../" + "stderr.txt";
    const std::string cmd = "cd " + Quote(cwd) + " && env -u DISPLAY -u WAYLAND_DISPLAY " +
                            Quote(TEMPOMARK_INSTALLED) + " " + args + " >" + Quote(out) + " 2>" +
                            Quote(err) + " </dev/null";
    const int status = std::system(cmd.c_str());
    CommandResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}
