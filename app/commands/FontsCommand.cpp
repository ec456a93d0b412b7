// `tempomark fonts`: the faces --font accepts, by family with their styles,
// as the GDI layer finds them, and the Windows names drawn by metric twins.
#include "app/commands/Command.h"

#include "app/TextParsers.h"

#include <tempowin/gdi.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace tempomark {

namespace {

struct FontsArgs {
    std::string match;
};

// Faces Windows ships that scenes name; Linux draws them with a stand-in.
constexpr const char* kWindowsFaces[] = {"Arial", "Times New Roman", "Courier New"};

// Finds part in text whatever the case, so "ARI" is held by "Arial". The cast to unsigned char is
// needed because tolower is undefined for negative values, which bytes beyond ASCII can be.
bool Holds(const std::string& text, const std::string& part) {
    const auto lower = [](std::string s) {
        for (char& c : s) {
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

int Run(const FontsArgs& a) {
    std::map<std::string, std::vector<std::string>> families;
    // The callback captures nothing and reaches the map through its context argument. The map
    // keeps families sorted by name.
    TempoEnumFontFaces(
        [](const char* family, const char* style, void* context) {
            (*static_cast<std::map<std::string, std::vector<std::string>>*>(context))[family]
                .push_back(style);
        },
        &families);
    size_t shown = 0;
    for (const auto& [family, styles] : families) {
        if (!a.match.empty() && !Holds(family, a.match)) {
            continue;
        }
        std::string line;
        for (const std::string& style : styles) {
            line += (line.empty() ? "" : ", ") + style;
        }
        std::printf("%s: %s\n", Printable(family).c_str(), Printable(line).c_str());
        ++shown;
    }
    for (const char* face : kWindowsFaces) {
        LOGFONTA f{};
        f.lfWeight = FW_NORMAL;
        // The structure was zeroed and the copy stops one short of its end, so the name stays
        // terminated.
        std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
        TempoFontMatch m;
        if ((a.match.empty() || Holds(face, a.match)) && TempoMatchFont(&f, &m) && m.standIn) {
            std::printf("%s: drawn with %s, its metric twin\n", face, m.family);
            ++shown;
        }
    }
    if (shown == 0) {
        return Complain(kExitFailed, "no installed face's family holds \"" + a.match + "\"");
    }
    std::printf("Give --font the family; --weight bold and --italic on choose the bold and "
                "italic styles (a face without them is drawn thicker or slanted).\n");
    return 0;
}

} // namespace

Command AddFontsCommand(CLI::App& app, const GlobalOptions&) {
    auto a = std::make_shared<FontsArgs>();
    CLI::App* fonts =
        app.add_subcommand("fonts", "List the font families --font takes, each with its styles.");
    fonts->add_option("--match", a->match, "Only families whose name holds this text");
    return {fonts, [a] { return Run(*a); }};
}

} // namespace tempomark
