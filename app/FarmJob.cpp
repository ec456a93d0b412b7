/*
 * Turns a farm job into JSON text and back, and finds a saved job from what a user typed.
 * SaveFarmJob writes the text that FarmJobToJson builds, LoadFarmJob reads the same keys back, and
 * each successful search in FindFarmJob ends in LoadFarmJob. The writer and the reader therefore
 * have to agree on key names and value types. The order of the submissions carries meaning, since
 * the latest one that holds a chunk decides its log and its task. Failures come back as false or
 * an empty optional, with a message in error.
 */
#include "app/FarmJob.h"

#include "app/FramePattern.h"
#include "app/TextFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace tempomark {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Walks from the newest submission back, so a retry takes the place of the earlier attempt. With
// job 100 holding chunks 1, 2 and 3 and then job 107 holding chunk 2, chunk 2 gives 107 and chunk
// 3 still gives 100. The pointer refers into submissions and is invalid once that vector grows.
const FarmSubmission* FarmJob::LastSubmissionOf(int chunk) const {
    for (auto s = submissions.rbegin(); s != submissions.rend(); ++s) {
        if (std::find(s->chunks.begin(), s->chunks.end(), chunk) != s->chunks.end()) {
            return &*s;
        }
    }
    return nullptr;
}

std::string FarmJob::LogPath(int chunk) const {
    const FarmSubmission* s = LastSubmissionOf(chunk);
    // The Slurm job id in the name keeps the logs of several attempts apart: chunk 2 of job 107
    // has "chunk-2.job107.log".
    return s == nullptr ? std::string()
                        : folder + "/chunk-" + std::to_string(chunk) + ".job" +
                              std::to_string(s->slurmJob) + ".log";
}

// The folder is left out on purpose of the format: LoadFarmJob takes it from where the file lies,
// so a moved job folder still finds its logs. Frames are stored as compact list text, not as an
// array of numbers.
std::string FarmJobToJson(const FarmJob& job) {
    json chunks = json::array();
    for (const FarmChunk& c : job.chunks) {
        chunks.push_back(
            {{"chunk", c.number}, {"frames", FrameListText(c.frames)}, {"command", c.command}});
    }
    json submissions = json::array();
    for (const FarmSubmission& s : job.submissions) {
        submissions.push_back(
            {{"slurm_job", s.slurmJob}, {"chunks", s.chunks}, {"script", s.script}});
    }
    const json doc = {{"tempomark_farm_job", kFarmJobFormatVersion},
                      {"name", job.name},
                      {"scene", job.scene},
                      {"output", job.output},
                      {"partition", job.partition},
                      {"cpus", job.cpus},
                      {"chunks", chunks},
                      {"submissions", submissions}};
    return doc.dump(2) + "\n";
}

bool SaveFarmJob(const FarmJob& job, std::string& error) {
    std::string text, why;
    try {
        // The text is complete before the file is touched, so a name that cannot be encoded leaves
        // an existing job file as it was.
        text = FarmJobToJson(job);
    } catch (const json::exception&) {
        error = job.File() + ": cannot record the job: a path or name in it is not valid UTF-8";
        return false;
    }
    if (!WriteFileAtomically(job.File(), text, why)) {
        error = job.File() + ": cannot write the job file: " + why;
        return false;
    }
    return true;
}

std::optional<FarmJob> LoadFarmJob(const std::string& file, std::string& error) {
    std::string why;
    const auto text = ReadTextFile(file, why);
    if (!text) {
        error = file + ": cannot read the job file: " + why;
        return std::nullopt;
    }
    FarmJob job;
    try {
        // Bad JSON, a missing key and a value of the wrong type all throw from parse, at or get,
        // and end in the one handler below.
        const json doc = json::parse(*text);
        // Checked before the other fields, so that a file of another version is reported as such
        // and not as one with a missing key.
        if (doc.at("tempomark_farm_job").get<int>() != kFarmJobFormatVersion) {
            error = file + ": a farm job file of another version";
            return std::nullopt;
        }
        // Made absolute before the parent is taken, because a bare "job.json" has an empty parent
        // path.
        job.folder = fs::absolute(fs::path(file)).parent_path().lexically_normal().string();
        job.name = doc.at("name").get<std::string>();
        job.scene = doc.at("scene").get<std::string>();
        job.output = doc.at("output").get<std::string>();
        job.partition = doc.at("partition").get<std::string>();
        job.cpus = doc.at("cpus").get<int>();
        for (const json& c : doc.at("chunks")) {
            FarmChunk chunk;
            chunk.number = c.at("chunk").get<int>();
            auto frames = ParseFrameList(c.at("frames").get<std::string>(), why);
            if (!frames) {
                error = file + ": chunk " + std::to_string(chunk.number) + ": " + why;
                return std::nullopt;
            }
            chunk.frames = std::move(*frames);
            chunk.command = c.at("command").get<std::vector<std::string>>();
            // The first word of a command is its program, so an empty list would leave nothing to
            // run.
            if (chunk.command.empty()) {
                error = file + ": chunk " + std::to_string(chunk.number) + " has no command";
                return std::nullopt;
            }
            job.chunks.push_back(std::move(chunk));
        }
        // Kept in file order, oldest first, which LastSubmissionOf relies on.
        for (const json& s : doc.at("submissions")) {
            job.submissions.push_back({s.at("slurm_job").get<long>(),
                                       s.at("chunks").get<std::vector<int>>(),
                                       s.at("script").get<std::string>()});
        }
    } catch (const json::exception& e) {
        error = file + ": not a farm job file: " + e.what();
        return std::nullopt;
    }
    return job;
}

// Tries the most literal meaning first: a file, then a folder with a job.json, then a name under
// farmDir, then a Slurm job id. A job folder named "107" therefore wins over the job whose Slurm
// id is 107.
std::optional<FarmJob> FindFarmJob(const std::string& job, const std::string& farmDir,
                                   std::string& error) {
    std::error_code ec;
    if (fs::is_regular_file(job, ec)) {
        return LoadFarmJob(job, error);
    }
    if (fs::is_regular_file(fs::path(job) / "job.json", ec)) {
        return LoadFarmJob((fs::path(job) / "job.json").string(), error);
    }
    // Text with a slash is taken as a path only. An empty name is kept out because it would
    // resolve to a job.json directly in farmDir.
    if (job.find('/') == std::string::npos && !job.empty()) {
        const fs::path named = fs::path(farmDir) / job / "job.json";
        if (fs::is_regular_file(named, ec)) {
            return LoadFarmJob(named.string(), error);
        }
        if (job.find_first_not_of("0123456789") == std::string::npos) {
            // A Slurm job id: the job whose submissions include it.
            for (const fs::directory_entry& e : fs::directory_iterator(farmDir, ec)) {
                // Entries without a readable job file are passed over, so one damaged job does not
                // hide the others.
                std::string ignored;
                const auto found = LoadFarmJob((e.path() / "job.json").string(), ignored);
                if (found && std::any_of(found->submissions.begin(), found->submissions.end(),
                                         [&](const FarmSubmission& s) {
                                             // Compared as text, so an id typed with leading zeros
                                             // does not match.
                                             return std::to_string(s.slurmJob) == job;
                                         })) {
                    return found;
                }
            }
        }
    }
    error = "no farm job \"" + job + "\" in " + fs::absolute(farmDir).string() +
            "; give the job's folder, its job.json, or --farm-dir";
    return std::nullopt;
}

} // namespace tempomark
