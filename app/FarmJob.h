// What a farm job submitted, kept in a small JSON file beside its logs
// (FARM-DIR/NAME/job.json), so that status, wait and retry know its chunks,
// their commands and the scheduler's job ids without the scheduler's memory.
#pragma once

#include "app/FarmPlan.h"

#include <optional>
#include <string>
#include <vector>

namespace tempomark {

struct FarmSubmission {
    long slurmJob = 0;       // the array's job id
    std::vector<int> chunks; // its array tasks
    std::string script;      // file name in the job folder
};

struct FarmJob {
    std::string folder;        // absolute; holds job.json, the batch scripts and the logs
    std::string name;          // the folder's name; the Slurm job is named "tempomark-" + name
    std::string scene, output; // absolute; output is the frame pattern the chunks write
    std::string partition;
    int cpus = 0; // CPUs a task asks for; 0: the scheduler's default
    std::vector<FarmChunk> chunks;
    std::vector<FarmSubmission> submissions;

    std::string File() const { return folder + "/job.json"; }
    std::string SlurmName() const { return "tempomark-" + name; }
    // A chunk's log of the submission that ran it last; empty if never submitted.
    std::string LogPath(int chunk) const;
    const FarmSubmission* LastSubmissionOf(int chunk) const;
};

inline constexpr int kFarmJobFormatVersion = 1;

// Throws nlohmann::json's type_error for text that is not valid UTF-8.
std::string FarmJobToJson(const FarmJob& job);
bool SaveFarmJob(const FarmJob& job, std::string& error);
// Reads FOLDER/job.json; the folder is where the file is now.
std::optional<FarmJob> LoadFarmJob(const std::string& file, std::string& error);

// JOB as a person gives it: a job file, a job folder, or the name of a job
// folder or one of its Slurm job ids under farmDir.
std::optional<FarmJob> FindFarmJob(const std::string& job, const std::string& farmDir,
                                   std::string& error);

} // namespace tempomark
