// tempomark farm without a cluster: the planned chunk commands, run one by one
// through a shell as any farm manager would, give one job's frames; plans that
// cannot work are refused before anything runs.
#include "e2e/Workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace e2e;
namespace fs = std::filesystem;

// Plans seven frames in chunks of three, picks the command lines out of the printed plan, runs
// each through the shell, and compares the resulting frames with one whole render of the same
// scene.
TEST(FarmCommand, ThePlannedChunkCommandsRunByAShellGiveOneJobsFrames) {
    Workspace w;
    // The space in the folder name tests the quoting of the planned commands: left unquoted, the
    // scene path would reach the shell as two words.
    fs::create_directory(w / "my shot");
    MustRun(w, "scene new 'my shot/s.json' --rate 24 --frames 1-7 --output out/o.####.png "
               "--frame-size 96x54 --size 12");
    MustRun(w, "render -q 'my shot/s.json' -o whole/o.####.png");
    const CommandResult plan = Tempomark(w.dir, "farm plan 'my shot/s.json' --chunk 3");
    ASSERT_EQ(plan.exitCode, 0) << plan.err;
    EXPECT_NE(plan.out.find(": 7 frames in 3 chunks of up to 3\n"), std::string::npos) << plan.out;
    // Seven frames by three give 1-3, 4-6 and a last chunk holding frame 7 alone, printed as a
    // single number and not as a range.
    EXPECT_NE(plan.out.find("chunk 3: frames 7\n"), std::string::npos) << plan.out;

    std::istringstream lines(plan.out);
    int ran = 0;
    for (std::string line; std::getline(lines, line);) {
        // Two leading spaces mark a command line in the plan; rfind from position 0 matches at the
        // start of the line only.
        if (line.rfind("  ", 0) == 0) {
            // Twice: a rerun of a finished chunk renders nothing and succeeds.
            for (int i = 0; i < 2; ++i) {
                // Starting from / proves that a planned command does not depend on the folder the
                // plan was made in.
                EXPECT_EQ(std::system(("cd / && " + line + " -q").c_str()), 0) << line;
            }
            ++ran;
        }
    }
    // Were no line recognised as a command, the checks inside the loop would not run at all, so
    // the count is checked too.
    EXPECT_EQ(ran, 3);
    for (int f = 1; f <= 7; ++f) {
        const std::string name = "o.000" + std::to_string(f) + ".png";
        EXPECT_TRUE(Slurp(w / ("my shot/out/" + name)) == Slurp(w / ("whole/" + name))) << name;
    }
}

// Each case must fail with its own exit code and message, and the set of them must leave no farm
// folder behind.
TEST(FarmCommand, PlansThatCannotWorkAreRefused) {
    Workspace w;
    MustRun(w, "scene new one.json --frames 1-4 --output out/single.png");
    MustRun(w, "scene new s.json --frames 1-4");
    struct Case {
        std::string args, message;
        int exitCode;
    } cases[] = {
        {"farm plan one.json --chunk 2", "has no frame field, so every chunk would write", 2},
        {"farm plan s.json", "--chunk is required", 2},
        {"farm plan s.json --chunk 0", "--chunk", 2},
        {"farm plan s.json --chunk 2 --frames 4-1", "the range ends before it starts", 2},
        {"farm plan missing.json --chunk 2", "cannot open the scene", 2},
        {"farm status 99", "no farm job \"99\"", 2},
        {"farm slurm s.json --chunk 2 --partition 'a b' --dry-run", "not a Slurm partition", 2},
    };
    for (const Case& c : cases) {
        const CommandResult r = Tempomark(w.dir, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << ": " << r.err;
        EXPECT_NE((r.err + r.out).find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(w / "tempomark-farm"));
}
