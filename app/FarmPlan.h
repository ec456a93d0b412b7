// A job's frames split into chunks, and the plain command that renders each
// chunk: a `tempomark render` of the chunk's frames that skips the outputs
// already complete, so any farm manager can run or rerun it.
#pragma once

#include <string>
#include <vector>

namespace tempomark {

struct FarmChunk {
    int number = 0;          // from 1; the Slurm array task of the chunk
    std::vector<int> frames; // in render order
    std::vector<std::string> command;
};

// Consecutive runs of chunkSize frames (the last may be shorter), numbered from 1.
std::vector<FarmChunk> PlanChunks(const std::vector<int>& frames, int chunkSize);

// The shortest frame list ParseFrameList reads back as frames: "1001-1025",
// "1-99x2", "5,7,10-12".
std::string FrameListText(const std::vector<int>& frames);

// What every chunk's command names, as absolute paths every node sees.
struct ChunkProgram {
    std::string program, plugin, scene;
};

// The argument vector of a chunk's command.
std::vector<std::string> ChunkCommand(const ChunkProgram& p, const std::vector<int>& frames);

// A word as a POSIX shell reads it back unchanged: as it is when it holds only
// characters the shell leaves alone, else in single quotes.
std::string ShellQuote(const std::string& word);
std::string ShellWords(const std::vector<std::string>& words);

} // namespace tempomark
