// The buffered reader gives exactly what the file holds, at every size and
// position a codec asks for.
#include "app/FileProxy.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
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
