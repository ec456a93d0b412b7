// The farm's parts without a cluster: chunks and their frame lists, the chunk
// commands as a shell reads them, the batch script as sh runs it, the
// scheduler's answers, the job file, and how a chunk's state is judged.
#include "app/FarmJob.h"
#include "app/FarmPlan.h"
#include "app/FarmStatus.h"
#include "app/FramePattern.h"
#include "app/SlurmBatch.h"
#include "app/Subprocess.h"
#include "app/TextFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tempomark;
namespace fs = std::filesystem;

namespace {

std::vector<int> Frames(const std::string& list) {
    std::string error;
    auto frames = ParseFrameList(list, error);
    EXPECT_TRUE(frames) << error;
    return frames ? *frames : std::vector<int>();
}

// Eight frames at four a chunk: chunk 1 has 1001-1004, chunk 2 has 1005-1008. The folder is
// recorded, not created, so a test that writes into it must supply one that exists.
FarmJob TwoChunkJob(const std::string& folder) {
    FarmJob job;
    job.folder = folder;
    job.name = "shot-20260101-120000";
    job.scene = "/shows/a/shot.json";
    job.output = "/shows/a/out/o.####.png";
    job.chunks = PlanChunks(Frames("1001-1008"), 4);
    for (FarmChunk& c : job.chunks) {
        c.command = ChunkCommand({"/opt/tm/bin/tempomark", "/opt/tm/lib/TEMPOMARK.FLT", job.scene},
                                 c.frames);
    }
    return job;
}

} // namespace

TEST(FarmPlan, ChunksKeepTheOrderAndTheirListsReadBackAsTheSameFrames) {
    const auto chunks = PlanChunks(Frames("1001-1010"), 4);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].number, 1);
    EXPECT_EQ(FrameListText(chunks[0].frames), "1001-1004");
    EXPECT_EQ(FrameListText(chunks[2].frames), "1009-1010");
    EXPECT_EQ(PlanChunks(Frames("1-3"), 10).size(), 1u);

    // 1,3 stays a list, while 1,3,5,7 is long enough to become 1-7x2. Runs are taken from the
    // left: in the longest case 30 closes the stepped run and 31 is left alone. Falling frames are
    // listed singly, which keeps their order. A minus sign and a range dash can touch, as in
    // -5--3.
    struct Case {
        std::vector<int> frames;
        std::string text;
    } cases[] = {
        {{5}, "5"},
        {{1, 2, 3}, "1-3"},
        {{1, 3, 5, 7}, "1-7x2"},
        {{1, 3}, "1,3"},
        {{-5, -4, -3, 0}, "-5--3,0"},
        {{-2, -1, 0, 1}, "-2-1"},
        {{10, 9, 8}, "10,9,8"},
        {{1, 2, 3, 10, 20, 30, 31}, "1-3,10-30x10,31"},
        {{100000000, -100000000}, "100000000,-100000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameListText(c.frames), c.text);
        EXPECT_EQ(Frames(FrameListText(c.frames)), c.frames) << c.text;
    }
}

TEST(FarmPlan, ChunkCommandsReachTheProgramWordForWordThroughAShell) {
    // Words that a shell would split, expand or drop if left bare, with two that begin with a
    // dash.
    const std::vector<std::string> words = {
        "/shows/my shot/s.json", "it's", "$HOME", "`id`",  "a\"b",
        "line\nbreak",           "*",    "",      "--x=1", "-5--1"};
    // printf prints each word the shell hands it, NUL-terminated.
    const ProgramRun run = RunProgram({"sh", "-c", "printf '%s\\0' " + ShellWords(words)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> back;
    // An argument cannot contain NUL, so cutting at each one is unambiguous even for the word with
    // a newline, and the empty word comes back as an empty entry.
    for (size_t at = 0; at < run.out.size();) {
        const size_t nul = run.out.find('\0', at);
        back.push_back(run.out.substr(at, nul - at));
        at = nul + 1;
    }
    EXPECT_EQ(back, words);
    EXPECT_EQ(ShellQuote("/plain/path-1.json"), "/plain/path-1.json");
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");

    // A frame list that starts with "-" stays the option's value.
    const auto command =
        ChunkCommand({"/bin/tempomark", "/lib/TEMPOMARK.FLT", "/s.json"}, Frames("-5--1"));
    EXPECT_EQ(command,
              (std::vector<std::string>{"/bin/tempomark", "--plugin=/lib/TEMPOMARK.FLT", "render",
                                        "/s.json", "--frames=-5--1", "--skip-existing"}));
}

TEST(SlurmBatch, TheScriptRunsTheTasksChunkWithTheTasksCpus) {
    TempDir dir;
    FarmJob job = TwoChunkJob(dir.path);
    // printf reuses its format for each argument, so words that the script adds to the command
    // show up in brackets too: -j and the 3 from SLURM_CPUS_PER_TASK.
    job.chunks[1].command = {"printf", "[%s]", "it's $HOME", "`id`"};
    job.cpus = 3;
    std::string error;
    const auto script = SlurmBatchScript(job, {2}, error);
    ASSERT_TRUE(script) << error;
    for (const std::string& line : std::vector<std::string>{
             "#SBATCH --job-name=tempomark-shot-20260101-120000\n", "#SBATCH --array=2\n",
             "#SBATCH --output=" + dir.path + "/chunk-%a.job%A.log\n",
             "#SBATCH --cpus-per-task=3\n"}) {
        EXPECT_NE(script->find(line), std::string::npos) << line << *script;
    }
    EXPECT_EQ(script->find("1) set --"), std::string::npos) << "only the chunks asked for";
    ASSERT_TRUE(WriteFileAtomically(dir / "job.sh", *script, error));

    // The scheduler tells a task its number and CPU count through these variables, so setting them
    // by hand runs the script as array task 2 would.
    const ProgramRun two =
        RunProgram({"env", "SLURM_ARRAY_TASK_ID=2", "SLURM_CPUS_PER_TASK=3", "sh", dir / "job.sh"});
    EXPECT_EQ(two.exitCode, 0) << two.err;
    EXPECT_NE(two.out.find("[it's $HOME][`id`][-j][3]"), std::string::npos) << two.out;
    EXPECT_NE(two.out.find("tempomark farm: chunk 2 ended with exit code 0"), std::string::npos);
    const ProgramRun none = RunProgram({"env", "SLURM_ARRAY_TASK_ID=1", "sh", dir / "job.sh"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("this job has no chunk 1"), std::string::npos) << none.err;
}

TEST(SlurmBatch, ACancelledTaskEndsOnlyOnceItsChunkHasFinishedWriting) {
    TempDir dir;
    FarmJob job = TwoChunkJob(dir.path);
    // A chunk that takes a while to finish after SIGTERM, as a render does.
    job.chunks[0].command = {"sh", "-c",
                             "echo $$ >" + dir / "pid" +
                                 "; trap 'sleep 0.3; echo chunk finished; exit 130' TERM; "
                                 "while :; do sleep 0.02; done",
                             "chunk"};
    std::string error;
    const auto script = SlurmBatchScript(job, {1}, error);
    ASSERT_TRUE(script) << error;
    ASSERT_TRUE(WriteFileAtomically(dir / "job.sh", *script, error));
    // As the scheduler cancels: SIGTERM to every process of the task at once.
    const ProgramRun run =
        RunProgram({"sh", "-c",
                    "cd \"$1\" || exit 1; SLURM_ARRAY_TASK_ID=1 sh job.sh & task=$!; "
                    "while [ ! -s \"$1/pid\" ]; do sleep 0.01; done; "
                    "kill -TERM $task $(cat \"$1/pid\"); wait $task; echo \"task ended with $?\"",
                    "test", dir.path});
    // The order of the lines is the proof: the chunk's last line, then the script's, then the end
    // of the task. A script that died at SIGTERM would let the task end before the chunk's 0.3
    // seconds were over.
    EXPECT_NE(run.out.find("chunk finished\ntempomark farm: chunk 1 ended with exit code 130\n"
                           "task ended with 130\n"),
              std::string::npos)
        << run.out << run.err;
}

TEST(SlurmBatch, NamesThatAnSbatchLineCannotHoldAreRefused) {
    // A space would split the #SBATCH line, a newline would end it, and Slurm expands % in log
    // file names. A partition holding a space would add a further option to its line.
    struct Case {
        std::string folder, partition, message;
    } cases[] = {
        {"/farm/with space/j", "", "cannot be written into a batch script's #SBATCH lines"},
        {"/farm/100%/j", "", "--farm-dir"},
        {"/farm/new\nline/j", "", "#SBATCH"},
        {"/farm/j", "gpu --uid=0", "not a Slurm partition name"},
        {"/farm/j", "a\nb", "not a Slurm partition name"},
    };
    for (const Case& c : cases) {
        FarmJob job = TwoChunkJob(c.folder);
        job.partition = c.partition;
        std::string error;
        EXPECT_FALSE(SlurmBatchScript(job, {1, 2}, error)) << c.folder << c.partition;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    FarmJob job = TwoChunkJob("/farm/j");
    job.partition = "short,long";
    std::string error;
    EXPECT_TRUE(SlurmBatchScript(job, {1, 2}, error)) << error;
    // Sorted and without the repeated 3 before the ranges are formed.
    EXPECT_EQ(ArrayIndices({5, 1, 2, 3, 7, 8, 3}), "1-3,5,7-8");
}

TEST(SlurmBatch, ReadsTheSchedulersAnswers) {
    // Of five lines three are kept: [3-4] stands for several tasks and has no single number, and
    // the last has no fields. Entry 2 is therefore task 5.
    const auto queue = ParseSqueue("12|1|RUNNING|None\n12|2|PENDING|Resources\n12|[3-4]|PENDING|"
                                   "Priority\n12|5|CANCELLED|None\ngarbage\n");
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[1].task, 2);
    EXPECT_EQ(queue[1].state, "PENDING");
    EXPECT_EQ(queue[1].reason, "Resources");
    EXPECT_EQ(queue[2].state, "CANCELLED");

    // The state is cut to its first word, so "CANCELLED by 0" can be compared with plain names;
    // the line for job 12 without a task number is dropped.
    const auto acct = ParseSacct("12_3|CANCELLED by 0|0:15\n12_4|COMPLETED|0:0\n12|FAILED|1:0\n");
    ASSERT_EQ(acct.size(), 2u);
    EXPECT_EQ(acct[0].arrayJob, 12);
    EXPECT_EQ(acct[0].task, 3);
    EXPECT_EQ(acct[0].state, "CANCELLED");
    EXPECT_EQ(acct[0].reason, "exit code 0:15");

    // States on the way in or out count as active too: a COMPLETING task has not fully ended, and
    // a REQUEUED one will run again.
    for (const char* active :
         {"PENDING", "RUNNING", "CONFIGURING", "COMPLETING", "SUSPENDED", "REQUEUED", "RESIZING"}) {
        EXPECT_TRUE(IsActiveState(active)) << active;
    }
    for (const char* ended : {"COMPLETED", "CANCELLED", "FAILED", "TIMEOUT", "NODE_FAIL",
                              "OUT_OF_MEMORY", "PREEMPTED", "BOOT_FAIL", "DEADLINE"}) {
        EXPECT_FALSE(IsActiveState(ended)) << ended;
    }
}

TEST(FarmJob, TheJobFileKeepsWhatWasSubmittedAndIsFoundByIdFolderOrFile) {
    TempDir farm;
    FarmJob job = TwoChunkJob(farm / "shot-20260101-120000");
    fs::create_directory(job.folder);
    // Chunk 2 was sent twice. Its log path follows the later submission, 17, while chunk 1 stays
    // with 12.
    job.submissions = {{12, {1, 2}, "submit-1.sh"}, {17, {2}, "submit-2.sh"}};
    std::string error;
    ASSERT_TRUE(SaveFarmJob(job, error)) << error;
    EXPECT_EQ(job.LogPath(1), job.folder + "/chunk-1.job12.log");
    EXPECT_EQ(job.LogPath(2), job.folder + "/chunk-2.job17.log");

    for (const std::string& given :
         {std::string("12"), std::string("17"), job.name, job.folder, job.File()}) {
        const auto found = FindFarmJob(given, farm.path, error);
        ASSERT_TRUE(found) << given << ": " << error;
        EXPECT_EQ(FarmJobToJson(*found), FarmJobToJson(job)) << given;
        EXPECT_EQ(found->folder, job.folder);
    }
    EXPECT_FALSE(FindFarmJob("13", farm.path, error));
    EXPECT_NE(error.find("no farm job \"13\""), std::string::npos) << error;

    FarmJob odd = job;
    odd.scene = "/shows/\xFF.json"; // a name the file system takes but JSON cannot hold
    EXPECT_FALSE(SaveFarmJob(odd, error));
    EXPECT_NE(error.find("not valid UTF-8"), std::string::npos) << error;

    ASSERT_TRUE(WriteFileAtomically(job.File(), "{\"tempomark_farm_job\": 1}", error));
    EXPECT_FALSE(LoadFarmJob(job.File(), error));
    EXPECT_NE(error.find("not a farm job file"), std::string::npos) << error;
}

TEST(FarmStatus, OutputsOnDiskHaveTheLastWordAndTheQueueTellsWhatStillRuns) {
    TempDir dir;
    FarmJob job = TwoChunkJob(dir.path);
    // One frame a chunk, so chunk n holds frame n. Chunk 6 is left out of the submission, and
    // chunk 4 was submitted but is absent from the queue below, which gives two different ways to
    // fail.
    job.chunks = PlanChunks(Frames("1-6"), 1);
    job.submissions = {{12, {1, 2, 3, 4, 5}, "submit-1.sh"}};
    // The last line has the form the batch script prints, and exit code 130 is recovered from it.
    std::ofstream(job.LogPath(4)) << "tempomark: interrupted after 0 of 1 frames\n"
                                     "tempomark farm: chunk 4 ended with exit code 130\n";
    const std::set<int> written = {1, 2}; // frames whose outputs are complete
    const OutputReader outputs = [&](const FarmChunk& c) {
        OutputCount n;
        for (int f : c.frames) {
            (written.count(f) != 0 ? n.complete : n.missing).push_back(f);
        }
        return n;
    };
    const std::vector<TaskState> queue = {
        {12, 1, "CANCELLED", ""}, // but its frame is complete
        {12, 2, "RUNNING", ""},   // finishing: its frame is complete
        {12, 3, "RUNNING", ""},
        {12, 5, "PENDING", "Priority"},
    };
    // Without accounting, how chunk 4 ended can be told from its log alone.
    SchedulerView view{queue, std::nullopt};
    const auto status = JudgeChunks(job, view, outputs);
    ASSERT_EQ(status.size(), 6u);
    EXPECT_EQ(status[0].state, ChunkState::Done);
    EXPECT_EQ(status[1].state, ChunkState::Done);
    EXPECT_EQ(status[2].state, ChunkState::Running);
    EXPECT_EQ(status[3].state, ChunkState::Failed);
    EXPECT_EQ(status[3].reason, "no longer known to the scheduler; the command ended with exit "
                                "code 130; 1 of 1 frames missing");
    EXPECT_EQ(status[4].state, ChunkState::Pending);
    EXPECT_EQ(status[5].state, ChunkState::Failed);
    EXPECT_EQ(status[5].reason, "never submitted; 1 of 1 frames missing");

    // Accounting, where kept, names how a forgotten task ended.
    view.accounting = std::vector<TaskState>{{12, 4, "TIMEOUT", "exit code 0:15"}};
    // rfind with position 0 can match just at the start, which makes this a prefix test: the
    // accounting's state takes the place of "no longer known to the scheduler".
    EXPECT_EQ(JudgeChunks(job, view, outputs)[3].reason.rfind("TIMEOUT; the command ended", 0), 0u);

    // The last argument is how many log lines to quote for a failed chunk; with 1, the log's first
    // line stays out.
    const std::string text = DescribeStatus(job, status, 1);
    EXPECT_NE(text.find("6 chunks: 2 done, 1 running, 1 pending, 2 failed"), std::string::npos)
        << text;
    EXPECT_NE(text.find("    | tempomark farm: chunk 4 ended with exit code 130\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("interrupted after"), std::string::npos) << "one line of the log";
}

// A count beyond the file's length gives the whole file, and 0 or a missing log gives an empty
// string instead of an error.
TEST(FarmStatus, LogTailKeepsTheLastLines) {
    TempDir dir;
    std::ofstream(dir / "log") << "one\ntwo\nthree\n";
    EXPECT_EQ(LogTail(dir / "log", 2), "two\nthree\n");
    EXPECT_EQ(LogTail(dir / "log", 10), "one\ntwo\nthree\n");
    EXPECT_EQ(LogTail(dir / "log", 0), "");
    EXPECT_EQ(LogTail(dir / "missing", 5), "");
}
