/*
 * Checks the names given to temporary files and the clean-up of those left behind. The first test
 * asks for names beside targets of awkward lengths and creates each file, so the file system
 * itself judges them. The second puts temporaries of an ended, a running and the present process
 * in one folder, runs the clean-up over it, and compares what went with what stayed.
 */
#include "app/AtomicFile.h"

#include "TempDir.h"
#include "WriterProcesses.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

using namespace tempomark;
namespace fs = std::filesystem;

TEST(AtomicFile, TemporariesAreHiddenBesideTheirFileAndFitWhereItFits) {
    TempDir dir;
    // 251 + 4 = 255 bytes, the usual limit for one file name, so the added dot and tag fit only if
    // the name is cut.
    const std::string longest = std::string(251, 'n') + ".exr";
    for (const std::string& name :
         {std::string("shot.0001.exr"), longest, "x." + std::string(250, 'e')}) {
        const fs::path temp(TempPathFor(dir / name));
        EXPECT_EQ(temp.parent_path(), fs::path(dir.path)) << name;
        const std::string file = temp.filename().string();
        EXPECT_EQ(file[0], '.') << file;
        EXPECT_LE(file.size(), 255u) << file;
        EXPECT_NE(file.find(".tempomark-"), std::string::npos) << file;
        // The third name's extension alone is 251 bytes, which leaves no room for the tag within
        // 255, so its loss is accepted.
        if (name.size() < 100 || name == longest) {
            EXPECT_TRUE(file.ends_with(".exr")) << file; // writers may look at the extension
        }
        std::ofstream(temp.string()) << "x";
        EXPECT_TRUE(fs::exists(temp)) << file;
    }
    EXPECT_NE(TempPathFor(dir / "a.png"), TempPathFor(dir / "a.png"));
}

namespace {

void Touch(const std::string& path, size_t bytes) {
    std::ofstream(path) << std::string(bytes, 'x');
}

} // namespace

TEST(AtomicFile, OnlyTemporariesOfEndedProcessesOfThisMachineAreRemoved) {
    TempDir dir;
    const pid_t ended = EndedProcessId();
    const pid_t running = RunningProcess();
    const std::string dead = TemporaryOf(ended, dir / "o.0001.png");
    const std::string deadToo = TemporaryOf(ended, dir / "o.0002.png");
    const std::string live = TemporaryOf(running, dir / "o.0003.png");
    const std::string mine = TempPathFor(dir / "o.0004.png");
    std::string elsewhere = fs::path(dead).filename().string(); // another machine's tag
    // The + 11 steps over ".tempomark-" to the eight characters that tell machines apart.
    elsewhere.replace(elsewhere.find(".tempomark-") + 11, 8, "00000000");
    Touch(dead, 1000);
    Touch(deadToo, 24);
    Touch(live, 1);
    Touch(mine, 1);
    Touch(dir / elsewhere, 1);
    Touch(dir / ".o.0005.png.swp", 1);
    Touch(dir / "o.0001.png", 1);

    const StaleTemporaries stale = RemoveStaleTemporaries(dir.path);
    // Killed after the clean-up, since its file must be kept while the process runs.
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    std::vector<std::string> removed = stale.removed;
    // Directory order is unspecified.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{fs::path(dead).filename().string(),
                                                 fs::path(deadToo).filename().string()}));
    EXPECT_EQ(stale.bytes, 1024u);
    EXPECT_TRUE(stale.failures.empty());
    for (const std::string& kept :
         {live, mine, dir / elsewhere, dir / ".o.0005.png.swp", dir / "o.0001.png"}) {
        EXPECT_TRUE(fs::exists(kept)) << kept;
    }
}
