/*
 * Judges how far each chunk of a farm job has come and writes the report on it. JudgeChunks
 * combines the count of finished outputs, the state of the chunk's latest Slurm task and, for a
 * failed chunk, the closing line of its log. DescribeStatus then prints those results and adds log
 * tails for the failures. The scheduler's answers and the output counts are handed in by the
 * caller; only the logs are read from here, and nothing is written.
 */
#include "app/FarmStatus.h"

#include "app/TextFile.h"
#include "app/TextParsers.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace tempomark {

namespace {

// Both numbers have to match, because a retry runs the same chunk number under a new job id. The
// result points into tasks and lives no longer than that vector.
const TaskState* Find(const std::vector<TaskState>& tasks, long job, int task) {
    for (const TaskState& t : tasks) {
        if (t.arrayJob == job && t.task == task) {
            return &t;
        }
    }
    return nullptr;
}

// The line the batch script writes when the chunk's command returns.
std::string EndLine(const std::string& log) {
    std::istringstream in(log);
    std::string last;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("tempomark farm: chunk ", 0) == 0 &&
            line.find(" ended with exit code ") != std::string::npos) {
            // The last match wins. "tempomark farm: chunk 3 ended with exit code 1" is kept as
            // "ended with exit code 1", ready to follow "the command" in a reason.
            last = line.substr(line.find("ended with"));
        }
    }
    return last;
}

} // namespace

const char* ChunkStateName(ChunkState s) {
    switch (s) {
    case ChunkState::Done:
        return "done";
    case ChunkState::Pending:
        return "pending";
    case ChunkState::Running:
        return "running";
    case ChunkState::Failed:
        return "failed";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a state without a name.
    return "failed";
}

// Gives one status for each chunk, in the job's order. The outputs are tested first, then the
// queue; whatever neither explains is a failure whose reason is put together from the remaining
// sources.
std::vector<ChunkStatus> JudgeChunks(const FarmJob& job, const SchedulerView& scheduler,
                                     const OutputReader& outputs) {
    std::vector<ChunkStatus> all;
    for (const FarmChunk& c : job.chunks) {
        ChunkStatus s;
        s.chunk = c.number;
        s.framesTotal = int(c.frames.size());
        const OutputCount count = outputs(c);
        s.framesDone = int(count.complete.size());
        s.log = job.LogPath(c.number);
        const FarmSubmission* sub = job.LastSubmissionOf(c.number);
        if (sub != nullptr) {
            s.task = std::to_string(sub->slurmJob) + "_" + std::to_string(c.number);
        }
        const TaskState* queued =
            sub != nullptr ? Find(scheduler.queue, sub->slurmJob, c.number) : nullptr;
        // Comes before the scheduler's state, so a chunk whose frames are all there is done even
        // while its task is still listed. A chunk without frames also counts as done.
        if (s.framesDone == s.framesTotal) {
            s.state = ChunkState::Done;
        } else if (queued != nullptr && IsActiveState(queued->state)) {
            // Each active state other than PENDING is shown as running, and the scheduler's own
            // word stays in reason.
            s.state = queued->state == "PENDING" ? ChunkState::Pending : ChunkState::Running;
            s.reason = queued->state;
        } else {
            // Not pending nor running (squeue lists every task that is), frames missing.
            s.state = ChunkState::Failed;
            // An inactive entry still in the queue is used first; accounting is asked only when
            // the queue has no entry and the cluster supplied accounting data.
            const TaskState* known = queued;
            if (known == nullptr && sub != nullptr && scheduler.accounting) {
                known = Find(*scheduler.accounting, sub->slurmJob, c.number);
            }
            std::string why;
            if (sub == nullptr) {
                why = "never submitted";
            } else if (known != nullptr) {
                // COMPLETED alone would read as success, so the missing frames are named with it.
                why = known->state + (known->state == "COMPLETED" ? " with frames missing" : "");
            } else {
                why = "no longer known to the scheduler";
            }
            std::string ignored;
            // A chunk that was never submitted has no log path, so no file is tried and "no log"
            // is not added to its reason.
            const auto log = s.log.empty() ? std::nullopt : ReadTextFile(s.log, ignored);
            if (sub != nullptr && !log) {
                why += "; no log";
            } else if (log && !EndLine(*log).empty()) {
                why += "; the command " + EndLine(*log);
            }
            // With 7 of 10 frames complete, a COMPLETED task and exit code 0 in the log, this
            // reads "COMPLETED with frames missing; the command ended with exit code 0; 3 of 10
            // frames missing".
            s.reason = why + "; " + std::to_string(s.framesTotal - s.framesDone) + " of " +
                       std::to_string(s.framesTotal) + " frames missing";
            if (!count.incomplete.empty()) {
                s.reason += " (" + std::to_string(count.incomplete.size()) + " incomplete)";
            }
        }
        all.push_back(std::move(s));
    }
    return all;
}

std::string LogTail(const std::string& path, int lines) {
    std::string ignored;
    const auto text = ReadTextFile(path, ignored);
    if (!text) {
        return "";
    }
    std::vector<std::string> all;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
        all.push_back(std::move(line));
    }
    std::string tail;
    // The count is held between 0 and the number of lines: 10 of 25 lines start at index 15, 10 of
    // 3 start at 0, and a negative count gives an empty tail.
    for (size_t i = all.size() - std::min(all.size(), size_t(std::max(0, lines))); i < all.size();
         ++i) {
        tail += all[i] + "\n";
    }
    return tail;
}

std::string DescribeStatus(const FarmJob& job, const std::vector<ChunkStatus>& status,
                           int logLines) {
    // Indexed by the value of ChunkState, so a new state needs another slot here.
    int counts[4] = {0, 0, 0, 0};
    for (const ChunkStatus& s : status) {
        ++counts[int(s.state)];
    }
    std::string jobs;
    for (const FarmSubmission& s : job.submissions) {
        jobs += (jobs.empty() ? "" : ", ") + std::to_string(s.slurmJob);
    }
    std::ostringstream out;
    out << "Job " << job.name << " (Slurm " << (job.submissions.size() > 1 ? "jobs " : "job ")
        << (jobs.empty() ? "none" : jobs) << "): " << job.scene << "\n";
    out << status.size() << " chunks: " << counts[int(ChunkState::Done)] << " done, "
        << counts[int(ChunkState::Running)] << " running, " << counts[int(ChunkState::Pending)]
        << " pending, " << counts[int(ChunkState::Failed)] << " failed\n";
    for (const ChunkStatus& s : status) {
        // The statuses have to be judged from this same job, so that each number finds its chunk.
        const FarmChunk& c = *std::find_if(job.chunks.begin(), job.chunks.end(),
                                           [&](const FarmChunk& k) { return k.number == s.chunk; });
        char line[64];
        std::snprintf(line, sizeof line, "chunk %-3d  %-7s  %d/%d frames  ", s.chunk,
                      ChunkStateName(s.state), s.framesDone, s.framesTotal);
        // Appended outside the fixed buffer, because a frame list can be of any length.
        out << line << FrameListText(c.frames);
        if (!s.task.empty()) {
            out << "  task " << s.task;
        }
        if (s.state == ChunkState::Failed) {
            out << "\n    " << s.reason;
            if (!s.log.empty()) {
                out << "\n    log " << s.log;
                std::istringstream tail(LogTail(s.log, logLines));
                for (std::string l; std::getline(tail, l);) {
                    out << "\n    | " << Printable(l);
                }
            }
        }
        out << "\n";
    }
    return out.str();
}

} // namespace tempomark
