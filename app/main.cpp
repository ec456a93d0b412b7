// tempomark: the command-line host. Renders image sequences through the
// Tempomark filter, keeps scenes, and tells what the plug-in holds. This file
// only wires the command line: each command lives in its own file under
// app/commands/.
#include "app/commands/Command.h"
#include "app/FfmpegOwners.h"
#include "app/ImageIO.h"

#include <tempohost/HostProcess.h>

#include <CLI/CLI.hpp>

#include <vector>

using namespace tempomark;

int main(int argc, char** argv) {
    KeepFrameAllocationsWarm();
    ConfigureImageLibrary();
    ConfigureMovieLibrary();

    CLI::App app{"tempomark: burns a running time code or an animated value into image "
                 "sequences through the Tempomark filter."};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("tempomark ") + TEMPOMARK_VERSION,
                         "Print the program's version (tempomark info: the plug-in's)");
    GlobalOptions global;
    app.add_option("--plugin", global.pluginPath,
                   "The plug-in library (default: TEMPOMARK.FLT beside the program, or "
                   "$TEMPOMARK_PLUGIN)");

    // In the order `tempomark --help` lists them.
    std::vector<Command> commands;
    commands.push_back(AddRenderCommand(app, global));
    CLI::App* scene = app.add_subcommand("scene", "Create, edit and show scene files.");
    scene->require_subcommand(1);
    commands.push_back(AddSceneNewCommand(*scene, global));
    commands.push_back(AddSceneSetCommand(*scene, global));
    commands.push_back(AddSceneKeyCommand(*scene, global));
    commands.push_back(AddSceneAddCommand(*scene, global));
    commands.push_back(AddSceneRemoveCommand(*scene, global));
    commands.push_back(AddSceneShowCommand(*scene, global));
    commands.push_back(AddInfoCommand(app, global));
    commands.push_back(AddFontsCommand(app, global));
    commands.push_back(AddSetupCommand(app, global));
    commands.push_back(AddAboutCommand(app, global));
    commands.push_back(AddFarmCommand(app, global));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }
    for (const Command& c : commands) {
        if (c.cli->parsed()) {
            return FinishOutput(c.run());
        }
    }
    return 0;
}
