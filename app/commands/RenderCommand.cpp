// `tempomark render [SCENE]`: a scene's filters over an image sequence, or,
// with nothing given, the embedded default clip.
#include "app/commands/Command.h"

#include "app/FramePattern.h"
#include "app/FrameTime.h"
#include "app/MovieCodec.h"
#include "app/MovieReader.h"
#include "app/MovieTimecode.h"
#include "app/PlateTimecode.h"
#include "app/RenderJob.h"
#include "app/SceneBinding.h"
#include "app/SceneWarnings.h"
#include "app/StampPlacement.h"
#include "app/TextParsers.h"
#include "app/TimecodeRecord.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sched.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tempomark {

namespace {

// Renders frames through filters in one of three ways: a scene file, a direct burn over an input
// without a scene, or the embedded default clip. Run brings all three to the same shape, a Scene
// and a list of frames, by way of LoadScene, MakeDirectScene or MakeDefaultScene, and from there
// on treats them nearly alike. It fills a RenderOptions, binds one chain of filters a lane and
// hands both to RunRender. In these arguments 0 or empty stands for "not given", and the two
// optionals mark options whose empty value must still be told from a missing one.
struct RenderArgs {
    std::string scene, input, output, outputDir, part, compression;
    std::optional<std::string> frames; // given, even empty
    int jobs = 0;
    int renderThreads = 0;
    int framesAtOnce = 0;
    bool overwrite = false, skipExisting = false, keepGoing = false, quiet = false, strict = false,
         verbose = false;
    std::optional<std::string> rate; // a burn without a scene
    int filter = 1;
    FilterSettings settings;
    MovieSettings movie;
    DisplayChoice display;
};

// The cores this process may run on (taskset and cgroups narrow them), as the
// default number of workers: more would only take turns on the same cores.
int UsableCores() {
    cpu_set_t set;
    // The call fails when the kernel's CPU mask is larger than cpu_set_t; the plain core count
    // then serves.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return CPU_COUNT(&set);
    }
    // hardware_concurrency may return 0 when it cannot tell, and a job needs at least one worker.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// At file scope because a signal handler gets no argument but the signal. OnSignal sets it and
// RunRender is given its address through o.cancel; nothing here sets it back.
std::atomic<bool> cancelRequested{false};

// Does just the two things a handler may do here: store a flag and restore a default. The reset is
// for the signal that came, so a SIGTERM after a first SIGINT is still caught once.
extern "C" void OnSignal(int sig) {
    cancelRequested = true;
    std::signal(sig, SIG_DFL); // a second interrupt ends the program at once
}

// The embedded default: what `tempomark render` shows with nothing given.
bool MakeDefaultScene(const PluginHost& plugin, Scene& scene, std::string& error) {
    // Frames 0 to 47 at 24 a second make two seconds of picture. A failure leaves the scene partly
    // filled, and Run then stops.
    scene = Scene();
    scene.frameRate = 24;
    scene.firstFrame = 0;
    scene.lastFrame = 47;
    scene.currentFrame = 0;
    scene.width = 1920;
    scene.height = 1080;
    SceneFilter f;
    if (!NewTimecodeEntry(plugin, f, error)) {
        return false;
    }
    FilterSettings p;
    p.start = "01:00:00:00";
    p.fps = "24";
    p.size = "120";
    p.position = "120,860";
    p.textColor = "#FFFFFF";
    p.backColor = "#202020";
    p.box = "on";
    p.font = "Arial";
    p.weight = "bold";
    if (!ApplyFilterSettings(p, f, 0, error)) {
        return false;
    }
    // The stamp glides across the frame: keys on X at the first and last frames.
    if (SceneTrack* x = f.FindTrack("X")) {
        // The first key repeats the 120 of the position set above, so the stamp starts where that
        // setting puts it. Keys are placed in ticks, not frames, hence FrameTicks for the last
        // one. A filter without an X track simply keeps its stamp still.
        x->keys = {
            SceneKey{0, {120u}, "linear"},
            SceneKey{FrameTicks(scene.frameRate, scene.lastFrame).value_or(0), {1100u}, "linear"}};
    }
    scene.filters.push_back(std::move(f));
    return true;
}

// What a burn without a scene looks like: legible on any plate, out of the
// picture's way, counting at the scene's rate.
FilterSettings DirectBurnLook() {
    // Margin and size are percentages and the place is an anchor, because the picture's size is
    // not known when the scene is made. The placers in Run get the width and height with each
    // frame.
    FilterSettings p;
    p.anchor = "bottom-left";
    p.margin = "3%";
    p.size = "4%";
    p.textColor = "#FFFFFF";
    p.backColor = "#000000";
    p.box = "on";
    p.font = "Arial";
    p.weight = "bold";
    return p;
}

// A burn without a scene: one time-code filter in the direct burn's look,
// over the frames given, at the rate given or the plate's own.
bool MakeDirectScene(const PluginHost& plugin, const RenderArgs& a, FrameSource* source,
                     const std::vector<int>& frames, Scene& scene, std::vector<std::string>& notes,
                     std::string& error) {
    scene = Scene();
    SceneFilter f;
    if (!NewTimecodeEntry(plugin, f, error)) {
        return false;
    }
    // The rate a new filter starts with, read before any setting is applied. FollowSceneRate needs
    // it at the end, once the scene's own rate is settled.
    const int pluginRate = ReadRecord(f.config)->framesPerSecond;
    if (!ApplyFilterSettings(DirectBurnLook(), f, 0, error)) {
        return false;
    }
    scene.filters.push_back(std::move(f));
    // The list must not be empty, for the results are dereferenced. Run sees to that: without
    // --frames it fills the list from the input or stops. Taking the least and greatest lets the
    // list come in any order.
    scene.firstFrame = *std::min_element(frames.begin(), frames.end());
    scene.lastFrame = *std::max_element(frames.begin(), frames.end());
    scene.currentFrame = scene.firstFrame;
    int num = 0, den = 1;
    // Three sources in turn: --rate, the input's rate when its nominal value is a rate the scene
    // can have, and 24 with a note.
    if (a.rate) {
        SceneSettings rate;
        rate.rate = a.rate;
        if (!ApplySceneSettings(rate, scene, error, &notes)) {
            return false;
        }
    } else if (source != nullptr && source->Rate(num, den) && IsFrameRate(NominalRate(num, den))) {
        // The plate's own rate, as near as the host's ticks count it.
        scene.frameRate = NominalRate(num, den);
        // A fractional rate is kept beside the whole one: 24000/1001 counts as 24 in the scene
        // while the exact pair is there for a movie output. For 25/1 the whole number says it all.
        if (den != 1) {
            scene.exactRateNum = num;
            scene.exactRateDen = den;
        }
    } else {
        scene.frameRate = 24;
        notes.push_back("the input names no frame rate: the time code counts 24 frames a "
                        "second (--rate chooses)");
    }
    FollowSceneRate(scene, pluginRate);
    return true;
}

// Picks the first of tempomark-default, tempomark-default-2 and so on to -999 that is absent or an
// empty folder, so earlier results are not mixed with new ones. When all are taken it returns the
// first name again. The folder is named here, not made.
std::string FreshDefaultFolder() {
    std::error_code ec;
    for (int i = 1; i < 1000; ++i) {
        const std::string name =
            i == 1 ? "tempomark-default" : "tempomark-default-" + std::to_string(i);
        if (!fs::exists(name, ec) || (fs::is_directory(name, ec) && fs::is_empty(name, ec))) {
            return name;
        }
    }
    return "tempomark-default";
}

// A scene's patterns are taken relative to the scene file's folder.
std::string Resolve(const std::string& pattern, const fs::path& base) {
    // With the base /show/a, "../plates/s.####.exr" becomes /show/plates/s.####.exr. An empty
    // pattern stays empty, because Run reads that as "none given", and without a scene there is no
    // base to add.
    if (pattern.empty() || fs::path(pattern).is_absolute() || base.empty()) {
        return pattern;
    }
    return (base / pattern).lexically_normal().string();
}

// Notes are for people reading along; -q leaves them out.
void Note(const RenderArgs& a, const std::string& note) {
    if (!a.quiet) {
        std::fprintf(stderr, "tempomark: note: %s\n", Printable(note).c_str());
    }
}

// The order of the steps carries the rules. Options that contradict each other are refused before
// the input is opened; the scene is complete before settings and time code are worked out on it;
// and holes in the input are found before the first frame is rendered. Each stop returns the exit
// code of its kind: usage for the command line or scene, plug-in for a missing or unfit plug-in,
// failed for files and frames.
int Run(const RenderArgs& a, const GlobalOptions& global) {
    std::string error;
    Scene scene;
    fs::path base;
    // The two flags tell the three ways apart: haveScene for a scene file, embedded for the
    // default clip, and neither for a direct burn, which has an input.
    bool haveScene = false;
    bool embedded = false;
    if (!a.scene.empty()) {
        auto loaded = LoadScene(AbsolutePath(a.scene), error);
        if (!loaded) {
            return Complain(kExitUsage, error);
        }
        scene = std::move(*loaded);
        base = fs::path(AbsolutePath(a.scene)).parent_path();
        haveScene = true;
    }
    if (haveScene && a.rate) {
        return Complain(kExitUsage, "render --rate is for a burn without a scene; set a scene's "
                                    "rate with `scene set --rate`");
    }
    std::vector<int> frames;
    // Given but empty still goes through ParseFrameList, rather than being taken for "no
    // --frames".
    if (a.frames) {
        auto list = ParseFrameList(*a.frames, error);
        if (!list) {
            return Complain(kExitUsage, error);
        }
        frames = std::move(*list);
    }
    RenderOptions o;
    // Paths typed on the command line count from the working folder, a scene's patterns from the
    // scene's folder, so the two need different treatment.
    o.input = !a.input.empty() ? AbsolutePath(a.input) : Resolve(scene.input, base);
    o.output =
        !a.output.empty() ? AbsolutePath(a.output) : Resolve(haveScene ? scene.output : "", base);
    if (!haveScene && a.input.empty()) {
        embedded = true;
        // Any() is true when some filter setting was given; the clip is built with fixed settings,
        // so they are refused and not dropped in silence.
        if (a.settings.Any() || a.rate) {
            return Complain(kExitUsage, "filter settings and --rate need an input (-i) or a "
                                        "scene; the embedded default has its own");
        }
    }
    if (!a.outputDir.empty() || (embedded && a.output.empty())) {
        // The embedded default's folder is made where the command was run.
        const std::string dir =
            AbsolutePath(a.outputDir.empty() ? FreshDefaultFolder() : a.outputDir);
        // The file name of -o or of the scene is kept and its folder replaced: out/shot.####.exr
        // with --output-dir /tmp/t becomes /tmp/t/shot.####.exr.
        const std::string name =
            o.output.empty() ? "frame.####.png" : fs::path(o.output).filename().string();
        o.output = (fs::path(dir) / name).string();
    }
    const int workers = a.jobs > 0 ? a.jobs : UsableCores();
    const bool movieOut = IsMovieOutput(o.output);
    // Each kind of output refuses the options that make sense for the other alone, before any
    // input is opened.
    if (movieOut) {
        if (!PlanMovie(o.output, a.movie, error)) {
            return Complain(kExitUsage, error);
        }
        if (a.keepGoing) {
            return Complain(kExitUsage, "--keep-going cannot make a movie: a movie needs every "
                                        "frame; render a sequence to skip frames");
        }
        if (a.skipExisting) {
            return Complain(kExitUsage, "--skip-existing cannot resume a movie: a movie job "
                                        "restarts from the beginning (--overwrite replaces it)");
        }
    } else if (!a.movie.codec.empty() || a.movie.crf || !a.movie.preset.empty() ||
               !a.display.colorspace.empty() || !a.display.display.empty() ||
               !a.display.view.empty()) {
        return Complain(kExitUsage, "--codec, --crf, --preset, --colorspace, --display and "
                                    "--view apply to movie outputs (.mov, .mp4, .mkv)");
    }
    std::shared_ptr<FrameSource> source;
    if (!o.input.empty()) {
        ReadOptions reading;
        reading.part = a.part;
        // The memory limit depends on the worker count, so workers had to be settled first.
        reading.memoryLimit = FrameMemoryLimit(workers);
        source = OpenSource(o.input, workers, error, reading);
        if (!source) {
            // A movie that does not open is a failed file; for a sequence the same step counts as
            // a wrong command line.
            return Complain(IsMovieFile(o.input) ? kExitFailed : kExitUsage, error);
        }
    }
    if (!haveScene && !embedded && frames.empty()) {
        // No range given: the frames of the input found on disk.
        frames = source->FramesHeld();
        if (frames.empty()) {
            return Complain(kExitFailed, "no input frames match \"" + o.input +
                                             "\"; give the range with --frames");
        }
        // A sequence is its whole range: a hole in it is a missing frame, not a shorter job.
        if (!IsMovieFile(o.input)) {
            // With files 1001, 1002 and 1005 the job becomes 1001 to 1005, and 1003 and 1004 are
            // reported as missing further down. The subtraction is done in long long because two
            // ints far apart could overflow, and the limit keeps one stray file number from making
            // a huge list.
            const int first = frames.front(), last = frames.back();
            if ((long long)last - first >= 10'000'000) {
                return Complain(kExitUsage,
                                "the frames of \"" + o.input + "\" found on disk run from " +
                                    std::to_string(first) + " to " + std::to_string(last) +
                                    "; give the frames to render with --frames");
            }
            frames.clear();
            // A long long counter can step past the greatest int, where an int counter would
            // overflow instead of ending the loop.
            for (long long f = first; f <= last; ++f) {
                frames.push_back(int(f));
            }
        }
    }
    // A scene without filters passes frames through and needs no plug-in.
    std::unique_ptr<PluginHost> plugin;
    // Both ways without a scene file build a filter of their own, so they need the plug-in even
    // though scene.filters is still empty.
    if (!haveScene || !scene.filters.empty()) {
        int code = 0;
        plugin = LoadPlugin(global, code);
        if (!plugin) {
            return code;
        }
    }
    std::vector<std::string> notes;
    if (embedded) {
        if (!MakeDefaultScene(*plugin, scene, error)) {
            return Complain(kExitPlugin, error);
        }
    } else if (!haveScene) {
        if (!MakeDirectScene(*plugin, a, source.get(), frames, scene, notes, error)) {
            return Complain(kExitUsage, error);
        }
    }
    // Applied after the scene is made, so that what the user typed replaces the direct burn's look
    // or the scene's own values. PickFilter refuses a --filter number the scene does not have.
    if (a.settings.Any()) {
        SceneFilter* f = PickFilter(scene, a.filter, haveScene ? a.scene : "the burn", error);
        if (f == nullptr ||
            !ApplyFilterSettings(a.settings, *f,
                                 FrameTicks(scene.frameRate, scene.currentFrame).value_or(0), error,
                                 &notes)) {
            return Complain(kExitUsage, error);
        }
    }
    // Without --frames the scene's range is the job, both ends included. A direct burn has its
    // list already.
    if (frames.empty()) {
        for (long long f = scene.firstFrame; f <= scene.lastFrame; ++f) {
            frames.push_back(int(f));
        }
    }
    if (const std::string why = CheckFramesFit(scene.frameRate, frames); !why.empty()) {
        return Complain(kExitUsage, why);
    }
    if (source && IsMovieFile(o.input)) {
        // A movie holds a known run of frames: asking for others is a wrong command line.
        const std::vector<int> held = source->FramesHeld();
        for (int f : frames) {
            if (held.empty() || f < held.front() || f > held.back()) {
                return Complain(kExitUsage, "frame " + std::to_string(f) + " is not in \"" +
                                                o.input + "\", which holds frames " +
                                                (held.empty() ? std::string("none")
                                                              : std::to_string(held.front()) + "-" +
                                                                    std::to_string(held.back())));
            }
        }
    }
    std::optional<PlateTimecode> plate = source ? source->Timecode() : std::nullopt;
    long long plateFirst = 0;
    if (plate) {
        const std::vector<int> held = source->FramesHeld();
        // Two numbers tie the plate's frames to its time code: plateFirst is the number of its
        // first frame and plate->firstFrame the time code there, counted in frames. At 24 a
        // second, a plate that starts at frame 1001 with 01:00:00:00 has 86400 there, so frame
        // 1025 is 86400 + 1025 - 1001 = 86424, or 01:00:01:00.
        plateFirst = held.empty() ? 0 : held.front();
        LONG parts[4];
        std::string ignored;
        // A rate of 0 means the plate gave the text alone. It is turned into a frame count at the
        // scene's rate, so that the sums below have a number to start from, and a note says so.
        if (plate->rate == 0 && !plate->dropFrame && ParseTimecode(plate->text, parts, ignored)) {
            plate->rate = scene.frameRate;
            plate->firstFrame =
                TimecodeFrames(parts[0], parts[1], parts[2], parts[3], scene.frameRate);
            notes.push_back("\"" + o.input + "\" names no frame rate beside its time code " +
                            plate->text + ": counted at the scene's " +
                            std::to_string(scene.frameRate) + " frames a second");
        }
    }
    const bool fromPlate = std::any_of(scene.filters.begin(), scene.filters.end(),
                                       [](const SceneFilter& f) { return f.startFromPlate; });
    if (fromPlate) {
        if (!source) {
            return Complain(kExitUsage, "--start from-plate needs an input with a time code");
        }
        if (!plate) {
            return Complain(kExitUsage,
                            "--start from-plate: \"" + o.input + "\" carries no time code");
        }
        // The difference says how far into the plate the scene starts: a scene from 1009 over a
        // plate from 1001 begins 8 frames in.
        if (!StartFromPlate(scene, *plate, scene.firstFrame - plateFirst, error)) {
            return Complain(kExitUsage, error);
        }
    }
    if (movieOut) {
        // A stamp in the picture decides the movie's time code, so that both tell the same time;
        // the plate's own is second choice. StampedAt takes an offset from the scene's first
        // frame, not a frame number.
        if (const auto stamped = StampedAt(scene, frames.front() - scene.firstFrame)) {
            o.movieTimecode = stamped->text;
            o.timecodeRate = stamped->rate;
        } else if (plate && frames.front() >= plateFirst) {
            // No stamp counts: the movie keeps the plate's own time code.
            o.movieTimecode =
                TimecodeText((unsigned long long)(plate->firstFrame + frames.front() - plateFirst),
                             unsigned(plate->rate));
            o.timecodeRate = plate->rate;
        }
        int num = 0, den = 1;
        // The scene's exact rate goes first, then the input's if it has the same nominal rate. An
        // input of 24000/1001 under a scene at 24 thus gives a movie at 24000/1001 and keeps its
        // speed. Otherwise the pair in o is left as it was.
        if (scene.exactRateNum > 0) {
            o.rateNum = int(scene.exactRateNum);
            o.rateDen = int(scene.exactRateDen);
        } else if (source && source->Rate(num, den) && NominalRate(num, den) == scene.frameRate) {
            o.rateNum = num;
            o.rateDen = den;
        }
    }
    // Notes were gathered up to here, so a command refused above shows its error without them.
    for (const std::string& n : notes) {
        Note(a, n);
    }
    PrintWarnings(SceneWarnings(scene));
    o.source = source;
    o.movie = a.movie;
    o.display = a.display;
    o.frames = frames;
    // The filters see the scene's range, whatever part of it this job renders.
    o.jobFirstFrame = scene.firstFrame;
    o.jobLastFrame = scene.lastFrame;
    o.frameRate = scene.frameRate;
    o.width = scene.width;
    o.height = scene.height;
    o.workers = workers;
    // A worker count given with -j is taken at its word; only the default is fitted to memory.
    o.fitWorkersToMemory = a.jobs == 0;
    o.renderLanes = a.renderThreads;
    o.framesAtOnce = a.framesAtOnce;
    o.verbose = a.verbose && !a.quiet;
    o.encoderThreads = a.jobs; // -j given: the encoder's threads too
    o.overwrite = a.overwrite;
    o.keepGoing = a.keepGoing;
    o.part = a.part;
    o.compression = a.compression;
    o.strict = a.strict;
    o.quiet = a.quiet;
    // The progress display is for a terminal; in a log file or a farm's output it would be noise.
    o.progress = !a.quiet && isatty(STDERR_FILENO);
    o.cancel = &cancelRequested;
    ResumePlan resumed;
    if (a.skipExisting) {
        // Takes the frames whose outputs are complete out of o.frames and says which were complete
        // and which are to be done again.
        resumed = SkipCompleteOutputs(o);
        if (!a.quiet) {
            for (const auto& [frame, why] : resumed.redo) {
                // Complain is used here for its way of printing; its return value is dropped, and
                // the job goes on.
                Complain(0, "frame " + std::to_string(frame) + ": the output is incomplete (" +
                                why + "); rendering it again");
            }
            if (resumed.temporariesRemoved > 0) {
                std::fprintf(stderr,
                             "tempomark: removed %d hidden temporaries left by an interrupted "
                             "run\n",
                             resumed.temporariesRemoved);
            }
        }
        // A rerun of a finished job ends here with success, before a filter is bound or a signal
        // caught.
        if (o.frames.empty()) {
            if (!a.quiet) {
                std::printf("Nothing to render: all %zu outputs are complete\n",
                            resumed.complete.size());
            }
            return 0;
        }
    }

    // Whatever this job does next, what killed jobs left half-written goes.
    for (const std::string& said : ClearStaleTemporaries(o)) {
        // rfind from position 0 is a test for how the text starts. Messages that begin with
        // "cannot" are failures and are told even under -q.
        if (!a.quiet || said.rfind("cannot", 0) == 0) {
            Complain(0, said);
        }
    }

    SetHostTime(scene);
    // One chain of filters a render lane, each bound from the same scene, as
    // each machine of a farm binds its own.
    const int lanes = a.renderThreads > 0 ? std::min(a.renderThreads, workers) : workers;
    std::vector<std::vector<FilterPtr>> filters(size_t(std::max(1, lanes)));
    for (std::vector<FilterPtr>& chain : filters) {
        // Without a plug-in the chains stay empty, and frames pass through with nothing drawn on
        // them.
        if (plugin && !BindScene(scene, *plugin, chain, error)) {
            return Complain(kExitUsage,
                            (a.scene.empty() ? std::string("scene") : a.scene) + ": " + error);
        }
    }
    if (const std::string why = CheckRenderOptions(o); !why.empty()) {
        return Complain(kExitUsage, why);
    }
    // Holes in the input are told before any work, and stop the job unless asked to go on.
    if (const std::vector<int> missing = MissingInputFrames(o); !missing.empty()) {
        // This call just prints the list of holes; its code is dropped. The lines after it decide
        // whether the job stops.
        Complain(kExitFailed, std::to_string(missing.size()) + " input frame" +
                                  (missing.size() == 1 ? " is" : "s are") + " missing from \"" +
                                  o.input + "\": " + FrameRuns(missing) +
                                  (o.keepGoing ? " (skipped)" : ""));
        if (!o.keepGoing) {
            return Complain(kExitFailed,
                            "no frame rendered; --keep-going renders the frames that are there");
        }
        // The missing frames leave o.frames and their number goes along in missingSkipped, so the
        // skipped frames are not lost from the account. erase_if keeps the rest in order.
        const std::set<int> gone(missing.begin(), missing.end());
        std::erase_if(o.frames, [&](int f) { return gone.count(f) != 0; });
        o.missingSkipped = int(missing.size());
        if (o.frames.empty()) {
            return Complain(kExitFailed, "no input frame is there to render");
        }
    }
    // Checked after the skipped frames are gone, so the plan judged is the one that will run.
    if (const std::string why = CheckRenderPlan(o); !why.empty()) {
        return Complain(kExitFailed, why);
    }
    // RunRender works with plain pointers, which filters still owns. The vector must therefore not
    // change or go away until the render is over.
    std::vector<std::vector<ImageFilter*>> chains;
    for (const std::vector<FilterPtr>& chain : filters) {
        chains.emplace_back();
        for (const FilterPtr& f : chain) {
            chains.back().push_back(f.get());
        }
    }
    // Each lane places the stamps on its own filters, told once.
    std::vector<StampPlacer> placers(chains.size());
    for (size_t l = 0; l < chains.size(); ++l) {
        if (!placers[l].Prepare(scene, chains[l], error)) {
            return Complain(kExitUsage, error);
        }
    }
    // For image sequences alone, because each file can carry a time code of its own to compare
    // with the count from the first frame.
    const bool checkPlate = fromPlate && plate && !IsMovieFile(o.input);
    std::mutex told;
    std::vector<std::string> placedLast;
    // The hook is set only when it has work to do. Asking the first placer is enough, since each
    // was prepared from the same scene.
    if (placers.front().Active() || checkPlate) {
        o.beforeFilters = [&](size_t lane, int frame, const Frame& f, int width, int height) {
            StampPlacer& placer = placers[lane];
            // Lanes may call this at the same time, while placedLast and the printed lines are
            // shared by all of them. The hook captures Run's locals by reference, which holds
            // because RunRender returns before they go.
            const std::lock_guard<std::mutex> lock(told);
            const bool moved = placer.Place(width, height);
            // Each lane places its own filters, so with 8 lanes the same place comes up 8 times.
            // Comparing with the last text printed tells it once, and again when the place
            // described changes.
            if (moved && !a.quiet && placer.Describe() != placedLast) {
                placedLast = placer.Describe();
                for (const std::string& line : placedLast) {
                    std::printf("Placed %s\n", line.c_str());
                }
                std::fflush(stdout);
            }
            const auto own = checkPlate ? ImageTimecode(f.imageSpec, plate->rate) : std::nullopt;
            const long long expected = plate ? plate->firstFrame + frame - plateFirst : 0;
            // Drop-frame codes are left out of the comparison. A mismatch brings a warning and
            // nothing else: the stamp goes on counting from the plate's first frame.
            if (own && !own->dropFrame && own->firstFrame != expected) {
                std::fprintf(
                    stderr,
                    "%stempomark: warning: frame %d: the plate's own time code %s does "
                    "not follow on from its first frame's %s (here %s); the stamp "
                    "counts on\n",
                    o.progress ? "\n" : "", frame, own->text.c_str(), plate->text.c_str(),
                    TimecodeText((unsigned long long)std::max(0LL, expected), unsigned(plate->rate))
                        .c_str());
            }
        };
    }
    // Caught only from here on. Before this point an interrupt ends the program at once; during
    // the render it sets the flag, so that the job can stop in order.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const RenderResult r = RunRender(o, chains);
    // The filters go while the plug-in that made them is still held. The pointers in chains and
    // placers are dead after this line.
    filters.clear();
    // The summary is for success; on any other result just the code is handed on. A movie is named
    // by its file, a sequence by its folder.
    if (r.exitCode == 0 && !a.quiet && movieOut) {
        std::printf("Rendered %d frames to %s\n", r.stats.written, Printable(o.output).c_str());
    } else if (r.exitCode == 0 && !a.quiet) {
        std::printf("Rendered %d frames to %s", r.stats.written,
                    Printable(fs::path(o.output).parent_path().string()).c_str());
        if (!resumed.complete.empty()) {
            std::printf("; %zu were complete already", resumed.complete.size());
        }
        std::printf("\n");
    }
    return r.exitCode;
}

} // namespace

// The parser fills the arguments after this function returns, so the run function shares their
// ownership, while the global options must outlive it.
Command AddRenderCommand(CLI::App& app, const GlobalOptions& global) {
    auto a = std::make_shared<RenderArgs>();
    CLI::App* render = app.add_subcommand(
        "render", "Render frames through a scene's filters. With no scene and no input, renders "
                  "the embedded default: a 48-frame synthetic clip with an animated time code.");
    render->add_option("scene", a->scene, "Scene file (JSON); see `tempomark scene`");
    render->add_option("-i,--input", a->input,
                       "Input pattern: plates/shot.####.exr or plates/shot.%04d.exr");
    render->add_option("-o,--output", a->output, "Output pattern: out/shot.####.exr");
    render->add_option("--frames", a->frames, "Frames to render: 1001-1100, 1-99x2, 5,7,9");
    render->add_option("--output-dir", a->outputDir,
                       "Folder for the outputs (the default clip's "
                       "folder, or where -o's file names go)");
    // The range starts at 1, which leaves 0 free to mean "not given" to Run; the next two options
    // work the same way.
    render
        ->add_option("-j,--jobs", a->jobs,
                     "Threads the job keeps busy, frames decoded and encoded at once (default: "
                     "every core, fewer frames at once when their memory would not fit)")
        ->check(CLI::Range(1, 1024));
    render
        ->add_option("--frames-at-once", a->framesAtOnce,
                     "The most frames decoded and encoded at once (default: one a thread, fewer "
                     "when their memory would not fit); the image library's own threads (EXR, "
                     "TIFF) take the threads left")
        ->check(CLI::Range(1, 1024));
    render
        ->add_option("--render-threads", a->renderThreads,
                     "The most filter instances stamping frames at once (default: as many as keep "
                     "the stamp from holding the job up; 1 stamps every frame on one instance)")
        ->check(CLI::Range(1, 1024));
    render->add_flag("-v,--verbose", a->verbose,
                     "Say what the job chose: workers, memory, render lanes");
    CLI::Option* overwriteFlag =
        render->add_flag("--overwrite", a->overwrite, "Replace outputs that exist");
    // Excludes --overwrite, because one keeps complete outputs and the other replaces them.
    render
        ->add_flag("--skip-existing", a->skipExisting,
                   "Render only the outputs that are missing or incomplete (zero-length or "
                   "unreadable), as a rerun of an interrupted job or a retried chunk does")
        ->excludes(overwriteFlag);
    render->add_flag("--keep-going", a->keepGoing,
                     "Report an unreadable input frame and go on with the next");
    render->add_flag("-q,--quiet", a->quiet, "No progress bar and no summary");
    render->add_option("--rate", a->rate,
                       "A burn without a scene: its frame rate (default: the input's own, else "
                       "24); 23.976, 24000/1001, 29.97 ... count as 24, 30 ... non-drop");
    // These two add the filter options that other commands take as well, so a setting is spelled
    // the same here as in a scene command.
    AddFilterOption(*render, a->filter);
    AddFilterSettingsOptions(*render, a->settings);
    render->add_option("--part", a->part,
                       "The part of multi-part EXR and TIFF inputs that gets the stamp: its name "
                       "or its number from 1 (default: the first with colour channels); the "
                       "others are copied as they are");
    render->add_option("--compression", a->compression,
                       "Compression of the outputs (zip, piz, dwaa:45, lzw, ...; default: the "
                       "input's, or a lossless one when the input's is lossy)");
    render->add_flag("--strict", a->strict,
                     "Refuse a frame that would lose values on the way out (a type or format "
                     "that cannot hold them, a lossy compression) instead of warning");
    render->add_option("--codec", a->movie.codec,
                       "A movie output's codec: prores (ProRes 422 HQ, .mov's default), h264 "
                       "(.mp4's), dnxhr (DNxHR HQ) or ffv1 (lossless, .mkv's)");
    render->add_option("--crf", a->movie.crf, "H.264's quality: 0 (lossless) to 51 (default 18)");
    render->add_option("--preset", a->movie.preset,
                       "H.264's speed: ultrafast ... medium (default) ... veryslow");
    render->add_option("--colorspace", a->display.colorspace,
                       "The colour space of half and float frames (default: scene-linear)");
    render->add_option("--display", a->display.display,
                       "The display a movie of half and float frames is made for (without $OCIO: "
                       "Rec709, the default, or sRGB)");
    render->add_option("--view", a->display.view,
                       "The display's view (default: the display's own; needs $OCIO)");
    return {render, [a, &global] { return Run(*a, global); }};
}

} // namespace tempomark
