// `tempomark farm`: a scene's frames split into chunks (plan), run as a Slurm
// job array (slurm), followed (status, wait) and the lost chunks run again
// (retry). Each chunk is a plain `tempomark render --frames ... --skip-existing`.
#include "app/commands/Command.h"

#include "app/FarmJob.h"
#include "app/FarmPlan.h"
#include "app/FarmStatus.h"
#include "app/FramePattern.h"
#include "app/ImageIO.h"
#include "app/SlurmBatch.h"
#include "app/TextFile.h"
#include "app/TextParsers.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace tempomark {

namespace fs = std::filesystem;

namespace {

// Turns a scene into chunks of frames, hands them to Slurm and later judges how they fared. Run
// takes one of two paths by the subcommand given: plan and slurm build a new FarmJob from the
// scene through PlanJob, while status, wait and retry read one back through OpenJob and look at it
// through ReadStatus. RunSlurm and RunRetry share Submit, which keeps the job file in step with
// what Slurm was given. These arguments are filled by the parser before Run is called, and
// AddFarmCommand sets the subcommand pointers, so Run can ask each whether it was parsed.
struct FarmArgs {
    std::string scene, frames, partition, job, farmDir = "tempomark-farm";
    int chunk = 0, cpus = 0, logLines = 10;
    double interval = 10, timeout = 0;
    bool dryRun = false;
    CLI::App *plan = nullptr, *slurm = nullptr, *status = nullptr, *wait = nullptr,
             *retry = nullptr;
};

// Relative paths count from the folder the command was run in. Chunk commands and the job file may
// be used from another folder, so paths go into them in this form. Run in /show, "a/../s.json"
// gives "/show/s.json"; the dots are resolved in the text alone, without following symbolic links.
std::string Absolute(const std::string& path) {
    return fs::absolute(path).lexically_normal().string();
}

// The job's chunks and their commands, from the scene and the options; an exit
// code other than 0 when they cannot be made.
int PlanJob(const FarmArgs& a, const std::string& pluginPath, FarmJob& job) {
    // The steps go scene, frames, output, program, and the first that fails ends the plan. The job
    // may be half filled by then, so callers test the code before they use it.
    std::string error;
    job.scene = Absolute(a.scene);
    const auto scene = LoadScene(job.scene, error);
    if (!scene) {
        return Complain(kExitUsage, error);
    }
    std::vector<int> frames;
    // --frames wins over the scene's own range, which counts both ends: 1001 to 1100 is 100
    // frames.
    if (!a.frames.empty()) {
        auto list = ParseFrameList(a.frames, error);
        if (!list) {
            return Complain(kExitUsage, error);
        }
        frames = std::move(*list);
    } else {
        for (int f = scene->firstFrame; f <= scene->lastFrame; ++f) {
            frames.push_back(f);
        }
    }
    if (scene->output.empty()) {
        return Complain(kExitUsage, job.scene + ": the scene has no output pattern; set one with "
                                                "tempomark scene set --output");
    }
    // A relative pattern belongs to the scene's folder, not the working one: /show/a/s.json with
    // "../out/f.####.png" writes to /show/out/f.####.png. The full form is kept in the job, and
    // OpenJob parses it again from there.
    job.output =
        fs::path(scene->output).is_absolute()
            ? scene->output
            : (fs::path(job.scene).parent_path() / scene->output).lexically_normal().string();
    const auto out = FramePattern::Parse(job.output, error);
    if (!out) {
        return Complain(kExitUsage, job.scene + ": " + error);
    }
    // A single frame may go to a fixed name; the check starts at two.
    if (!out->HasFrameField() && frames.size() > 1) {
        return Complain(kExitUsage, "the output pattern \"" + job.output +
                                        "\" has no frame field, so every chunk would write "
                                        "the same file");
    }
    ChunkProgram program;
    std::error_code ec;
    // On Linux this link leads to the running executable, so the chunk commands name this very
    // program by its full path and do not depend on a node's PATH.
    program.program = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        return Complain(kExitFailed, "cannot tell where this program is: " + ec.message());
    }
    program.plugin = FindPlugin(pluginPath, error);
    if (program.plugin.empty()) {
        return Complain(kExitPlugin, error);
    }
    // A chunk can start in another working folder than this one, where a relative plug-in path
    // would lead elsewhere.
    program.plugin = Absolute(program.plugin);
    program.scene = job.scene;
    // The parser holds a.chunk to 1 or more. Each command is built after the split, from that
    // chunk's own frames.
    job.chunks = PlanChunks(frames, a.chunk);
    for (FarmChunk& c : job.chunks) {
        c.command = ChunkCommand(program, c.frames);
    }
    return 0;
}

// Makes the plan and prints it, with no folder, job file or submission. The frame total is summed
// from the chunks, so it tells what they really cover.
int RunPlan(const FarmArgs& a, const std::string& pluginPath) {
    FarmJob job;
    if (const int code = PlanJob(a, pluginPath, job); code != 0) {
        return code;
    }
    size_t frames = 0;
    for (const FarmChunk& c : job.chunks) {
        frames += c.frames.size();
    }
    std::printf("Scene %s: %zu frames in %zu chunks of up to %d\n", Printable(job.scene).c_str(),
                frames, job.chunks.size(), a.chunk);
    std::printf("Outputs %s\n", Printable(job.output).c_str());
    for (const FarmChunk& c : job.chunks) {
        std::printf("chunk %d: frames %s\n  %s\n", c.number, FrameListText(c.frames).c_str(),
                    ShellWords(c.command).c_str());
    }
    return 0;
}

// A job folder's name: the scene's name in letters a batch script may hold, and the time.
std::string JobName(const std::string& scene) {
    // The stem is judged one char at a time and a refused one becomes "_", so its length stays. A
    // slash is replaced whatever SafeInBatchOption says of it, because the name must be one folder
    // under the farm folder.
    std::string stem = fs::path(scene).stem().string();
    for (char& c : stem) {
        if (!SafeInBatchOption(std::string(1, c)) || c == '/') {
            c = '_';
        }
    }
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Eight digits, a hyphen and six digits make 15 characters, well within the 32 of the buffer.
    // The time is in whole seconds, so two jobs of one scene made in the same second get equal
    // names; the numbering in RunSlurm tells them apart.
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    return (stem.empty() ? std::string("job") : stem.substr(0, 64)) + "-" + when;
}

// Writes the batch script of these chunks, submits it and records the
// submission in the job file.
int Submit(FarmJob& job, const std::vector<int>& chunks, const std::string& script) {
    // The order is script, job file, sbatch, job file again. If a step fails before a job id is
    // had, job.submissions is unchanged, and RunSlurm reads an empty list as proof that nothing
    // was submitted.
    std::string error, why;
    FarmSubmission sub;
    sub.chunks = chunks;
    // Numbered after the submissions recorded: the first is submit-1.sh, the first retry
    // submit-2.sh. A submission that failed is not recorded, so the next try takes its number
    // again.
    sub.script = "submit-" + std::to_string(job.submissions.size() + 1) + ".sh";
    const std::string scriptPath = job.folder + "/" + sub.script;
    if (!WriteFileAtomically(scriptPath, script, why)) {
        return Complain(kExitFailed, scriptPath + ": cannot write the batch script: " + why);
    }
    // Recorded before it runs: a job that cannot be recorded is not submitted.
    if (!SaveFarmJob(job, error)) {
        return Complain(kExitFailed, error);
    }
    const auto id = SubmitBatch(scriptPath, error);
    if (!id) {
        return Complain(kExitFailed, error);
    }
    sub.slurmJob = *id;
    // Added to the list before the save is tried. If the save fails, the list still shows that a
    // Slurm job exists, and RunSlurm then leaves the job's folder in place.
    job.submissions.push_back(sub);
    if (!SaveFarmJob(job, error)) {
        return Complain(kExitFailed,
                        "Slurm job " + std::to_string(*id) + " was submitted, but " + error);
    }
    return 0;
}

int RunSlurm(const FarmArgs& a, const std::string& pluginPath) {
    FarmJob job;
    if (const int code = PlanJob(a, pluginPath, job); code != 0) {
        return code;
    }
    // Both come from the command line, not the scene, and stay 0 and empty when not given.
    job.cpus = a.cpus;
    job.partition = a.partition;
    std::vector<int> all;
    for (const FarmChunk& c : job.chunks) {
        all.push_back(c.number);
    }
    const std::string farmDir = Absolute(a.farmDir);
    const std::string base = JobName(job.scene);
    std::string error;
    job.name = base;
    job.folder = farmDir + "/" + job.name;
    // A trial with the name as first chosen, so a job that no script can be written for is refused
    // while the disk is untouched. A dry run prints this same script.
    auto script = SlurmBatchScript(job, all, error);
    if (!script) {
        return Complain(kExitUsage, error); // before anything is made
    }
    std::error_code ec;
    if (!a.dryRun) {
        fs::create_directories(farmDir, ec);
        if (ec) {
            return Complain(kExitFailed,
                            "cannot make the farm folder \"" + farmDir + "\": " + ec.message());
        }
        // A fresh folder of the job's own; a name taken by another job gets a number.
        for (int n = 1; !fs::create_directory(job.folder, ec); ++n) {
            // create_directory returns false without an error when the folder is already there, so
            // ec tells a real failure from a taken name. Taken names go on as base-2, base-3 and
            // so on to base-101, then the loop gives up. Making and testing in one call keeps two
            // commands started together from sharing a folder.
            if (ec || n > 100) {
                return Complain(kExitFailed, "cannot make the job folder \"" + job.folder +
                                                 "\": " + (ec ? ec.message() : "taken"));
            }
            job.name = base + "-" + std::to_string(n + 1);
            job.folder = farmDir + "/" + job.name;
        }
        // Made again because the loop may have changed job.name and job.folder since the trial.
        script = SlurmBatchScript(job, all, error);
    }
    if (a.dryRun) {
        // The script goes to stdout and the remark to stderr, so redirecting stdout gives the bare
        // script.
        std::fputs(script->c_str(), stdout);
        std::fprintf(stderr,
                     "tempomark: dry run: nothing written or submitted (the job folder would "
                     "be %s)\n",
                     Printable(job.folder).c_str());
        return 0;
    }
    if (const int code = Submit(job, all, *script); code != 0) {
        if (job.submissions.empty()) {
            fs::remove_all(job.folder, ec); // nothing ran: leave no job behind
        }
        return code;
    }
    std::printf("Submitted Slurm job %ld: %zu chunks of %s\n", job.submissions.back().slurmJob,
                job.chunks.size(), Printable(job.scene).c_str());
    std::printf("Job file %s (the batch script and one log a chunk beside it)\n",
                Printable(job.File()).c_str());
    std::printf("Follow it with: tempomark farm status %ld (or farm wait)\n",
                job.submissions.back().slurmJob);
    return 0;
}

// Reads outputs on disk; chunks found done once are not read again.
class OutputCache {
public:
    explicit OutputCache(const FramePattern& p) : pattern(p) {}
    // Counts one chunk's outputs, or answers from memory once it was complete: the chunk's whole
    // frame list as complete and the other two lists empty. An incomplete chunk is read anew at
    // each call, since its frames may still arrive.
    OutputCount operator()(const FarmChunk& c) {
        if (done.count(c.number) != 0) {
            return OutputCount{c.frames, {}, {}};
        }
        OutputCount count = CountOutputs(pattern, c.frames);
        // With 9 of 10 frames complete the chunk goes on being read; with 10 of 10 it enters done
        // and stays there as long as this cache lives.
        if (count.complete.size() == c.frames.size()) {
            done.insert(c.number);
        }
        return count;
    }

private:
    FramePattern pattern;
    std::set<int> done;
};

// Takes one look at the job: the queue, then the outputs, then accounting if it is needed. False
// means the queue query failed; status is then left as it was, so RunWait still has its last good
// look to print.
bool ReadStatus(const FarmJob& job, OutputCache& outputs, std::vector<ChunkStatus>& status,
                std::string& error) {
    SchedulerView view;
    if (!QueryQueue(job.SlurmName(), view.queue, error)) {
        return false;
    }
    const OutputReader reader = [&](const FarmChunk& c) { return outputs(c); };
    status = JudgeChunks(job, view, reader);
    // Ask accounting only about failed chunks the queue has forgotten.
    std::set<long> unknown;
    for (const ChunkStatus& s : status) {
        // The last submission counts, because a retried chunk also has tasks in older arrays. A
        // task carries its chunk's number, so array job and task together name the chunk. The set
        // asks once for a Slurm job however many of its chunks failed.
        const FarmSubmission* sub = job.LastSubmissionOf(s.chunk);
        if (s.state == ChunkState::Failed && sub != nullptr &&
            std::none_of(view.queue.begin(), view.queue.end(), [&](const TaskState& t) {
                return t.arrayJob == sub->slurmJob && t.task == s.chunk;
            })) {
            unknown.insert(sub->slurmJob);
        }
    }
    if (!unknown.empty()) {
        // Without an answer from accounting the first judgement stands, and the look still
        // succeeds. With one, the chunks are judged a second time, and the output cache spares
        // rereading those already complete.
        view.accounting = QueryAccounting({unknown.begin(), unknown.end()});
        if (view.accounting) {
            status = JudgeChunks(job, view, reader);
        }
    }
    return true;
}

// The job that JOB names and the pattern of its outputs; an exit code when
// they cannot be had.
struct OpenedJob {
    std::optional<FarmJob> job;
    std::optional<FramePattern> pattern;
    int code = 0;
};

OpenedJob OpenJob(const FarmArgs& a) {
    // The pattern is set only after the job was found and its output parsed, so testing the
    // pattern alone covers both failures, and error holds the reason. With code 0 both optionals
    // hold a value, which is what lets RunStatus, RunWait and RunRetry dereference them without
    // asking.
    OpenedJob o;
    std::string error;
    o.job = FindFarmJob(a.job, a.farmDir, error);
    if (o.job) {
        o.pattern = FramePattern::Parse(o.job->output, error);
        if (!o.pattern) {
            error = o.job->File() + ": " + error;
        }
    }
    if (!o.pattern) {
        o.code = Complain(kExitUsage, error);
    }
    return o;
}

// One look with a cache of its own. The exit code is 0 even when chunks failed, because the report
// was made; RunWait is the one that turns failed chunks into a failing code.
int RunStatus(const FarmArgs& a, OpenedJob& opened) {
    const auto& job = opened.job;
    const auto& pattern = opened.pattern;
    std::string error;
    OutputCache outputs(*pattern);
    std::vector<ChunkStatus> status;
    if (!ReadStatus(*job, outputs, status, error)) {
        return Complain(kExitFailed, error);
    }
    std::fputs(DescribeStatus(*job, status, a.logLines).c_str(), stdout);
    return 0;
}

// Looks again and again until no chunk is pending or running. One cache serves all the looks, so
// chunks once complete cost no more reading. The seen map holds the state last printed for each
// chunk, so a line appears at the first look and at each change after it.
int RunWait(const FarmArgs& a, OpenedJob& opened) {
    const auto& job = opened.job;
    const auto& pattern = opened.pattern;
    std::string error;
    OutputCache outputs(*pattern);
    const auto start = std::chrono::steady_clock::now();
    std::map<int, ChunkState> seen;
    std::vector<ChunkStatus> status;
    int queueFailures = 0;
    for (;;) {
        if (!ReadStatus(*job, outputs, status, error)) {
            // A controller that does not answer once is not yet a lost job.
            if (++queueFailures >= 3) {
                return Complain(kExitFailed, error);
            }
        } else {
            // Failures count only in a row: two misses, an answer and two more misses go on
            // waiting, while a third miss running ends the wait.
            queueFailures = 0;
            bool active = false;
            for (const ChunkStatus& s : status) {
                if (seen.count(s.chunk) == 0 || seen[s.chunk] != s.state) {
                    std::printf("chunk %d: %s (%d/%d frames)\n", s.chunk, ChunkStateName(s.state),
                                s.framesDone, s.framesTotal);
                    std::fflush(stdout);
                    seen[s.chunk] = s.state;
                }
                active = active || s.state == ChunkState::Pending || s.state == ChunkState::Running;
            }
            if (!active) {
                break;
            }
        }
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Tested between looks, after unanswered ones too, so the wait can pass the limit by about
        // an interval: with 25 s and a look every 10 s it ends near 30 s. 0 sets no limit.
        if (a.timeout > 0 && waited >= a.timeout) {
            std::fputs(DescribeStatus(*job, status, a.logLines).c_str(), stdout);
            return Complain(kExitFailed, "still running after " + std::to_string(int(waited)) +
                                             " s; farm wait gave up (the job goes on)");
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(a.interval));
    }
    std::fputs(DescribeStatus(*job, status, a.logLines).c_str(), stdout);
    const bool allDone = std::all_of(status.begin(), status.end(), [](const ChunkStatus& s) {
        return s.state == ChunkState::Done;
    });
    if (!allDone) {
        return Complain(kExitFailed, "some chunks failed; tempomark farm retry " +
                                         ShellQuote(a.job) + " runs them again");
    }
    return 0;
}

// The job is taken as changeable because Submit adds the new submission to it. Failed chunks go
// out again under their old numbers, so ReadStatus can still match task to chunk.
int RunRetry(const FarmArgs& a, OpenedJob& opened) {
    auto& job = opened.job;
    const auto& pattern = opened.pattern;
    std::string error;
    OutputCache outputs(*pattern);
    std::vector<ChunkStatus> status;
    if (!ReadStatus(*job, outputs, status, error)) {
        return Complain(kExitFailed, error);
    }
    std::vector<int> failed;
    for (const ChunkStatus& s : status) {
        if (s.state == ChunkState::Failed) {
            failed.push_back(s.chunk);
        }
    }
    if (failed.empty()) {
        std::fputs(DescribeStatus(*job, status, a.logLines).c_str(), stdout);
        std::printf("Nothing to retry: no chunk has failed\n");
        return 0;
    }
    // Made before anything is deleted: when no script can be made, or on a dry run, the
    // temporaries stay where they are.
    const auto script = SlurmBatchScript(*job, failed, error);
    if (!script) {
        return Complain(kExitUsage, error);
    }
    if (a.dryRun) {
        std::fputs(script->c_str(), stdout);
        return 0;
    }
    // The scheduler has ended these tasks: what they left half-written is no one's.
    int removed = 0;
    for (const FarmChunk& c : job->chunks) {
        if (std::find(failed.begin(), failed.end(), c.number) == failed.end()) {
            continue;
        }
        for (int f : c.frames) {
            // Chunks that did not fail were passed over above, since a temporary of theirs may
            // belong to a task still writing it. A file counts as removed only when the removal
            // worked.
            for (const Temporary& t : FindTemporaries(pattern->Path(f))) {
                removed += std::remove(t.path.c_str()) == 0 ? 1 : 0;
            }
        }
    }
    if (const int code = Submit(*job, failed, *script); code != 0) {
        return code;
    }
    std::string list;
    for (int c : failed) {
        list += (list.empty() ? "" : ", ") + std::to_string(c);
    }
    std::printf("Resubmitted chunk%s %s as Slurm job %ld", failed.size() > 1 ? "s" : "",
                list.c_str(), job->submissions.back().slurmJob);
    if (removed > 0) {
        std::printf("; removed %d hidden temporaries the cancelled tasks left", removed);
    }
    std::printf("\n");
    return 0;
}

// plan and slurm start from a scene and have no job to open, so they are served first. The last
// return needs no test: the parser demands exactly one subcommand, and retry is the one left.
int Run(const FarmArgs& a, const std::string& pluginPath) {
    if (a.plan->parsed()) {
        return RunPlan(a, pluginPath);
    }
    if (a.slurm->parsed()) {
        return RunSlurm(a, pluginPath);
    }
    OpenedJob opened = OpenJob(a);
    if (opened.code != 0) {
        return opened.code;
    }
    if (a.status->parsed()) {
        return RunStatus(a, opened);
    }
    if (a.wait->parsed()) {
        return RunWait(a, opened);
    }
    return RunRetry(a, opened);
}

} // namespace

// The parser writes into these arguments after this function has returned, so the run function
// shares them and keeps them alive. The global options are held by reference and must outlive the
// command. Several subcommands bind the same field, as both --dry-run flags do, which works
// because one run parses exactly one of them.
Command AddFarmCommand(CLI::App& app, const GlobalOptions& global) {
    auto args = std::make_shared<FarmArgs>();
    FarmArgs& a = *args;
    CLI::App* farm = app.add_subcommand(
        "farm", "Split a scene's frames into chunks and run them on a render farm: plan prints "
                "the chunk commands any farm manager can run; slurm submits them as a Slurm job "
                "array; status, wait and retry follow the job and rerun the chunks that failed.");
    farm->require_subcommand(1);
    const auto planOptions = [&](CLI::App* c) {
        c->add_option("scene", a.scene, "Scene file (JSON) on a path every node sees")->required();
        c->add_option("--chunk", a.chunk, "Frames a chunk")
            ->required()
            ->check(CLI::Range(1, 10'000'000));
        c->add_option("--frames", a.frames,
                      "Frames to render: 1001-1100, 1-99x2, 5,7,9 (default: the scene's range)");
    };
    const auto farmDir = [&](CLI::App* c) {
        c->add_option("--farm-dir", a.farmDir,
                      "Folder of the job folders (job file, batch scripts, logs); on shared "
                      "storage (default: ./tempomark-farm)");
    };
    const auto jobOption = [&](CLI::App* c) {
        c->add_option("job", a.job,
                      "The job: its Slurm job id, its folder (or folder name), or its job.json")
            ->required();
        farmDir(c);
        c->add_option("--log-lines", a.logLines, "Lines of a failed chunk's log to show")
            ->check(CLI::Range(0, 10000));
    };

    a.plan = farm->add_subcommand(
        "plan", "Print the chunks and the exact command each runs (a plain tempomark render of "
                "the chunk's frames that skips outputs already complete).");
    planOptions(a.plan);

    a.slurm = farm->add_subcommand(
        "slurm", "Write a Slurm batch script (a job array, one task a chunk, -j from the task's "
                 "CPUs, a log a task) and submit it with sbatch.");
    planOptions(a.slurm);
    a.slurm->add_option("--partition", a.partition, "Slurm partition to run in");
    a.slurm->add_option("--cpus", a.cpus, "CPUs a task asks for (the chunk's -j)")
        ->check(CLI::Range(1, 4096));
    farmDir(a.slurm);
    a.slurm->add_flag("--dry-run", a.dryRun, "Print the batch script; write and submit nothing");

    a.status = farm->add_subcommand(
        "status", "Report the chunks done, running, pending and failed, from the scheduler's "
                  "queue and the outputs on disk, with a failed chunk's log tail.");
    jobOption(a.status);

    a.wait = farm->add_subcommand(
        "wait", "Report chunks as they change until none is pending or running; exit 0 when "
                "every chunk is done.");
    jobOption(a.wait);
    // The floor of 0.05 s keeps RunWait from asking the scheduler without a pause.
    a.wait->add_option("--interval", a.interval, "Seconds between looks (default 10)")
        ->check(CLI::Range(0.05, 3600.0));
    // The ceiling keeps the seconds waited well inside the int that RunWait prints them as.
    a.wait->add_option("--timeout", a.timeout, "Give up after this many seconds (0: never)")
        ->check(CLI::Range(0.0, 1e7));

    a.retry = farm->add_subcommand(
        "retry", "Resubmit only the chunks that failed (frames missing and no task pending or "
                 "running); finished frames are skipped.");
    jobOption(a.retry);
    a.retry->add_flag("--dry-run", a.dryRun, "Print the batch script; submit nothing");
    return {farm, [args, &global] { return Run(*args, global.pluginPath); }};
}

} // namespace tempomark
