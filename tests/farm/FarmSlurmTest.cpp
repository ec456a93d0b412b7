// tempomark farm on a real one-node Slurm cluster (started by with-cluster.sh):
// a 4-chunk job gives the frames of one local job byte for byte, a chunk
// cancelled midway is finished by farm retry with nothing partial or doubled,
// and the dry run's script is one sbatch accepts.
#include "app/ImageIO.h"
#include "app/Subprocess.h"

#include "e2e/Workspace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace tempomark;
using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Plates whose pixels differ from frame to frame; the frames of chunk 3
// (17-24) are 3840x2160, so that chunk runs long enough to be cancelled midway.
void WritePlates(const std::string& dir) {
    for (int f = 1; f <= 32; ++f) {
        const bool large = f >= 17 && f <= 24;
        auto pixels =
            BitmapStorage::Create(PixelType::UInt8, large ? 3840 : 160, large ? 2160 : 90, 3);
        for (int y = 0; y < pixels->Height(); ++y) {
            unsigned char* row = pixels->Data() + size_t(y) * pixels->BytesPerRow();
            for (int x = 0; x < pixels->Width() * 3; ++x) {
                row[x] = (unsigned char)((x * 7 + y * 3 + f * 11) ^ (x * y >> 6));
            }
        }
        char name[64];
        std::snprintf(name, sizeof name, "/plate.%04d.png", f);
        std::string error;
        ASSERT_TRUE(WriteFrame(dir + name, MakeFrame(std::move(pixels)), false, error)) << error;
    }
}

// Every file under dir, hidden ones included, with its bytes.
std::map<std::string, std::string> Contents(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        files[e.path().filename().string()] = Slurp(e.path().string());
    }
    return files;
}

long SubmittedJob(const CommandResult& r) {
    long id = 0;
    EXPECT_EQ(std::sscanf(r.out.c_str(), "Submitted Slurm job %ld", &id), 1) << r.out << r.err;
    return id;
}

const char* kShot = "shot 'one'"; // a folder name the shell must be careful with

class FarmSlurm : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("SLURM_CONF") == nullptr) {
            GTEST_SKIP() << "no test cluster: run through tests/farm/with-cluster.sh";
        }
    }
    Workspace w;
    std::string shot = w / kShot;
};

} // namespace

TEST_F(FarmSlurm, FourChunksGiveOneLocalJobsFramesAndARetryFinishesACancelledChunk) {
    fs::create_directory(shot);
    WritePlates(shot);
    const std::string scene = Quote(std::string(kShot) + "/s.json");
    MustRun(w, "scene new " + scene +
                   " --rate 24 --frames 1-32 --input plate.####.png --output out/o.####.png "
                   "--size 24 --position 10,10 --start 01:00:00:00 --fps 24");
    MustRun(w, "render -q " + scene + " -o local/o.####.png");
    const auto local = Contents(w / "local");
    ASSERT_EQ(local.size(), 32u);

    // One job of 4 chunks, a task a chunk, each on one CPU.
    CommandResult r = Tempomark(w.dir, "farm slurm " + scene + " --chunk 8 --cpus 1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long first = SubmittedJob(r);
    r = Tempomark(w.dir, "farm wait " + std::to_string(first) + " --interval 0.2 --timeout 120");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("4 chunks: 4 done, 0 running, 0 pending, 0 failed"), std::string::npos)
        << r.out;
    EXPECT_TRUE(Contents(shot + "/out") == local) << "the farm's frames differ from one job's";

    // Again, into an empty folder; chunk 3 cancelled once its first frame is written.
    fs::remove_all(shot + "/out");
    r = Tempomark(w.dir, "farm slurm " + scene + " --chunk 8 --cpus 1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string job = std::to_string(SubmittedJob(r));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!fs::exists(shot + "/out/o.0017.png") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const ProgramRun cancel = RunProgram({"scancel", job + "_3"});
    ASSERT_EQ(cancel.exitCode, 0) << cancel.err;
    r = Tempomark(w.dir, "farm wait " + job + " --interval 0.2 --timeout 120");
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("4 chunks: 3 done, 0 running, 0 pending, 1 failed"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("CANCELLED"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    | "), std::string::npos) << "the failed chunk's log tail\n" << r.out;
    int written = 0;
    for (int f = 17; f <= 24; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "/out/o.%04d.png", f);
        written += fs::exists(shot + name) ? 1 : 0;
    }
    ASSERT_GE(written, 1);
    ASSERT_LT(written, 8) << "chunk 3 finished before it was cancelled";

    r = Tempomark(w.dir, "farm retry " + job);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Resubmitted chunk 3 as Slurm job "), std::string::npos) << r.out;
    r = Tempomark(w.dir, "farm wait " + job + " --interval 0.2 --timeout 120");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("4 chunks: 4 done"), std::string::npos) << r.out;
    // Byte for byte one job's frames, and nothing else: no partial file, no
    // hidden temporary, no second copy.
    EXPECT_TRUE(Contents(shot + "/out") == local) << "the retried frames differ from one job's";

    // The retry rendered only what the cancelled task had not.
    r = Tempomark(w.dir, "farm status " + job);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("(Slurm jobs " + job + ", "), std::string::npos) << r.out;
    bool resumed = false;
    fs::path folder;
    for (const auto& e : fs::recursive_directory_iterator(w / "tempomark-farm")) {
        if (e.path().filename() == "chunk-3.job" + job + ".log") {
            folder = e.path().parent_path();
        }
    }
    ASSERT_FALSE(folder.empty()) << "no log of the cancelled chunk";
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("chunk-3.job", 0) == 0 && name != "chunk-3.job" + job + ".log") {
            const std::string log = Slurp(e.path().string());
            resumed = log.find("Rendered " + std::to_string(8 - written) + " frames") !=
                          std::string::npos &&
                      log.find("; " + std::to_string(written) + " were complete already") !=
                          std::string::npos;
            EXPECT_TRUE(resumed) << log;
        }
    }
    EXPECT_TRUE(resumed) << "no log of the retried chunk";
}

TEST_F(FarmSlurm, TheDryRunsScriptIsOneSbatchAccepts) {
    fs::create_directory(shot);
    MustRun(w, "scene new " + Quote(std::string(kShot) + "/s.json") +
                   " --rate 24 --frames 1-100 --output out/o.####.png");
    const CommandResult r = Tempomark(w.dir, "farm slurm " + Quote(std::string(kShot) + "/s.json") +
                                                 " --chunk 25 --cpus 2 --partition test --dry-run");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("#SBATCH --array=1-4\n"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(w / "tempomark-farm")) << "a dry run writes nothing";
    std::ofstream(w / "dry.sh") << r.out;
    const ProgramRun check = RunProgram({"sbatch", "--test-only", w / "dry.sh"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.err.find("to start at"), std::string::npos) << check.err;

    // A farm folder that no #SBATCH line can hold is refused before anything is made.
    const CommandResult refused =
        Tempomark(w.dir, "farm slurm " + Quote(std::string(kShot) + "/s.json") +
                             " --chunk 25 --farm-dir 'my farm'");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("choose a farm folder"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(w / "my farm/"));
}
