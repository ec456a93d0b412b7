// `tempomark scene show FILE`: a scene in plain words.
#include "app/commands/Command.h"

#include "app/TimecodeRecord.h"

#include <cstdio>

namespace tempomark {

// Loads a scene file and prints its description to standard output, writing nothing back. The path
// lives in a shared pointer because the option writes into it during parsing, after this function
// has returned, and the closure reads it later.
Command AddSceneShowCommand(CLI::App& scene, const GlobalOptions&) {
    auto path = std::make_shared<std::string>();
    CLI::App* command = scene.add_subcommand("show", "Print a scene in plain words.");
    command->add_option("file", *path, "Scene file")->required();
    return {command, [path] {
                std::string error;
                const auto s = LoadScene(AbsolutePath(*path), error);
                if (!s) {
                    return Complain(kExitUsage, error);
                }
                std::fputs(DescribeScene(*s).c_str(), stdout);
                return 0;
            }};
}

} // namespace tempomark
