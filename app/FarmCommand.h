// `tempomark farm`: a scene's frames split into chunks (plan), run as a Slurm
// job array (slurm), followed (status, wait) and the lost chunks run again
// (retry). Each chunk is a plain `tempomark render --frames ... --skip-existing`.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace tempomark {

struct FarmArgs {
    std::string scene, frames, partition, job, farmDir = "tempomark-farm";
    int chunk = 0, cpus = 0, logLines = 10;
    double interval = 10, timeout = 0;
    bool dryRun = false;
    CLI::App *farm = nullptr, *plan = nullptr, *slurm = nullptr, *status = nullptr, *wait = nullptr,
             *retry = nullptr;
};

// Adds `farm` and its commands to the program's command line, filling args.
void AddFarmCommand(CLI::App& app, FarmArgs& args);

// Runs the farm command that was parsed; the program's exit code.
int RunFarmCommand(const FarmArgs& args, const std::string& pluginPath);

} // namespace tempomark
