// The buffered file proxy reads and writes exactly what the file holds, at
// every size and position a codec asks for, and tells a write that failed.
#include "app/FileProxy.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace tempomark;
using Proxy = OIIO::Filesystem::IOProxy;

namespace {

std::vector<unsigned char> Bytes(size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    }
    return v;
}

std::vector<unsigned char> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr size_t kMiB = size_t(1) << 20;

} // namespace

TEST(FileProxy, ReadsEveryPieceAsTheFileHoldsIt) {
    TempDir dir;
    const std::string path = dir / "f.bin";
    const std::vector<unsigned char> file = Bytes(3 * kMiB + 123);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    BufferedFileProxy p(path, Proxy::Read);
    ASSERT_TRUE(p.opened());
    EXPECT_EQ(p.size(), file.size());
    // Small pieces across a buffer's end, a seek back, a piece larger than the
    // buffer, a read past the end.
    struct Step {
        int64_t at;
        size_t size, expect;
    } steps[] = {{0, 8, 8},
                 {kMiB - 3, 10, 10},
                 {5, 4096, 4096},
                 {kMiB + 7, 2 * kMiB, 2 * kMiB},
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
}

TEST(FileProxy, WritesWithSeeksBackAsTheFileMustHoldThem) {
    TempDir dir;
    const std::string path = dir / "f.bin";
    const std::vector<unsigned char> data = Bytes(2 * kMiB + 5000);
    {
        BufferedFileProxy p(path, Proxy::Write);
        ASSERT_TRUE(p.opened());
        // A header left blank, the body in small and large pieces, then the
        // header filled in, as DPX and PNG writers do.
        ASSERT_EQ(p.write(std::vector<unsigned char>(64, 0).data(), 64), 64u);
        size_t at = 64;
        for (size_t piece : {size_t(100), size_t(4096), kMiB + 1, size_t(3000)}) {
            ASSERT_EQ(p.write(data.data() + at, piece), piece);
            at += piece;
        }
        ASSERT_EQ(p.write(data.data() + at, data.size() - at), data.size() - at);
        ASSERT_TRUE(p.seek(0));
        ASSERT_EQ(p.write(data.data(), 64), 64u);
        ASSERT_EQ(p.pwrite(data.data() + 10, 1, 10), 1u);
        EXPECT_EQ(p.size(), data.size());
        EXPECT_TRUE(p.Finish());
    }
    EXPECT_EQ(Slurp(path), data);
}

TEST(FileProxy, AWriteThatDoesNotReachTheFileIsTold) {
    BufferedFileProxy p("/dev/full", Proxy::Write);
    ASSERT_TRUE(p.opened());
    const std::vector<unsigned char> data = Bytes(1000);
    EXPECT_EQ(p.write(data.data(), data.size()), data.size()); // buffered so far
    EXPECT_FALSE(p.Finish());
    EXPECT_NE(p.error().find("cannot write /dev/full"), std::string::npos) << p.error();
    BufferedFileProxy missing("/no/such/folder/f.bin", Proxy::Read);
    EXPECT_FALSE(missing.opened());
    EXPECT_NE(missing.error().find("cannot open"), std::string::npos);
}
