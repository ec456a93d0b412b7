// The buffered reader gives exactly what the file holds, and the buffered
// writer leaves exactly what was written, at every size and position a codec
// asks for.
#include "app/FileProxy.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace tempomark;

TEST(FileProxy, ReadsEveryPieceAsTheFileHoldsIt) {
    TempDir dir;
    const std::string path = dir / "f.bin";
    constexpr size_t kMiB = size_t(1) << 20;
    std::vector<unsigned char> file(3 * kMiB + 123);
    for (size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    BufferedReader p(fd, file.size(), path);
    EXPECT_EQ(p.size(), file.size());
    // Small pieces across a buffer's end, a seek back, a piece larger than the
    // buffer, a read past the end.
    struct Step {
        int64_t at;
        size_t size, expect;
    } steps[] = {{0, 8, 8},
                 {int64_t(kMiB) - 3, 10, 10},
                 {5, 4096, 4096},
                 {int64_t(kMiB) + 7, 2 * kMiB, 2 * kMiB},
                 {int64_t(file.size()) - 20, 100, 20},
                 {int64_t(file.size()), 10, 0}};
    for (const Step& s : steps) {
        ASSERT_TRUE(p.seek(s.at));
        std::vector<unsigned char> got(s.size);
        ASSERT_EQ(p.read(got.data(), s.size), s.expect) << s.at;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + long(s.expect), file.begin() + s.at))
            << s.at;
        EXPECT_EQ(p.tell(), s.at + int64_t(s.expect));
    }
    std::vector<unsigned char> got(16);
    ASSERT_EQ(p.pread(got.data(), 16, 100), 16u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), file.begin() + 100));
    close(fd);
}

// The buffered writer leaves what a codec wrote where it wrote it: small
// writes, a write larger than the buffer, a seek back to mend a header, and
// reads of what it wrote before the file is finished.
TEST(FileProxy, WritesEveryPieceWhereTheCodecPutsIt) {
    TempDir dir;
    const std::string path = dir / "w.bin";
    constexpr size_t kMiB = size_t(1) << 20;
    std::vector<unsigned char> expect;
    TemporaryFile file;
    std::string error;
    ASSERT_TRUE(file.Create(path, error)) << error;
    {
        BufferedWriter w(file, path);
        const auto put = [&](const std::vector<unsigned char>& bytes) {
            ASSERT_EQ(w.write(bytes.data(), bytes.size()), bytes.size());
            expect.insert(expect.end(), bytes.begin(), bytes.end());
        };
        put(std::vector<unsigned char>(16, 'h'));
        for (int i = 0; i < 1500; ++i) {
            put(std::vector<unsigned char>(997, static_cast<unsigned char>(i)));
        }
        put(std::vector<unsigned char>(2 * kMiB + 5, 'L'));
        put(std::vector<unsigned char>(300, 't'));
        // The header, written again once the sizes are known.
        ASSERT_EQ(w.pwrite("HEADER", 6, 4), 6u);
        std::copy_n("HEADER", 6, expect.begin() + 4);
        EXPECT_EQ(w.size(), expect.size());
        unsigned char back[10] = {};
        ASSERT_EQ(w.pread(back, sizeof back, 0), sizeof back);
        EXPECT_EQ(std::string(back, back + sizeof back), "hhhhHEADER");
        w.close();
        EXPECT_TRUE(w.Flush());
    }
    ASSERT_TRUE(file.Finish(error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, expect);
}

// A write the file system refuses (here a file-size limit) fails every later
// write, and the file it leaves behind is gone with the system's reason.
TEST(FileProxy, AFailedWriteFailsTheRestAndTheFile) {
    TempDir dir;
    const std::string path = dir / "w.bin";
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TemporaryFile file;
    std::string error;
    bool created = file.Create(path, error);
    size_t failedAt = 0, refusedAfter = 0;
    if (created) {
        BufferedWriter w(file, path);
        const std::vector<unsigned char> block(64 * 1024, 'x');
        for (size_t i = 0; i < 64; ++i) {
            const size_t n = w.write(block.data(), block.size());
            failedAt = failedAt == 0 && n == 0 ? i + 1 : failedAt;
            refusedAfter += failedAt != 0 && i + 1 > failedAt && n == 0;
        }
        w.close();
        EXPECT_FALSE(w.Flush());
    }
    const bool finished = created && file.Finish(error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_TRUE(created) << error;
    EXPECT_NE(failedAt, 0u) << "no write failed";
    EXPECT_EQ(refusedAfter, 64 - failedAt);
    EXPECT_FALSE(finished);
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
}
