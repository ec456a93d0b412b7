// Where a farm job's chunks stand, judged from the scheduler's state of their
// tasks and from their outputs on disk, which have the last word: a chunk whose
// frames are all complete is done whatever the scheduler says.
#pragma once

#include "app/FarmJob.h"
#include "app/FrameOutputs.h"
#include "app/SlurmBatch.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tempomark {

enum class ChunkState { Done, Pending, Running, Failed };

struct ChunkStatus {
    int chunk = 0;
    ChunkState state = ChunkState::Failed;
    int framesDone = 0, framesTotal = 0;
    std::string task;   // "12_3", or empty when never submitted
    std::string reason; // for a failed chunk: what the scheduler or the log says
    std::string log;    // the last attempt's log
};

struct SchedulerView {
    std::vector<TaskState> queue;                     // squeue
    std::optional<std::vector<TaskState>> accounting; // sacct, when the cluster keeps it
};

// The outputs of a chunk's frames on disk.
using OutputReader = std::function<OutputCount(const FarmChunk&)>;

std::vector<ChunkStatus> JudgeChunks(const FarmJob& job, const SchedulerView& scheduler,
                                     const OutputReader& outputs);

// The last lines of a log; empty when it cannot be read.
std::string LogTail(const std::string& path, int lines);

const char* ChunkStateName(ChunkState s);

// The job's summary and one line a chunk; a failed chunk's log tail below it.
std::string DescribeStatus(const FarmJob& job, const std::vector<ChunkStatus>& status,
                           int logLines);

} // namespace tempomark
