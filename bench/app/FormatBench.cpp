// `tempomark render` on every format against its rivals, measured in one run:
// the same plates stamped by tempomark, by ffmpeg's drawtext and by
// oiiotool --text (where they are installed and the format is theirs),
// copied plainly (decode, encode) through the same image library, and copied
// with the filter's two moves of the whole frame (+moves: read into a working
// copy and written back through the host's row calls, what any host running
// the filter does whatever it stamps). Prints
// seconds a frame, the ratios, the scaling from one thread to all, and each
// job's peak resident memory against the bound the README promises.
//
//   bench_formats [--sizes 1080,2160] [--formats png16,exrzip,dwaa,dpx10]
//                 [--jobs 1,15] [--frames 48] [--frames-one-thread 6]
//                 [--runs 3] [--length 960] [--tempomark PATH] [--work DIR] [--full]
//   bench_formats --splits [--formats ...] [--sizes ...] [--frames 48] [--runs 3]
//
// Each tool runs --runs times, in turns with the others so that all of them
// see the same machine, and the median is kept. --length N also renders N
// frames (the plates repeated) with all threads and compares the peak memory
// with that of the shorter job. --full: both sizes, 48 frames at every -j.
// --splits: tempomark alone on all cores, its frames decoded and encoded one
// a thread (the default), or a third or one at a time with the image
// library's pools on the threads left, for every format (--formats png16,
// exrzip,exrpiz,dwaa,dwab,exrnone,tif16,jpg8,dpx10 by default there).
#include "app/ImageIO.h"
#include "render/StampCanvas.h"

#include <tempohost/HostProcess.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tempomark;
namespace fs = std::filesystem;

namespace {

// Benchmarks the tempomark program by starting it and its rivals as child processes over generated
// plates. After parsing options, main measures a fixed memory base, then runs either the --splits
// table or the full comparison, whose Rows are printed once all jobs are done. RunAll makes each
// measurement of time and peak memory. The plain copy is this same binary started again with copy
// or moves as its first argument, which leads to CopyMain. Plates, scenes and outputs stay in the
// work folder, and plates found there are reused.
struct Format {
    const char* name;  // as --formats takes it
    const char* label; // in the table
    const char* ext;
    PixelType type;
    const char* compression; // "" for the format's own
    int bits;                // bits a sample as stored
    // ffmpeg's encoder options for the same output, or null when ffmpeg
    // cannot write it.
    const char* ffmpegOutput;
};

// The first entry has to stay a PNG: the fixed base is measured with kFormats[0] while its command
// line spells out .png. A new entry's name is what --formats accepts.
const Format kFormats[] = {
    // ffmpeg's PNG encoder filters no rows unless asked (files a fifth larger);
    // "mixed" picks a filter a row as libpng does, for files of the same size.
    {"png16", "16-bit PNG", "png", PixelType::UInt16, "", 16,
     "-c:v png -pix_fmt rgb48be -pred mixed"},
    {"exrzip", "half ZIP EXR", "exr", PixelType::Half, "zip", 16,
     "-c:v exr -compression zip16 -format half"},
    {"dwaa", "half DWAA EXR", "exr", PixelType::Half, "dwaa", 16, nullptr},
    {"dpx10", "10-bit DPX", "dpx", PixelType::UInt16, "", 10, "-c:v dpx -pix_fmt gbrp10le"},
    // For --splits: the other codecs whose files the library can cut into blocks.
    {"exrpiz", "half PIZ EXR", "exr", PixelType::Half, "piz", 16, nullptr},
    {"dwab", "half DWAB EXR", "exr", PixelType::Half, "dwab", 16, nullptr},
    {"exrnone", "half raw EXR", "exr", PixelType::Half, "none", 16, nullptr},
    {"tif16", "16-bit ZIP TIFF", "tif", PixelType::UInt16, "zip", 16, nullptr},
    {"jpg8", "8-bit JPEG", "jpg", PixelType::UInt8, "", 8, nullptr},
};

// Returns a pointer into the static table, or null after printing the unknown name; both callers
// then end the program with exit code 2.
const Format* FindFormat(const std::string& name) {
    for (const Format& f : kFormats) {
        if (name == f.name) {
            return &f;
        }
    }
    std::fprintf(stderr, "bench_formats: no format %s\n", name.c_str());
    return nullptr;
}

struct Options {
    std::vector<int> heights = {1080};
    std::vector<std::string> formats = {"png16", "exrzip", "dwaa", "dpx10"};
    // Left empty here; main puts in 1 and the number of usable cores before it reads the command
    // line.
    std::vector<int> jobs;
    int frames = 48;
    // Used in place of frames when a job runs on one thread, which would otherwise take far longer
    // than the rest.
    int framesOneThread = 6;
    int runs = 3;
    // 0 leaves the length check out, as does a value no larger than the number of plates.
    int length = 0;
    bool splits = false;
    std::string tempomark, work;
};

// The affinity mask counts the cores this process may run on, which under taskset can be fewer
// than the machine has. The fallback covers a failing call, and its own possible answer of 0.
int UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return CPU_COUNT(&set);
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Empty parts are dropped, so "1,,15" gives 1 and 15, and empty text gives an empty list.
std::vector<std::string> Split(const std::string& text, char by = ',') {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// Looks through the folders of PATH in order, as a shell would. An unset PATH counts as empty, so
// nothing is found.
bool Installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    for (const std::string& dir : Split(path ? path : "", ':')) {
        if (access((fs::path(dir) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// The load averages over 1, 5 and 15 minutes, printed at the start and the end so that a busy
// machine shows beside the results.
std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The time and the peak are filled in even when a command failed, so a caller has to look at ok
// before it trusts them as a measurement.
struct Measured {
    double seconds = 0;
    long peakKb = 0; // of the process, or the sum over processes run at once
    bool ok = true;
};

// GNU time reports a program's own peak: a child forked from this process
// would count this process's pages too until it runs the program.
const char* kTime = "/usr/bin/time";

// Runs the commands at once (one, or blocks of frames in parallel), each
// without a shell, and waits for all.
Measured RunAll(const std::vector<std::vector<std::string>>& commands, const std::string& cwd) {
    Measured m;
    const bool timed = access(kTime, X_OK) == 0;
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    std::vector<std::string> reports;
    for (const std::vector<std::string>& command : commands) {
        // A copy, because the timing words are put in front of it and the caller runs the same
        // command again for the next run.
        std::vector<std::string> argv = command;
        if (timed) {
            // The process id and the running index keep the names apart, both between children
            // started together and between two benchmarks at once.
            reports.push_back(
                (fs::temp_directory_path() / ("bench-formats-rss-" + std::to_string(getpid()) +
                                              "-" + std::to_string(reports.size())))
                    .string());
            // The %M format makes GNU time report the peak resident size in kilobytes. It goes to
            // a file through -o, which keeps it apart from what the program itself prints on
            // stderr.
            argv.insert(argv.begin(), {kTime, "-f", "%M", "-o", reports.back()});
        }
        const pid_t pid = fork();
        if (pid == 0) {
            // Done in the child, so the benchmark's own working directory stays put. Relative
            // paths in a command are therefore read from cwd.
            if (chdir(cwd.c_str()) != 0) {
                // Leaves with _exit and not exit: exit would flush the stdio buffers inherited
                // from the parent and could print their text twice.
                _exit(127);
            }
            // The pointers refer to the strings in argv, which stays alive until exec replaces the
            // process. The list has to end in a null pointer.
            std::vector<char*> args;
            for (const std::string& a : argv) {
                args.push_back(const_cast<char*>(a.c_str()));
            }
            args.push_back(nullptr);
            // Input and output go to /dev/null, while stderr is kept so that a tool's error
            // messages still reach the terminal.
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 0);
            dup2(devnull, 1);
            // Returns only when the program could not be started; the 127 after it then makes the
            // parent mark the measurement as failed.
            execvp(args[0], args.data());
            _exit(127);
        }
        children.push_back(pid);
    }
    // The children run side by side and are only collected in order, so the time taken after this
    // loop is that of the slowest, not a sum.
    for (size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        struct rusage usage {};
        // A child ended by a signal has no exit status and counts as a failure, like a nonzero
        // one.
        if (wait4(children[i], &status, 0, &usage) < 0 || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            m.ok = false;
        }
        // The child's own figure holds this process's pages from before its
        // exec; GNU time's report holds only the program's.
        long kb = usage.ru_maxrss;
        if (timed) {
            std::ifstream report(reports[i]);
            long reported = 0;
            // When a command fails, GNU time puts a line of words before the figure, so no number
            // can be read and the child's own figure stays.
            if (report >> reported) {
                kb = reported;
            }
            report.close();
            std::error_code ignored;
            fs::remove(reports[i], ignored);
        }
        // Each child's peak may fall at a different moment, so the sum can lie above what was in
        // use at any one time.
        m.peakKb += kb;
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return m;
}

// Takes the values by copy because it sorts them. {3, 1, 2} gives 2 and {1, 2, 3, 4} gives 2.5; an
// empty list gives NaN, which the tables print as n/a.
double Median(std::vector<double> v) {
    if (v.empty()) {
        return NAN;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// Frame 7 becomes 0007. The width is a minimum, so frame 10000 keeps its five digits.
std::string Frame4(int f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", f);
    return buf;
}

// A smooth plate with fine grain, different on every frame, as a camera's.
void MakePlates(const Format& fmt, int width, int height, int count, const fs::path& dir) {
    fs::create_directories(dir);
    // Plates are numbered from 1 to count. Each thread draws its next number here, so no two
    // threads write the same file.
    std::atomic<int> next{1};
    std::vector<std::thread> pool;
    for (int t = 0; t < UsableCores(); ++t) {
        pool.emplace_back([&] {
            for (int f; (f = next++) <= count;) {
                const fs::path path = dir / (Frame4(f) + "." + fmt.ext);
                // Plates from an earlier run are kept and only the absent ones are made. After a
                // change to the picture below, the work folder has to be cleared or the old plates
                // go on being measured.
                if (fs::exists(path)) {
                    continue;
                }
                auto s = BitmapStorage::Create(fmt.type, WORD(width), WORD(height), 3);
                const OIIO::TypeDesc stored = TypeDescOf(fmt.type);
                std::vector<float> row(size_t(width) * 3);
                // Seeded from the frame number alone, so a frame has the same pixels whichever
                // thread makes it and however many there are.
                uint32_t seed = uint32_t(f) * 2654435761u;
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        for (int c = 0; c < 3; ++c) {
                            seed = seed * 1664525u + 1013904223u;
                            // The top 24 bits of the seed give a value from 0 to just under 1, so
                            // the grain lies between -0.01 and 0.01.
                            const double grain =
                                (double(seed >> 8) / double(1u << 24) - 0.5) * 0.02;
                            // The clamp is needed at the bright end: near the bottom right corner
                            // the third channel comes to about 0.1 + 0.6 + 0.2 + 0.2 = 1.1.
                            double v = std::clamp(0.1 + 0.6 * x / width + 0.2 * y / height +
                                                      0.1 * c + grain,
                                                  0.0, 1.0);
                            if (fmt.bits == 10) {
                                // Rounds to one of the 1024 levels that ten bits can hold: 0.5
                                // becomes 512 / 1023.
                                v = std::round(v * 1023.0) / 1023.0;
                            }
                            row[size_t(x) * 3 + size_t(c)] = float(v);
                        }
                    }
                    // Converted a row at a time, with the start of each row found from
                    // BytesPerRow, so padding at the end of a row does no harm.
                    OIIO::convert_types(OIIO::TypeFloat, row.data(), stored,
                                        s->Data() + size_t(y) * s->BytesPerRow(), int(row.size()));
                }
                Frame frame = MakeFrame(std::move(s));
                if (*fmt.compression) {
                    frame.imageSpec.attribute("compression", fmt.compression);
                }
                if (fmt.bits == 10) {
                    // The pixels are held in 16 bits; this attribute asks the image library to
                    // store ten of them.
                    frame.imageSpec.attribute("oiio:BitsPerSample", 10);
                }
                std::string error;
                // A plate that cannot be written ends the whole program, since all the tools would
                // otherwise be measured on an incomplete set.
                if (!WriteFrame(path.string(), frame, true, error)) {
                    std::fprintf(stderr, "bench_formats: %s: %s\n", path.c_str(), error.c_str());
                    std::exit(1);
                }
            }
        });
    }
    for (std::thread& t : pool) {
        t.join();
    }
}

// What any host running the filter does to a frame beyond reading and
// writing it: the canvas's two moves of the whole frame, into its working
// copy and back, made by the canvas itself with nothing drawn.
void MoveFrame(Frame& frame) {
    StampCanvas canvas(NULL, frame.bitmap.get());
    canvas.WriteBack();
}

// The plain copy, run as a process of its own so that its time and memory
// are measured as the others' are: frames decoded and encoded on N threads
// through the same library calls and settings as tempomark's. "moves" makes
// the canvas's frame moves on each frame too.
int CopyMain(int argc, char** argv) {
    // Seven words are the program, the mode, two patterns, the first and last frame and the
    // threads; an eighth names the compression.
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr, "bench_formats copy|moves IN_PATTERN OUT_PATTERN FIRST LAST THREADS "
                             "[COMPRESSION]\n");
        return 2;
    }
    const bool moves = std::strcmp(argv[1], "moves") == 0;
    WriteOptions writing;
    writing.overwrite = true;
    writing.compression = argc == 8 ? argv[7] : "";
    KeepFrameAllocationsWarm();
    ConfigureImageLibrary();
    const std::string in = argv[2], out = argv[3];
    const int first = std::atoi(argv[4]), last = std::atoi(argv[5]), threads = std::atoi(argv[6]);
    // The patterns are printf formats, unlike tempomark's #### ones: plates/%04d.png with frame 7
    // gives plates/0007.png.
    const auto name = [](const std::string& pattern, int f) {
        char buf[4096];
        std::snprintf(buf, sizeof buf, pattern.c_str(), f);
        return std::string(buf);
    };
    // As the render job keeps them: each thread's frame, and one being written.
    KeepFramePixels(size_t(2 * threads + 2) * (size_t(64) << 20));
    std::atomic<int> next{first};
    // One bad frame does not stop the others, but it turns the exit code to 1, and RunAll then
    // marks the whole run as failed.
    std::atomic<bool> failed{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (int f; (f = next++) <= last;) {
                Frame frame;
                std::string error;
                const bool read = ReadFrame(name(in, f), frame, error);
                if (read && moves) {
                    MoveFrame(frame);
                }
                // A failed read goes straight to the message, which is why error can hold the
                // reason from either call.
                if (!read || !WriteFrame(name(out, f), frame, writing, error)) {
                    std::fprintf(stderr, "copy: frame %d: %s\n", f, error.c_str());
                    failed = true;
                }
            }
        });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    return failed ? 1 : 0;
}

// One line of the final table: a format at one size and one number of jobs.
struct Row {
    std::string format;
    int height = 0, jobs = 0, frames = 0;
    // Main stores an entry for each tool it prints, NaN where there is no result, so the lookups
    // with at() in the tables find their key.
    std::map<std::string, double> seconds; // per tool, a frame
    // The highest peak over the runs, unlike the times, which are medians: a bound has to hold for
    // the worst run.
    long tempomarkKb = 0, copyKb = 0;
    double frameMb = 0;
};

std::string Cell(double v, int width = 8) {
    char buf[32];
    if (std::isnan(v)) {
        std::snprintf(buf, sizeof buf, "%*s", width, "n/a");
    } else {
        std::snprintf(buf, sizeof buf, "%*.3f", width, v);
    }
    return buf;
}

// The first time over the second, so tempomark at 0.21 s against a copy at 0.20 s prints 1.05. A
// tool without a result, or a time of 0, prints n/a.
std::string Ratio(double a, double b) {
    char buf[32];
    if (std::isnan(a) || std::isnan(b) || b <= 0) {
        std::snprintf(buf, sizeof buf, "%7s", "n/a");
    } else {
        std::snprintf(buf, sizeof buf, "%7.2f", a / b);
    }
    return buf;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the option loop, which would refuse copy and moves as unknown options.
    if (argc > 1 && (std::strcmp(argv[1], "copy") == 0 || std::strcmp(argv[1], "moves") == 0)) {
        return CopyMain(argc, argv);
    }
    Options o;
    const int cores = UsableCores();
    o.jobs = {1, cores};
    // The full path of this binary, so that it can be started again as the copy after RunAll has
    // changed the directory.
    const fs::path self = fs::canonical("/proc/self/exe");
    // Goes two levels up from the binary: for one at build/release/x/bench_formats this gives
    // build/release/test-install/bin/tempomark.
    o.tempomark = (self.parent_path().parent_path() / "test-install/bin/tempomark").string();
    bool full = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next word and moves i past it through the reference, so the loop does not read
        // the value as an option. A flag at the end of the line without a value ends the program.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "bench_formats: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--sizes") {
            o.heights.clear();
            for (const std::string& s : Split(value())) {
                o.heights.push_back(std::atoi(s.c_str()));
            }
        } else if (a == "--formats") {
            o.formats = Split(value());
        } else if (a == "--jobs") {
            o.jobs.clear();
            for (const std::string& s : Split(value())) {
                o.jobs.push_back(std::atoi(s.c_str()));
            }
        } else if (a == "--frames") {
            o.frames = std::atoi(value().c_str());
        } else if (a == "--frames-one-thread") {
            o.framesOneThread = std::atoi(value().c_str());
        } else if (a == "--runs") {
            o.runs = std::max(1, std::atoi(value().c_str()));
        } else if (a == "--length") {
            o.length = std::atoi(value().c_str());
        } else if (a == "--tempomark") {
            o.tempomark = value();
        } else if (a == "--work") {
            o.work = value();
        } else if (a == "--full") {
            full = true;
        } else if (a == "--splits") {
            o.splits = true;
        } else {
            std::fprintf(stderr, "bench_formats: unknown option %s (see the source's head)\n",
                         a.c_str());
            return 2;
        }
    }
    if (full) {
        // Applied after the loop, so --full overrides --sizes and --frames-one-thread wherever
        // they stand, while a --frames given after it still counts.
        o.heights = {1080, 2160};
        o.framesOneThread = o.frames;
    }
    if (access(o.tempomark.c_str(), X_OK) != 0) {
        std::fprintf(stderr,
                     "bench_formats: no tempomark at %s: install the build first (cmake --install "
                     "build/release --prefix build/release/test-install) or give --tempomark\n",
                     o.tempomark.c_str());
        return 1;
    }
    // Made absolute because RunAll enters another folder before it starts the program, where a
    // relative --tempomark path would no longer lead to it.
    o.tempomark = fs::canonical(o.tempomark).string();
    if (o.work.empty()) {
        o.work = (fs::temp_directory_path() / "tempomark-format-bench").string();
    }
    const fs::path work = o.work;
    fs::create_directories(work);
    const bool haveFfmpeg = Installed("ffmpeg"), haveOiio = Installed("oiiotool");
    std::string font;
    {
        // Asks fontconfig for the font file that drawtext and oiiotool are given. The name stays
        // empty when the command is absent or prints nothing.
        FILE* p = popen("fc-match -f '%{file}' 'Liberation Sans'", "r");
        char buf[4096] = {0};
        if (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) {
            font = buf;
        }
        if (p != nullptr) {
            pclose(p);
        }
    }
    std::printf("bench_formats: %d cores, load %s at the start; ffmpeg %s, oiiotool %s\n", cores,
                LoadAverage().c_str(), haveFfmpeg ? "found" : "not installed",
                haveOiio ? "found" : "not installed");
    // Shows the header before the long runs even when the output goes to a pipe or a file and is
    // buffered.
    std::fflush(stdout);

    // The fixed base: tempomark on two frames too small to count.
    long baseKb = 0;
    {
        const Format& fmt = kFormats[0];
        MakePlates(fmt, 16, 16, 2, work / "base/plates");
        std::vector<double> ignored;
        // Keeps the largest peak of the runs. Frames of 16x16 hold next to no pixels, so what is
        // measured is the program and its libraries.
        for (int r = 0; r < o.runs; ++r) {
            const Measured m =
                RunAll({{o.tempomark, "render", "-q", "--overwrite", "-i", "plates/####.png", "-o",
                         "out/####.png", "--frames", "1-2"}},
                       (work / "base").string());
            baseKb = std::max(baseKb, m.peakKb);
        }
    }

    if (o.splits) {
        // An untouched list is recognised by its content, so giving exactly the four default
        // formats by hand also selects the longer list.
        if (o.formats == Options().formats) {
            o.formats = {"png16",   "exrzip", "exrpiz", "dwaa", "dwab",
                         "exrnone", "tif16",  "jpg8",   "dpx10"};
        }
        std::vector<int> ways = {cores};
        // On 16 cores the columns are 16, 8, 5 and 1. On 2 cores they are 2 and 1: a third comes
        // to 0 and is dropped, and the second 1 repeats the last entry.
        for (int w : {cores / 2, cores / 3, 1}) {
            if (w >= 1 && w != ways.back()) {
                ways.push_back(w);
            }
        }
        std::printf("\nSeconds a frame on %d threads (medians of %d runs in turns), by frames "
                    "decoded and encoded at once (--frames-at-once)\n",
                    cores, o.runs);
        std::printf("%-16s %5s", "format", "size");
        for (int w : ways) {
            std::printf(" %10s", ("at once " + std::to_string(w)).c_str());
        }
        std::printf("\n");
        for (int height : o.heights) {
            // A 16:9 picture: 1080 gives 1920 and 2160 gives 3840. The division is in whole
            // numbers, so other heights round down.
            const int width = height * 16 / 9;
            for (const std::string& name : o.formats) {
                const Format* fmt = FindFormat(name);
                if (fmt == nullptr) {
                    return 2;
                }
                const fs::path dir = work / (std::to_string(height) + "-" + fmt->name);
                MakePlates(*fmt, width, height, o.frames, dir / "plates");
                fs::create_directories(dir / "out-t");
                // Writes stamp.json anew in the format's folder; --force replaces the one from an
                // earlier run, so a changed --frames takes effect.
                RunAll({{o.tempomark, "scene", "new", "stamp.json", "--force", "--rate", "24",
                         "--frames", "1-" + std::to_string(o.frames), "--size", "48", "--position",
                         "40,40", "--box", "on"}},
                       dir.string());
                std::map<int, std::vector<double>> times;
                // The runs are the outer loop, so a slow spell of the machine is spread over the
                // columns instead of falling on one.
                for (int r = 0; r < o.runs; ++r) {
                    for (int w : ways) {
                        std::vector<std::string> cmd = {o.tempomark,
                                                        "render",
                                                        "stamp.json",
                                                        "-q",
                                                        "--overwrite",
                                                        "-i",
                                                        "plates/####." + std::string(fmt->ext),
                                                        "-o",
                                                        "out-t/####." + std::string(fmt->ext),
                                                        "-j",
                                                        std::to_string(cores),
                                                        "--frames-at-once",
                                                        std::to_string(w)};
                        if (*fmt->compression) {
                            cmd.insert(cmd.end(), {"--compression", fmt->compression});
                        }
                        const Measured m = RunAll({cmd}, dir.string());
                        // A failed run is left out of the median; a column in which no run
                        // succeeded prints n/a.
                        if (m.ok) {
                            times[w].push_back(m.seconds / o.frames);
                        }
                    }
                }
                std::printf("%-16s %5d", fmt->label, height);
                for (int w : ways) {
                    std::printf(" %10s", Cell(Median(times[w]), 10).c_str());
                }
                std::printf("\n");
                std::fflush(stdout);
            }
        }
        std::printf("Load at the end: %s\n", LoadAverage().c_str());
        return 0;
    }

    std::vector<Row> rows;
    // The peaks of the same job over few and over many frames; equal figures show that memory does
    // not grow with the length.
    struct LengthCheck {
        std::string format;
        int height;
        long shortKb, longKb;
    };
    std::vector<LengthCheck> lengths;
    for (int height : o.heights) {
        const int width = height * 16 / 9;
        for (const std::string& name : o.formats) {
            const Format* fmt = FindFormat(name);
            if (fmt == nullptr) {
                return 2;
            }
            // Enough plates for whichever job is longer, the one-thread job or the others, since
            // both read the same folder.
            const int most = std::max(o.frames, o.framesOneThread);
            const fs::path dir = work / (std::to_string(height) + "-" + fmt->name);
            std::fprintf(stderr, "bench_formats: %d plates of %s at %dx%d in %s\n", most,
                         fmt->label, width, height, dir.c_str());
            MakePlates(*fmt, width, height, most, dir / "plates");
            const std::string ext = fmt->ext;
            const std::string pattern = "plates/####." + ext;
            // The tools spell the frame number differently: #### for tempomark, %04d for ffmpeg
            // and the copy, and a single # for oiiotool further down.
            const std::string printfIn = "plates/%04d." + ext;
            // The scene's range covers the longest job, including the length check, so one
            // stamp.json serves each render of this format and size.
            RunAll({{o.tempomark,  "scene",        "new",
                     "stamp.json", "--force",      "--rate",
                     "24",         "--frames",     "1-" + std::to_string(std::max(most, o.length)),
                     "--start",    "01:00:00:00",  "--fps",
                     "24",         "--size",       "48",
                     "--position", "40,40",        "--text-color",
                     "#FFFFFF",    "--back-color", "#202020",
                     "--box",      "on",           "--font",
                     "Arial"}},
                   dir.string());
            // Colons separate the options of an ffmpeg filter, so those within the time code are
            // escaped; the doubled backslash in the source is one in the command.
            const std::string drawtext =
                "drawtext=fontfile=" + font +
                ":timecode='01\\:00\\:00\\:00':rate=24:fontsize=48:x=40:y=40:fontcolor=white:"
                "box=1:boxcolor=0x202020";
            for (int jobs : o.jobs) {
                // The jobs may differ in their number of frames, which is why times are divided by
                // this count before they are compared.
                const int frames = jobs == 1 ? o.framesOneThread : o.frames;
                const std::string range = "1-" + std::to_string(frames);
                const std::string j = std::to_string(jobs);
                // Each tool maps to a list of commands started together, one for most and several
                // for oiiotool-blocks. The map also sets the order of the turns, by name.
                std::map<std::string, std::vector<std::vector<std::string>>> tools;
                // Every tool writes the plates' own compression (tempomark and
                // the copy would write a lossless one in place of a lossy one).
                tools["tempomark"] = {{o.tempomark, "render", "stamp.json", "-q", "--overwrite",
                                       "-i", pattern, "-o", "out-t/####." + ext, "--frames", range,
                                       "-j", j}};
                tools["copy"] = {{self.string(), "copy", printfIn, "out-c/%04d." + ext, "1",
                                  std::to_string(frames), j}};
                // Shares the folder out-c with the copy. The two are started one after the other,
                // so they only overwrite each other's finished files.
                tools["moves"] = {{self.string(), "moves", printfIn, "out-c/%04d." + ext, "1",
                                   std::to_string(frames), j}};
                if (*fmt->compression) {
                    tools["tempomark"][0].insert(tools["tempomark"][0].end(),
                                                 {"--compression", fmt->compression});
                    tools["copy"][0].push_back(fmt->compression);
                    tools["moves"][0].push_back(fmt->compression);
                }
                if (haveFfmpeg && fmt->ffmpegOutput != nullptr) {
                    std::vector<std::string> cmd = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
                    // An ffmpeg option applies to the next file on its command line: this -threads
                    // limits the decoder, and the one added before the output limits the encoder.
                    if (jobs == 1) {
                        cmd.insert(cmd.end(), {"-threads", "1", "-filter_threads", "1"});
                    }
                    cmd.insert(cmd.end(), {"-start_number", "1", "-i", printfIn, "-frames:v",
                                           std::to_string(frames), "-vf", drawtext});
                    // Cuts the encoder options at spaces into separate arguments, because no shell
                    // does it for RunAll.
                    std::stringstream words(fmt->ffmpegOutput);
                    for (std::string word; words >> word;) {
                        cmd.push_back(word);
                    }
                    if (jobs == 1) {
                        cmd.insert(cmd.end(), {"-threads", "1"});
                    }
                    cmd.insert(cmd.end(), {"-start_number", "1", "out-f/%04d." + ext});
                    tools["ffmpeg"] = {cmd};
                }
                if (haveOiio) {
                    // The y of 88 is 40 plus the 48 of the font size: oiiotool places the baseline
                    // there, while drawtext places the top of the text at 40.
                    const std::string text = "--text:x=40:y=88:size=48:color=1,1,1:font=" + font;
                    // For oiiotool, 0 threads means as many as the machine has, so this entry does
                    // not follow a job count between 1 and all cores.
                    tools["oiiotool"] = {{"oiiotool", "--threads", jobs == 1 ? "1" : "0",
                                          "--frames", range, "plates/#." + ext, text,
                                          "{FRAME_NUMBER}", "-o", "out-o/#." + ext}};
                    if (jobs > 1) {
                        // One single-threaded process a block of frames.
                        std::vector<std::vector<std::string>> blocks;
                        // Rounded up, so that there are at most as many blocks as jobs: 48 frames
                        // on 15 jobs give 62 / 15 = 4 frames a block and 12 blocks.
                        const int per = (frames + jobs - 1) / jobs;
                        for (int a = 1; a <= frames; a += per) {
                            // The last block may be short: 50 frames in blocks of 4 end with
                            // 49-50.
                            const int b = std::min(frames, a + per - 1);
                            blocks.push_back({"oiiotool", "--threads", "1", "--frames",
                                              std::to_string(a) + "-" + std::to_string(b),
                                              "plates/#." + ext, text, "{FRAME_NUMBER}", "-o",
                                              "out-o/#." + ext});
                        }
                        tools["oiiotool-blocks"] = blocks;
                    }
                }
                for (const char* out : {"out-t", "out-c", "out-f", "out-o"}) {
                    fs::create_directories(dir / out);
                }
                std::map<std::string, std::vector<double>> times;
                Row row;
                row.format = fmt->label;
                row.height = height;
                row.jobs = jobs;
                row.frames = frames;
                // Three samples of two bytes a pixel, in millions of bytes: 1920 x 1080 comes to
                // about 12.44.
                row.frameMb = double(width) * height * 3 * 2 / 1e6;
                for (int r = 0; r < o.runs; ++r) {
                    // Each tool has its turn before the next run begins, so a change in the
                    // machine's load touches them all.
                    for (const auto& [tool, commands] : tools) {
                        const Measured m = RunAll(commands, dir.string());
                        if (!m.ok) {
                            std::fprintf(stderr, "bench_formats: %s failed on %s\n", tool.c_str(),
                                         fmt->label);
                            // Only this run is lost; the tool's other runs still give a median.
                            continue;
                        }
                        times[tool].push_back(m.seconds / frames);
                        // Any value switches this on, even an empty one, because getenv returns
                        // null only for a variable that is not set.
                        if (std::getenv("BENCH_DEBUG")) {
                            std::fprintf(stderr, "  %s -j %d: %.3f s, %ld KB\n", tool.c_str(), jobs,
                                         m.seconds, m.peakKb);
                        }
                        if (tool == "tempomark") {
                            row.tempomarkKb = std::max(row.tempomarkKb, m.peakKb);
                        } else if (tool == "copy") {
                            row.copyKb = std::max(row.copyKb, m.peakKb);
                        }
                    }
                }
                for (const char* tool :
                     {"tempomark", "copy", "moves", "ffmpeg", "oiiotool", "oiiotool-blocks"}) {
                    // A tool that is not installed, cannot write the format or failed on each run
                    // has no times and is entered as NaN.
                    row.seconds[tool] = times.count(tool) ? Median(times[tool]) : NAN;
                }
                rows.push_back(row);
                std::fprintf(stderr, "bench_formats: %s %dp -j %d: tempomark %.3f s a frame\n",
                             fmt->label, height, jobs, row.seconds["tempomark"]);
            }
            // With no more frames than plates there would be no longer job to compare with.
            if (o.length > most) {
                // The same job over many more frames: the plates again and again.
                const fs::path plates = dir / "long";
                fs::create_directories(plates);
                for (int f = 1; f <= o.length; ++f) {
                    const fs::path link = plates / (Frame4(f) + "." + ext);
                    if (!fs::exists(link)) {
                        // The targets are relative to the link's own folder, so the work folder
                        // can be moved as a whole. With 48 plates, frame 48 links to plate 48 and
                        // frame 49 starts again at plate 1.
                        fs::create_symlink(
                            fs::path("../plates") / (Frame4((f - 1) % most + 1) + "." + ext), link);
                    }
                }
                LengthCheck check{fmt->label, height, 0, 0};
                // Both jobs read through the links and use all cores, so the number of frames is
                // the only difference between them.
                for (int frames : {most, o.length}) {
                    const Measured m =
                        RunAll({{o.tempomark, "render", "stamp.json", "-q", "--overwrite", "-i",
                                 "long/####." + ext, "-o", "out-t/####." + ext, "--frames",
                                 "1-" + std::to_string(frames), "-j", std::to_string(cores)}},
                               dir.string());
                    (frames == most ? check.shortKb : check.longKb) = m.peakKb;
                }
                lengths.push_back(check);
                // A long job's frames at 4K fill tens of gigabytes.
                for (int f = most + 1; f <= o.length; ++f) {
                    std::error_code ignored;
                    fs::remove(dir / "out-t" / (Frame4(f) + "." + ext), ignored);
                }
            }
        }
    }

    std::printf("\nSeconds a frame (medians of %d runs in turns); ratios are tempomark's time "
                "over each rival's\n",
                o.runs);
    std::printf("%-14s %5s %4s %6s | %9s %8s %8s %8s %8s %8s | %7s %7s %7s %7s %7s | %s\n",
                "format", "size", "-j", "frames", "tempomark", "copy", "+moves", "ffmpeg",
                "oiiotool", "oiio xN", "/copy", "/+moves", "/ffmpeg", "/oiio", "/oiioxN",
                "peak MiB (bound)");
    for (const Row& r : rows) {
        // The base plus 2N + 2 frames, in MiB: with -j 15 at 1080 lines that is 32 frames of 12.44
        // million bytes, about 380 MiB on top of the base. A higher peak gets the word "over" in
        // the table.
        const double bound =
            double(baseKb) / 1024.0 + double(2 * r.jobs + 2) * r.frameMb * 1e6 / (1024.0 * 1024.0);
        const double peak = double(r.tempomarkKb) / 1024.0;
        const auto s = [&](const char* t) { return r.seconds.at(t); };
        std::printf(
            "%-14s %5d %4d %6d | %9s %8s %8s %8s %8s %8s | %s %s %s %s %s | %.0f (%.0f)%s\n",
            r.format.c_str(), r.height, r.jobs, r.frames, Cell(s("tempomark")).c_str(),
            Cell(s("copy")).c_str(), Cell(s("moves")).c_str(), Cell(s("ffmpeg")).c_str(),
            Cell(s("oiiotool")).c_str(), Cell(s("oiiotool-blocks")).c_str(),
            Ratio(s("tempomark"), s("copy")).c_str(), Ratio(s("tempomark"), s("moves")).c_str(),
            Ratio(s("tempomark"), s("ffmpeg")).c_str(),
            Ratio(s("tempomark"), s("oiiotool")).c_str(),
            Ratio(s("tempomark"), s("oiiotool-blocks")).c_str(), peak, bound,
            peak <= bound ? "" : " over");
    }
    std::printf("\nScaling, tempomark's time a frame at -j 1 over its time at -j N:\n");
    for (const Row& r : rows) {
        // The one-thread rows are what the others are measured against, so they have no line of
        // their own.
        if (r.jobs == 1) {
            continue;
        }
        for (const Row& one : rows) {
            // Without a one-thread job of the same format and size, as with --jobs 15 alone,
            // nothing is printed. Otherwise 0.9 s a frame at -j 1 and 0.1 s at -j 15 print as
            // 9.00x.
            if (one.jobs == 1 && one.format == r.format && one.height == r.height) {
                std::printf("  %-14s %5d  -j %-3d %6.2fx  (copy %.2fx)\n", r.format.c_str(),
                            r.height, r.jobs,
                            one.seconds.at("tempomark") / r.seconds.at("tempomark"),
                            one.seconds.at("copy") / r.seconds.at("copy"));
            }
        }
    }
    std::printf("\nFixed base (tempomark on two 16x16 frames): %.0f MiB. The bound: the base and "
                "2N+2 frames' worth (N: -j; a frame's worth: its pixels as decoded, 6 bytes a "
                "pixel here).\n",
                double(baseKb) / 1024.0);
    for (const LengthCheck& c : lengths) {
        // The ratio is the long job's peak over the short one's, so a value near 1 means steady
        // memory; the lower limit of 1 KB keeps the division from meeting a zero.
        std::printf("Length: %s %dp -j %d: %.0f MiB peak over the plates, %.0f MiB over %d frames "
                    "(%.3fx)\n",
                    c.format.c_str(), c.height, cores, double(c.shortKb) / 1024.0,
                    double(c.longKb) / 1024.0, o.length,
                    double(c.longKb) / double(std::max(1L, c.shortKb)));
    }
    std::printf("Load at the end: %s\n", LoadAverage().c_str());
    return 0;
}
