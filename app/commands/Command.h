// The commands of `tempomark`, one file each in this folder, and what they
// share: the exit codes the README lists, how a failure is told, the plug-in
// found and loaded, and the options that more than one command takes.
//
// Each command file exposes one entry, Add...Command, which adds its
// subcommand and options to the command line and returns the Command that
// main() runs when that subcommand was given. A new command is one more file
// here and one more line in main.cpp (docs/developing.md says how).
#pragma once

#include "app/PluginHost.h"
#include "app/Scene.h"
#include "app/SceneSettings.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <string>

namespace tempomark {

inline constexpr int kExitFailed = 1; // a frame or a file could not be done
inline constexpr int kExitUsage = 2;  // the command line or the scene is wrong
inline constexpr int kExitPlugin = 3; // the plug-in is missing or is not ours

// Options of the program itself, given before the command.
struct GlobalOptions {
    std::string pluginPath;
};

// A command as main() knows it: the subcommand it added, and what runs it
// once the command line is parsed (it reads the options the command added).
struct Command {
    CLI::App* cli = nullptr;
    std::function<int()> run;
};

Command AddRenderCommand(CLI::App& app, const GlobalOptions& global);
Command AddSceneNewCommand(CLI::App& scene, const GlobalOptions& global);
Command AddSceneSetCommand(CLI::App& scene, const GlobalOptions& global);
Command AddSceneKeyCommand(CLI::App& scene, const GlobalOptions& global);
Command AddSceneAddCommand(CLI::App& scene, const GlobalOptions& global);
Command AddSceneRemoveCommand(CLI::App& scene, const GlobalOptions& global);
Command AddFontsCommand(CLI::App& app, const GlobalOptions& global);
Command AddSceneShowCommand(CLI::App& scene, const GlobalOptions& global);
Command AddSetupCommand(CLI::App& app, const GlobalOptions& global);
Command AddAboutCommand(CLI::App& app, const GlobalOptions& global);
Command AddInfoCommand(CLI::App& app, const GlobalOptions& global);
Command AddFarmCommand(CLI::App& app, const GlobalOptions& global);

// A path as the program prints it: absolute and without "." and "..", so a
// line read anywhere names the file it means. Empty stays empty.
std::string AbsolutePath(const std::string& path);

// "tempomark: <message>" on stderr, controls escaped; returns code.
int Complain(int code, const std::string& message);

// A command's exit code once what it printed is flushed: output that could
// not be written (`scene show > /dev/full`) is a failure like any other.
int FinishOutput(int code);

// The plug-in where --plugin, TEMPOMARK_PLUGIN or the install says; on
// failure the reason is told and code set.
std::unique_ptr<PluginHost> LoadPlugin(const GlobalOptions& global, int& code);

// The scene's filter numbered `which` (1 for the first); null and the reason
// when the scene has fewer.
SceneFilter* PickFilter(Scene& scene, int which, const std::string& path, std::string& error);

// --filter N: which of the scene's filters a command works on (1 for the first).
void AddFilterOption(CLI::App& command, int& which);

// After a scene was edited and saved at path: the notes, what changed (or
// that nothing did) on stdout, and what the scene is warned of.
void ReportSceneEdit(const std::string& path, const Scene& before, const Scene& after,
                     const std::vector<std::string>& notes);

// The options of `scene new` and `scene set`.
void AddSceneSettingsOptions(CLI::App& command, SceneSettings& s);
void AddFilterSettingsOptions(CLI::App& command, FilterSettings& p);

} // namespace tempomark
