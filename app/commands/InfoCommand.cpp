// `tempomark info`: what the plug-in says of itself and of each class's filter,
// or what a movie holds.
#include "app/commands/Command.h"

#include "app/MovieReader.h"
#include "app/TextParsers.h"

#include <cstdio>
#include <cstring>

namespace tempomark {

namespace {

// A movie's codec, size, pixel format, rate, frames and time code.
int RunMovieInfo(const std::string& path) {
    std::string error;
    // This path does not call LoadPlugin, so describing a movie does not depend on a plug-in being
    // found.
    auto movie = MovieReader::Open(path, 1, error);
    if (!movie) {
        return Complain(kExitFailed, "cannot read \"" + path + "\": " + error);
    }
    std::fputs(DescribeMovie(path, movie->Info()).c_str(), stdout);
    return 0;
}

// Prints the plug-in's own facts, then makes one filter of each class to ask what it reports. A
// missing plug-in ends the command with the code that LoadPlugin set.
int Run(const GlobalOptions& global) {
    int code = 0;
    auto plugin = LoadPlugin(global, code);
    if (!plugin) {
        return code;
    }
    const uint32_t v = plugin->Version();
    std::printf("Plug-in:     %s\n", Printable(plugin->Path()).c_str());
    std::printf("Description: %s\n", Printable(plugin->Description()).c_str());
    // The high 16 bits are the major number and the two low bytes the others: 0x00010203 prints as
    // 1.2.3.
    std::printf("Version:     0x%08X (%u.%u.%u)\n", v, v >> 16, (v >> 8) & 0xFF, v & 0xFF);
    std::printf("Classes:     %zu\n", plugin->Classes().size());
    for (size_t i = 0; i < plugin->Classes().size(); ++i) {
        const PluginClass& c = plugin->Classes()[i];
        std::printf("Class %zu: \"%s\", category \"%s\", kind 0x%08X, id (%s, %s)%s\n", i,
                    Printable(c.name).c_str(), Printable(c.category).c_str(), c.kind,
                    HexWord(c.idFirst).c_str(), HexWord(c.idSecond).c_str(),
                    c.isPublic ? "" : ", not public");
        std::string error;
        FilterPtr f = plugin->CreateFilter(c.idFirst, c.idSecond, error);
        // A class that gives no filter is told with its reason and passed over; the other classes
        // are still listed and the exit code stays 0.
        if (!f) {
            std::printf("  (no filter: %s)\n", Printable(error).c_str());
            continue;
        }
        // Copes with a null pointer and reads at most 255 bytes, so a longer text is cut there and
        // a missing terminator does not lead the read further.
        const auto text = [](const char* s) {
            return s == nullptr ? std::string("(none)")
                                : Printable(std::string(s, strnlen(s, 255)));
        };
        std::printf("  filter name:   %s\n", text(f->FilterName()).c_str());
        std::printf("  author:        %s\n", text(f->FilterAuthor()).c_str());
        std::printf("  copyright:     %s\n", text(f->FilterCopyright()).c_str());
        std::printf("  info words:    0x%08X, %u\n", f->InfoWordA(), f->InfoWordB());
        std::printf("  configuration: %u bytes\n", f->EvaluateConfigure());
        std::printf("  channels:      0x%08X\n", f->ChannelsRequired());
    }
    return 0;
}

} // namespace

Command AddInfoCommand(CLI::App& app, const GlobalOptions& global) {
    auto file = std::make_shared<std::string>();
    CLI::App* info = app.add_subcommand(
        "info", "Print the plug-in's description, version, classes and what each filter reports; "
                "or, given a movie, its codec, size, pixel format, rate, frames and time code.");
    info->add_option("file", *file, "A movie (.mov, .mp4, .mkv, ...)");
    // An empty name means no file was given and picks the plug-in report. The string is shared
    // with this function because the parser fills it after AddInfoCommand has returned.
    return {info, [file, &global] { return file->empty() ? Run(global) : RunMovieInfo(*file); }};
}

} // namespace tempomark
