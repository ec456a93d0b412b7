// Runs another program with an argument vector, never through a shell, so no
// name it is given can change what runs.
#pragma once

#include <string>
#include <vector>

namespace tempomark {

struct ProgramRun {
    bool started = false; // false: the program could not be run (error says why)
    int exitCode = -1;    // 128 + the signal when a signal ended it
    std::string out, err, error;
};

// argv[0] is looked up on PATH. Standard input is /dev/null.
ProgramRun RunProgram(const std::vector<std::string>& argv);

} // namespace tempomark
