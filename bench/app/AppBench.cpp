// `tempomark render` against a plain decode-and-encode copy of the same frames
// through the same image library, both with the same number of workers, as a
// ratio measured in one run. The goal: the stamp adds at most 5%.
#include "app/FramePipeline.h"
#include "app/ImageIO.h"
#include "app/PluginHost.h"
#include "app/RenderJob.h"
#include "app/SceneBinding.h"

#include <tempohost/HostProcess.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace tempomark;
namespace fs = std::filesystem;

namespace {

// A short run under CTest only checks that the program works.
int frameCount = 100, width = 1920, height = 1080;

// Times a plain copy of generated plates against a render of the same plates, and reports the two
// per frame and as a ratio. The plates are made once, on the first call of Plates, in a folder
// named after the process; CopyFrames and RenderFrames each empty their own output folder beside
// them before the clock starts. The sizes and the frame count are globals that main may shrink,
// which has to happen before that first call. Main removes the whole folder at the end.
const fs::path& Plates() {
    static const fs::path dir = [] {
        const fs::path d =
            fs::temp_directory_path() / ("tempomark-bench-" + std::to_string(getpid()));
        fs::create_directories(d / "in");
        // The threads draw frame numbers from this shared counter, so each frame is made once and
        // a fast thread simply takes more of them.
        std::atomic<int> next{0};
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
            pool.emplace_back([&] {
                for (int f; (f = next++) < frameCount;) {
                    auto s = BitmapStorage::Create(PixelType::UInt16, WORD(width), WORD(height), 3);
                    auto* p = reinterpret_cast<uint16_t*>(s->Data());
                    for (int y = 0; y < height; ++y) {
                        for (int x = 0; x < width; ++x, p += 3) {
                            // A smooth plate with fine grain, as rendered frames have.
                            const uint32_t grain =
                                uint32_t((x * 7919 + y * 104729 + f * 31) * 2654435761u) >> 26;
                            // The shift leaves the top six bits of a 32-bit product, so the grain
                            // runs from 0 to 63. It is small beside the ramps: green reaches 59345
                            // at row 1079 (1079 * 55).
                            p[0] = uint16_t(x * 30 + f * 100 + grain);
                            p[1] = uint16_t(y * 55 + grain);
                            p[2] = uint16_t((x + y) * 15 + grain);
                        }
                    }
                    char name[64];
                    std::snprintf(name, sizeof name, "in/plate.%04d.png", f);
                    std::string error;
                    WriteFrame((d / name).string(), MakeFrame(std::move(s)), true, error);
                }
            });
        }
        for (auto& t : pool) {
            t.join();
        }
        return d;
    }();
    return dir;
}

// Frames are numbered from 0, matching plate.0000.png and its successors; the count is read at the
// call, after main has settled it.
std::vector<int> Frames() {
    std::vector<int> frames(static_cast<size_t>(frameCount));
    for (int i = 0; i < frameCount; ++i) {
        frames[size_t(i)] = i;
    }
    return frames;
}

// Returns the wall time in seconds, starting the threads included. Finding the plates and clearing
// the old copies happen before the clock starts.
double CopyFrames(int workers) {
    const fs::path in = Plates() / "in", out = Plates() / "copy";
    fs::remove_all(out);
    fs::create_directories(out);
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < workers; ++t) {
        pool.emplace_back([&] {
            for (int f; (f = next++) < frameCount;) {
                char name[64];
                std::snprintf(name, sizeof name, "plate.%04d.png", f);
                Frame frame;
                std::string error;
                // A failed read skips the write. The error is printed and the thread goes on to
                // the next frame, so the time is still returned.
                if (!ReadFrame((in / name).string(), frame, error) ||
                    !WriteFrame((out / name).string(), frame, true, error)) {
                    std::fprintf(stderr, "copy: %s\n", error.c_str());
                }
            }
        });
    }
    for (auto& t : pool) {
        t.join();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Binding the scene is left out of the measured time, which covers the plan check and the render.
// When the filter cannot be set up the function returns 0, which shows up as a ratio of 0 or near
// it.
double RenderFrames(int workers, const PluginHost& plugin) {
    Scene scene;
    scene.frameRate = 24;
    scene.firstFrame = 0;
    scene.lastFrame = frameCount - 1;
    SceneFilter f;
    std::string error;
    if (!NewTimecodeEntry(plugin, f, error)) {
        std::fprintf(stderr, "render: %s\n", error.c_str());
        return 0;
    }
    scene.filters.push_back(f);
    std::vector<FilterPtr> filters;
    if (!BindScene(scene, plugin, filters, error)) {
        std::fprintf(stderr, "render: %s\n", error.c_str());
        return 0;
    }
    const fs::path out = Plates() / "render";
    fs::remove_all(out);
    RenderOptions o;
    // The four # signs stand for the zero-padded frame number, matching the %04d names the plates
    // were written under.
    o.input = (Plates() / "in" / "plate.####.png").string();
    o.output = (out / "plate.####.png").string();
    o.frames = Frames();
    o.jobFirstFrame = 0;
    o.jobLastFrame = frameCount - 1;
    o.frameRate = 24;
    o.workers = workers;
    o.quiet = true;
    const auto start = std::chrono::steady_clock::now();
    if (const std::string why = CheckRenderPlan(o); !why.empty()) {
        std::fprintf(stderr, "render: %s\n", why.c_str());
    }
    // RunRender gets a plain pointer; the filters vector owns the filter until this function
    // returns.
    RunRender(o, {filters[0].get()});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenderAgainstCopy(benchmark::State& state) {
    // An argument of 0 means one worker for each hardware thread, and at least one, since
    // hardware_concurrency may return 0.
    const int workers = state.range(0) > 0 ? int(state.range(0))
                                           : int(std::max(1u, std::thread::hardware_concurrency()));
    std::string error;
    const std::string path = FindPlugin("", error);
    auto plugin = PluginHost::Open(path, error);
    if (!plugin) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Makes the plates before the loop, so that the first iteration is not charged for them.
    Plates();
    double copy = 0, render = 0;
    for (auto _ : state) {
        // Copy and render follow each other in the same iteration, so both see much the same state
        // of the machine.
        copy += CopyFrames(workers);
        render += RenderFrames(workers, *plugin);
    }
    const double n = double(state.iterations());
    state.counters["workers"] = workers;
    state.counters["copy_ms_per_frame"] = copy / n / frameCount * 1e3;
    state.counters["render_ms_per_frame"] = render / n / frameCount * 1e3;
    // A ratio of the summed times: 2.0 s of copying and 2.1 s of rendering give 1.05, the 5% of
    // the goal.
    state.counters["render_over_copy"] = render / copy;
}
// The work is done on other threads, so real time is reported in place of the main thread's CPU
// time. The two arguments run one worker and then all.
BENCHMARK(BM_RenderAgainstCopy)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    KeepFrameAllocationsWarm();
    ConfigureImageLibrary();
    for (int i = 1; i < argc; ++i) {
        // The prefix is 21 characters long, so atof starts at the number and stops at a suffix:
        // "0.01s" reads as 0.01. This has to come before Initialize, which takes the flags it
        // knows out of argv.
        if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0 &&
            std::atof(argv[i] + 21) < 0.1) {
            frameCount = 4;
            width = 320;
            height = 180;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Plates(), ec);
    return 0;
}
