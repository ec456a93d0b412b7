// A private X server for the tests of what a person sees and does: Xvfb on a
// display number nobody uses (never :0; other servers may be running beside
// it), real input through xdotool, and pictures of windows from the server
// itself (xwd, read through ImageMagick). The server is stopped by its process id.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace xtest {

inline constexpr int kScreenWidth = 1600;
inline constexpr int kScreenHeight = 1000;

// An RGB picture, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    uint32_t At(int x, int y) const {
        const uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// Reads a binary PPM (P6, 8 bits a channel), as import writes it.
inline bool ReadPpm(const std::string& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    // The header's words, past comments (a window's name comes as one).
    const auto word = [&](std::string& w) {
        for (;;) {
            in >> std::ws;
            if (in.peek() != '#') {
                return bool(in >> w);
            }
            std::getline(in, w);
        }
    };
    std::string magic, width, height, maxValue;
    if (!word(magic) || !word(width) || !word(height) || !word(maxValue) || magic != "P6" ||
        maxValue != "255") {
        return false;
    }
    picture.width = std::atoi(width.c_str());
    picture.height = std::atoi(height.c_str());
    if (picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    in.get();
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
    return bool(in);
}

inline bool WritePpm(const std::string& path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()),
              std::streamsize(picture.rgb.size()));
    return bool(out);
}

// A program started in the background with extra environment, reaped by id.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { Stop(); }

    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
               const std::string& output = "/dev/null") {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> args, envp;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        for (const std::string& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            // It goes with the test, even when the test is killed.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) {
                _exit(127);
            }
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            execvpe(args[0], args.data(), envp.data());
            _exit(127);
        }
        return pid > 0;
    }
    // The exit status once it ends, waiting at most timeoutMs; -1 if it did not.
    int Wait(int timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pid > 0) {
            int status = 0;
            const pid_t got = waitpid(pid, &status, WNOHANG);
            if (got == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > until) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            if (Wait(3000) == -1 && pid > 0) {
                kill(pid, SIGKILL);
                Wait(3000);
            }
        }
    }
    bool Running() const { return pid > 0; }

private:
    pid_t pid = -1;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class XServer {
public:
    // Starts Xvfb on a free display number from a random start, so that test
    // programs run side by side do not race for the same one.
    bool Start() {
        std::mt19937 random(unsigned(getpid()) ^ unsigned(std::random_device{}()));
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int n = 200 + int(random() % 5000);
            if (Taken(n)) {
                continue;
            }
            int pipeFds[2];
            if (pipe(pipeFds) != 0) {
                return false;
            }
            const std::string fd = std::to_string(pipeFds[1]);
            server = std::make_unique<Process>();
            const std::string size =
                std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            const bool started =
                server->Start({"Xvfb", ":" + std::to_string(n), "-displayfd", fd, "-screen", "0",
                               size, "-nolisten", "tcp", "-noreset"},
                              {});
            close(pipeFds[1]);
            // The server writes its number once it takes connections; it
            // exits instead when the number turned out to be taken.
            std::string written;
            char c;
            while (started && read(pipeFds[0], &c, 1) == 1 && c != '\n') {
                written.push_back(c);
            }
            close(pipeFds[0]);
            if (started && written == std::to_string(n)) {
                number = n;
                return true;
            }
            server.reset();
        }
        return false;
    }
    void Stop() { server.reset(); }
    std::string Name() const { return ":" + std::to_string(number); }
    std::string Env() const { return "DISPLAY=" + Name(); }

    // Runs a command against this server; its standard output.
    std::string Run(const std::string& command, int* status = nullptr) const {
        const std::string out = Scratch("out");
        const int s =
            std::system(("DISPLAY=" + Name() + " " + command + " >" + out + " 2>&1").c_str());
        if (status != nullptr) {
            *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        }
        std::string text = ReadAll(out);
        std::remove(out.c_str());
        return text;
    }
    // xdotool with these arguments; false when it failed.
    bool Xdotool(const std::string& args) const {
        int status = 0;
        Run("xdotool " + args, &status);
        return status == 0;
    }
    // The X window of a top-level window by its exact title, waiting for it
    // to be shown (0 when it does not appear within timeoutMs).
    unsigned long WindowNamed(const std::string& title, int timeoutMs = 10000) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const std::string out = Run("xdotool search --onlyvisible --name '^" + title + "$'");
            const unsigned long id = std::strtoul(out.c_str(), nullptr, 10);
            if (id != 0 || std::chrono::steady_clock::now() >= until) {
                return id;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool WindowGone(const std::string& title, int timeoutMs = 10000) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (Run("xdotool search --onlyvisible --name '^" + title + "$'").empty()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= until) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The window's top-left corner on the screen.
    bool Origin(unsigned long window, int& x, int& y) const {
        const std::string out = Run("xwininfo -id " + std::to_string(window));
        const auto field = [&](const char* name, int& v) {
            const size_t at = out.find(name);
            return at != std::string::npos &&
                   std::sscanf(out.c_str() + at + std::strlen(name), "%d", &v) == 1;
        };
        return field("Absolute upper-left X:", x) && field("Absolute upper-left Y:", y);
    }
    // A picture of a window as the server holds it (xwd fails on a window
    // that is gone, where import would wait for a click on another).
    bool Screenshot(unsigned long window, Picture& picture) const {
        const std::string path = Scratch("ppm");
        int status = 0;
        lastScreenshotError = Run("sh -c 'xwd -silent -id " + std::to_string(window) +
                                      " | convert xwd:- ppm:" + path + "'",
                                  &status);
        const bool ok = status == 0 && ReadPpm(path, picture);
        std::remove(path.c_str());
        return ok;
    }

private:
    static bool Taken(int n) {
        struct stat st;
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        return stat(lock.c_str(), &st) == 0 || stat(socket.c_str(), &st) == 0;
    }
    std::string Scratch(const char* what) const {
        static int count = 0;
        return "/tmp/tempomark-xtest-" + std::to_string(getpid()) + "-" + std::to_string(++count) +
               "." + what;
    }

    std::unique_ptr<Process> server;
    int number = -1;

public:
    // What the last picture's tools said.
    mutable std::string lastScreenshotError;
};

} // namespace xtest
