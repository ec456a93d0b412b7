// The Slurm side of a farm job: the batch script of a job array (one task a
// chunk), its submission with sbatch, and the scheduler's state of the tasks
// as squeue (and, where the cluster keeps accounting, sacct) report it.
#pragma once

#include "app/FarmJob.h"

#include <optional>
#include <string>
#include <vector>

namespace tempomark {

// Whether text can stand as the value of an #SBATCH line as it is: sbatch
// splits those lines itself and expands % in file names, so only letters,
// digits and . _ - + / @ (and , for lists) are let through.
bool SafeInBatchOption(const std::string& text, bool list = false);

// "1-4", "3,5-7": the array tasks of these chunks.
std::string ArrayIndices(std::vector<int> chunks);

// The batch script that runs these chunks of the job as one job array. Every
// chunk's command is written with each word quoted for the shell; the task's
// CPUs become the command's -j. Nothing and the reason when a name cannot be
// written into an #SBATCH line.
std::optional<std::string> SlurmBatchScript(const FarmJob& job, const std::vector<int>& chunks,
                                            std::string& error);

// Submits a batch script file with sbatch; the job id, or nothing and why.
std::optional<long> SubmitBatch(const std::string& scriptPath, std::string& error);

struct TaskState {
    long arrayJob = 0;
    int task = 0;
    std::string state;  // RUNNING, PENDING, CANCELLED, ...
    std::string reason; // squeue's reason, or sacct's exit code
};

// Lines of `squeue -h -r -t all -o %F|%K|%T|%r` and of `sacct -n -P -X -o JobID,State,ExitCode`.
std::vector<TaskState> ParseSqueue(const std::string& text);
std::vector<TaskState> ParseSacct(const std::string& text);

// A state in which the task may still write frames.
bool IsActiveState(const std::string& state);

// The tasks of the Slurm jobs named name that squeue knows; false and why when
// squeue cannot be asked. squeue lists every pending and running task, and the
// ended ones while the controller keeps them.
bool QueryQueue(const std::string& name, std::vector<TaskState>& tasks, std::string& error);

// What sacct knows of these jobs; nothing when accounting is not kept.
std::optional<std::vector<TaskState>> QueryAccounting(const std::vector<long>& jobs);

} // namespace tempomark
