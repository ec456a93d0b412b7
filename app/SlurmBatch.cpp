/*
 * Turns the chunks of a farm job into a Slurm job array and reads back how its tasks fare.
 * SlurmBatchScript returns the script as text, SubmitBatch hands a script file to sbatch and
 * yields the job id, and QueryQueue and QueryAccounting ask by job name and by job id. Both
 * queries run a command line tool, split its table with Rows and fill TaskState records, whose
 * state word IsActiveState can judge. Nothing is kept between calls; failures come back as an
 * empty result or false, mostly with a message.
 */
#include "app/SlurmBatch.h"

#include "app/Subprocess.h"
#include "app/TextParsers.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace tempomark {

namespace {

// Job and task ids in the scheduler's tables.
bool ReadNumber(const std::string& s, long& v) {
    // The bounds passed to the parse are those of long, which is narrower than long long on some
    // platforms, so the cast below loses nothing. On failure v keeps its old value.
    long long n = 0;
    if (!ParseInteger(s, LONG_MIN, LONG_MAX, n)) {
        return false;
    }
    v = long(n);
    return true;
}

// The |-separated fields of each line of a table the scheduler printed.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::stringstream in(line);
        // An empty field in the middle is kept, but getline yields nothing after a final
        // separator: "12|3|PENDING|" gives three fields, not four. A blank line gives a row
        // without fields, so callers check the size before indexing.
        for (std::string f; std::getline(in, f, '|');) {
            fields.push_back(f);
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

// When the text starts with a line break its first line is empty, and the whole text is returned
// so that an error message still says something.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? text : line;
}

} // namespace

// The ranges are spelled out instead of asking the locale, so accented letters and other bytes
// beyond ASCII are refused. Empty text is refused too; a caller for whom empty means "not given"
// must test that first.
bool SafeInBatchOption(const std::string& text, bool list) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("._-+/@").find(c) != std::string_view::npos || (list && c == ',');
    });
}

std::string ArrayIndices(std::vector<int> chunks) {
    std::sort(chunks.begin(), chunks.end());
    // unique drops only neighbouring duplicates, so the sort has to come first. A duplicate left
    // in would also break a run below, where each number must be one more than the last.
    chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());
    std::string indices;
    // Each pass takes one run of consecutive numbers, with end one past it. From 7,3,5,6,5 the
    // sorted list is 3,5,6,7: the first pass writes "3", the second moves end from 2 to 4 and
    // writes ",5-7". No chunks give an empty string.
    for (size_t i = 0; i < chunks.size();) {
        size_t end = i + 1;
        while (end < chunks.size() && chunks[end] == chunks[end - 1] + 1) {
            ++end;
        }
        indices += (indices.empty() ? "" : ",") + std::to_string(chunks[i]);
        if (end - i > 1) {
            indices += "-" + std::to_string(chunks[end - 1]);
        }
        i = end;
    }
    return indices;
}

std::optional<std::string> SlurmBatchScript(const FarmJob& job, const std::vector<int>& chunks,
                                            std::string& error) {
    // The folder goes unquoted into the --output and --chdir lines, so it is checked before any
    // text is built.
    if (!SafeInBatchOption(job.folder)) {
        error = "the job folder \"" + job.folder +
                "\" cannot be written into a batch script's #SBATCH lines; choose a farm folder "
                "(--farm-dir) whose path has only letters, digits and . _ - + / @";
        return std::nullopt;
    }
    // An empty partition is valid and leaves its line out, which lets the cluster's default apply.
    if (!job.partition.empty() && !SafeInBatchOption(job.partition, true)) {
        error = "the partition \"" + job.partition +
                "\" is not a Slurm partition name (letters, digits, . _ - + @; , between names)";
        return std::nullopt;
    }
    std::ostringstream s;
    s << "#!/bin/sh\n";
    s << "#SBATCH --job-name=" << job.SlurmName() << "\n";
    s << "#SBATCH --array=" << ArrayIndices(chunks) << "\n";
    // Slurm replaces %a with the task's index and %A with the array's job id, so chunk 3 of job
    // 812 logs to chunk-3.job812.log and a resubmitted chunk gets a new log.
    s << "#SBATCH --output=" << job.folder << "/chunk-%a.job%A.log\n";
    s << "#SBATCH --chdir=" << job.folder << "\n";
    if (job.cpus > 0) {
        s << "#SBATCH --cpus-per-task=" << job.cpus << "\n";
    }
    if (!job.partition.empty()) {
        s << "#SBATCH --partition=" << job.partition << "\n";
    }
    s << "# Written by tempomark farm slurm: one array task a chunk, each a plain tempomark\n"
         "# render of its frames that skips the outputs already complete. The job file is\n"
         "# job.json beside the logs.\n";
    // The per-task count is set when --cpus-per-task was asked for; otherwise the CPUs allocated
    // on the node are used, and 1 if neither is known.
    s << "cpus=${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-1}}\n";
    s << "case \"${SLURM_ARRAY_TASK_ID:-}\" in\n";
    for (const FarmChunk& c : job.chunks) {
        // A branch is written just for the chunks asked for, matching the --array line. "set --"
        // makes the command's words the shell's positional parameters, so "$@" later runs them
        // with their word boundaries intact.
        if (std::find(chunks.begin(), chunks.end(), c.number) != chunks.end()) {
            s << c.number << ") set -- " << ShellWords(c.command) << " ;;\n";
        }
    }
    s << "*) echo \"tempomark farm: this job has no chunk ${SLURM_ARRAY_TASK_ID:-}\" >&2; exit 2 "
         ";;\n";
    s << "esac\n";
    s << "echo \"tempomark farm: chunk $SLURM_ARRAY_TASK_ID on $(hostname), $cpus CPUs\"\n";
    // A cancelled task's signal reaches every process of the task. The shell
    // stays until the chunk has finished the frames it is writing: were it to
    // go first, the scheduler would count the task ended while frames are
    // still being renamed into place.
    s << "trap : TERM INT\n";
    // The chunk runs in the background because a shell handles a trapped signal during wait at
    // once, but during a foreground command only after that command ends.
    s << "\"$@\" -j \"$cpus\" &\n";
    s << "chunk=$!\n";
    // A trapped signal makes wait return early with a status above 128 while the chunk still runs;
    // kill -0 then finds the process and the loop waits again. After a TERM, status may first be
    // 143 and then 0 once the chunk ends normally, and that last value is what the task exits
    // with.
    s << "while :; do\n";
    s << "    wait \"$chunk\"\n";
    s << "    status=$?\n";
    s << "    kill -0 \"$chunk\" 2>/dev/null || break\n";
    s << "done\n";
    s << "echo \"tempomark farm: chunk $SLURM_ARRAY_TASK_ID ended with exit code $status\"\n";
    s << "exit \"$status\"\n";
    return s.str();
}

std::optional<long> SubmitBatch(const std::string& scriptPath, std::string& error) {
    const ProgramRun run = RunProgram({"sbatch", "--parsable", scriptPath});
    if (!run.started) {
        error = run.error + " (is Slurm's sbatch installed and on PATH?)";
        return std::nullopt;
    }
    if (run.exitCode != 0) {
        // The tool's error output is preferred, with its standard output as the fallback when that
        // is empty.
        error = "sbatch refused the job: " + FirstLine(run.err.empty() ? run.out : run.err);
        return std::nullopt;
    }
    // "12" or "12;cluster"
    long id = 0;
    const std::string first = FirstLine(run.out);
    // Without a semicolon, find gives npos and substr keeps the whole line, so "812" and
    // "812;alpha" both read as 812. Zero and negative numbers are refused as ids.
    if (!ReadNumber(first.substr(0, first.find(';')), id) || id <= 0) {
        error = "sbatch answered \"" + first + "\", not a job id";
        return std::nullopt;
    }
    return id;
}

std::vector<TaskState> ParseSqueue(const std::string& text) {
    std::vector<TaskState> tasks;
    for (const auto& f : Rows(text)) {
        long job = 0, task = 0;
        // A pending array not yet split shows a range as its task ("5-8"): -r avoids it.
        if (f.size() >= 3 && ReadNumber(f[0], job) && ReadNumber(f[1], task)) {
            // Rows whose ids are not plain numbers are skipped, not reported. The reason may be
            // missing because Rows drops an empty last field.
            tasks.push_back({job, int(task), f[2], f.size() > 3 ? f[3] : ""});
        }
    }
    return tasks;
}

std::vector<TaskState> ParseSacct(const std::string& text) {
    std::vector<TaskState> tasks;
    for (const auto& f : Rows(text)) {
        if (f.size() < 2) {
            continue;
        }
        const size_t underscore = f[0].find('_');
        long job = 0, task = 0;
        // A row "812_3|CANCELLED by 0|0:15" becomes job 812, task 3, state CANCELLED and reason
        // "exit code 0:15". Ids without an underscore, or with a range such as 812_[4-9] after it,
        // are skipped.
        if (underscore == std::string::npos || !ReadNumber(f[0].substr(0, underscore), job) ||
            !ReadNumber(f[0].substr(underscore + 1), task)) {
            continue;
        }
        // "CANCELLED by 0": the state is the first word.
        tasks.push_back({job, int(task), f[1].substr(0, f[1].find(' ')),
                         f.size() > 2 ? "exit code " + f[2] : ""});
    }
    return tasks;
}

// The list names the ended states, so an unknown or empty state counts as active. The match is
// exact, which is why ParseSacct cuts the state to its first word.
bool IsActiveState(const std::string& state) {
    static const char* const ended[] = {"COMPLETED",     "CANCELLED",    "FAILED",    "TIMEOUT",
                                        "NODE_FAIL",     "PREEMPTED",    "BOOT_FAIL", "DEADLINE",
                                        "OUT_OF_MEMORY", "SPECIAL_EXIT", "REVOKED"};
    return std::none_of(std::begin(ended), std::end(ended),
                        [&](const char* e) { return state == e; });
}

bool QueryQueue(const std::string& name, std::vector<TaskState>& tasks, std::string& error) {
    const ProgramRun run =
        RunProgram({"squeue", "-h", "-r", "-t", "all", "--name=" + name, "-o", "%F|%K|%T|%r"});
    if (!run.started || run.exitCode != 0) {
        error = "cannot read the scheduler's queue: " +
                (run.started ? "squeue: " + FirstLine(run.err) : run.error);
        return false;
    }
    // tasks is replaced only after squeue succeeded; on failure the caller's list is untouched.
    // The four columns requested above are in the order ParseSqueue reads them.
    tasks = ParseSqueue(run.out);
    return true;
}

// An empty vector means there is nothing to report, while nullopt means sacct could not answer;
// callers must keep the two apart. No jobs gives the empty vector without running sacct.
std::optional<std::vector<TaskState>> QueryAccounting(const std::vector<long>& jobs) {
    if (jobs.empty()) {
        return std::vector<TaskState>();
    }
    std::string list;
    for (long j : jobs) {
        list += (list.empty() ? "" : ",") + std::to_string(j);
    }
    // Without accounting storage sacct fails ("Slurm accounting storage is disabled").
    const ProgramRun run =
        RunProgram({"sacct", "-n", "-P", "-X", "-j", list, "-o", "JobID,State,ExitCode"});
    if (!run.started || run.exitCode != 0) {
        return std::nullopt;
    }
    return ParseSacct(run.out);
}

} // namespace tempomark
