// Movies written and read back through the writer and the reader.
#include "app/MoviePicture.h"
#include "app/MovieReader.h"
#include "app/MovieWriter.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

using namespace tempomark;
namespace fs = std::filesystem;

namespace {

// A frame no other frame of the clip equals: a gradient moving with the index.
Frame Numbered(int index, int w, int h, PixelType type) {
    auto s = BitmapStorage::Create(type, WORD(w), WORD(h), 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Each step of the index adds 6000, which moves the gradient by two columns. The
                // remainder stays below 60000 and so fits 16 bits: index 1 at the top left pixel
                // gives 6000 in the first channel, or 6000 >> 8 = 23 as a byte.
                const unsigned v = unsigned((x + 2 * index) * 3000 + y * 1500 + c * 9000) % 60000;
                unsigned char* p = s->Data() + size_t(y) * s->BytesPerRow() +
                                   (size_t(x) * 3 + size_t(c)) * s->BytesPerChannel();
                // Types other than UInt16 are filled as single bytes, so callers pass UInt8 or
                // UInt16. The word is copied with memcpy because p is a plain byte pointer.
                if (type == PixelType::UInt16) {
                    const uint16_t word = uint16_t(v);
                    std::memcpy(p, &word, 2);
                } else {
                    *p = uint8_t(v >> 8);
                }
            }
        }
    }
    return MakeFrame(std::move(s));
}

std::vector<unsigned char> Bytes(const Frame& f) {
    const BitmapStorage* s = f.bitmap->Storage();
    return std::vector<unsigned char>(s->Data(), s->Data() + s->BytesPerRow() * s->Height());
}

// Describes a movie at 24 frames a second with frames numbered from 0. The settings stay at their
// defaults, so the container picks the codec unless a test sets one.
MovieOutput Output(const std::string& path, int count, int w, int h, PixelType type) {
    MovieOutput m;
    m.path = path;
    m.shape = FrameShape{w, h, type, 3};
    m.rate = AVRational{24, 1};
    for (int i = 0; i < count; ++i) {
        m.frames.push_back(i);
    }
    return m;
}

// A failure is recorded but does not stop the test, and null is returned; a caller that may go on
// has to check the pointer.
std::unique_ptr<MovieWriter> OpenWriter(const MovieOutput& m) {
    std::string error;
    bool bad = false;
    auto w = MovieWriter::Open(m, error, bad);
    EXPECT_TRUE(w) << error;
    return w;
}

// Writes the frames in order on one thread and finishes the file. It returns void because ASSERT
// needs that.
void WriteMovie(const MovieOutput& m) {
    auto w = OpenWriter(m);
    ASSERT_TRUE(w);
    std::string error;
    for (int f : m.frames) {
        ASSERT_TRUE(w->Write(f, Numbered(f, m.shape.width, m.shape.height, m.shape.type), error))
            << error;
    }
    ASSERT_TRUE(w->Finish(error)) << error;
}

std::unique_ptr<MovieReader> OpenReader(const std::string& path) {
    std::string error;
    auto r = MovieReader::Open(path, 2, error);
    EXPECT_TRUE(r) << error;
    return r;
}

} // namespace

TEST(MovieFiles, FramesWrittenOnManyThreadsOutOfOrderComeOutInOrderAndLosslessly) {
    TempDir dir;
    const MovieOutput m = Output(dir / "clip.mkv", 12, 48, 28, PixelType::UInt16);
    auto w = OpenWriter(m);
    ASSERT_TRUE(w);
    // Each frame on its own thread, the last started first: the writer keeps the order.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element and the vector never
    // moves; no lock is needed.
    std::vector<std::string> errors(m.frames.size());
    for (int f = 11; f >= 0; --f) {
        // The frame number is captured by value because the loop changes it while threads run. The
        // rest is captured by reference and outlives them, as they are joined below.
        threads.emplace_back([&, f] {
            if (!w->Write(f, Numbered(f, 48, 28, PixelType::UInt16), errors[size_t(f)])) {
                errors[size_t(f)] += " (failed)";
            }
        });
    }
    // All writes must be over before the errors are read and the movie is finished.
    for (std::thread& t : threads) {
        t.join();
    }
    for (const std::string& e : errors) {
        EXPECT_EQ(e, "");
    }
    std::string error;
    ASSERT_TRUE(w->Finish(error)) << error;
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"clip.mkv"});

    auto r = OpenReader(m.path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Info().frameCount, 12); // counted: Matroska does not say
    EXPECT_EQ(r->Info().pixelFormat, "yuv444p16le");
    for (int f = 0; f < 12; ++f) {
        // What the encoder was given, brought back to RGB the way the reader does.
        AvFramePtr sent = ToVideoPicture(Numbered(f, 48, 28, PixelType::UInt16),
                                         AV_PIX_FMT_YUV444P16LE, 48, 28, AVCOL_TRC_BT709, error);
        Frame expected, got;
        ASSERT_TRUE(FromVideoPicture(*sent, expected, error)) << error;
        ASSERT_TRUE(r->Read(f, got, error)) << error;
        // The source bytes would be the wrong yardstick, as going from RGB to YCbCr and back can
        // round. Both sides take the same conversion, so a difference points to the codec or to a
        // frame out of place.
        EXPECT_EQ(Bytes(got), Bytes(expected)) << "frame " << f;
    }
}

// H.264 frames lean on their neighbours, so a jump means decoding from an earlier key frame up to
// the one asked for. As the codec is lossy, the reference is a straight read of the same movie
// from start to end.
TEST(MovieFiles, SeekingInALongGroupOfPicturesLandsOnTheExactFrame) {
    TempDir dir;
    for (const char* name : {"clip.mp4", "clip.mov"}) {
        MovieOutput m = Output(dir / name, 60, 64, 36, PixelType::UInt8);
        m.settings.codec = "h264";
        WriteMovie(m);
        auto whole = OpenReader(m.path);
        ASSERT_TRUE(whole);
        ASSERT_EQ(whole->Info().frameCount, 60);
        std::vector<std::vector<unsigned char>> inOrder;
        std::string error;
        for (int f = 0; f < 60; ++f) {
            Frame got;
            ASSERT_TRUE(whole->Read(f, got, error)) << error;
            inOrder.push_back(Bytes(got));
        }
        // Were two neighbours equal, landing one frame off would go unnoticed below.
        for (size_t i = 1; i < inOrder.size(); ++i) {
            ASSERT_NE(inOrder[i], inOrder[i - 1]) << "the clip's frames differ";
        }
        // Mixes long jumps back, the last frame, a run of neighbours (10, 11, 12), the first frame
        // and a single step back from 31 to 30.
        const std::vector<int> jumps = {40, 3, 59, 10, 11, 12, 0, 31, 30, 58};
        auto r = OpenReader(m.path);
        r->Plan(jumps);
        for (int f : jumps) {
            Frame got;
            ASSERT_TRUE(r->Read(f, got, error)) << error;
            EXPECT_EQ(Bytes(got), inOrder[size_t(f)]) << name << " frame " << f;
        }
        Frame none;
        // Frames count from 0, so 60 is the first number past the end.
        EXPECT_FALSE(r->Read(60, none, error));
        EXPECT_NE(error.find("the movie holds frames 0-59"), std::string::npos) << error;
    }
}

TEST(MovieFiles, TheTimecodeTrackNumbersTheFramesItCarries) {
    TempDir dir;
    for (const char* name : {"tc.mov", "tc.mp4", "tc.mkv"}) {
        MovieOutput m = Output(dir / name, 3, 32, 18, PixelType::UInt8);
        m.timecode = "01:00:00:00";
        WriteMovie(m);
        auto r = OpenReader(m.path);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->Timecode()) << name;
        EXPECT_EQ(r->Timecode()->text, "01:00:00:00") << name;
        EXPECT_EQ(r->Timecode()->rate, 24) << name;
        // One hour at 24 frames a second is 3600 x 24 = 86400, so the three frames, written as 0
        // to 2, are known to the reader as 86400 to 86402.
        EXPECT_EQ(r->FramesHeld(), (std::vector<int>{86400, 86401, 86402})) << name;
        Frame f;
        std::string error;
        // Reading takes the timecode's numbers too: 86402 is the third and last frame.
        EXPECT_TRUE(r->Read(86402, f, error)) << error;
    }
    MovieOutput m = Output(dir / "none.mov", 2, 32, 18, PixelType::UInt8);
    WriteMovie(m);
    EXPECT_FALSE(OpenReader(m.path)->Timecode());
}

TEST(MovieFiles, AnAbandonedOrRefusedMovieLeavesNothingBehind) {
    TempDir dir;
    std::string error;
    {
        auto w = OpenWriter(Output(dir / "a.mov", 3, 32, 18, PixelType::UInt8));
        ASSERT_TRUE(w->Write(0, Numbered(0, 32, 18, PixelType::UInt8), error)) << error;
        w->Abandon();
    }
    {
        auto w = OpenWriter(Output(dir / "b.mov", 3, 32, 18, PixelType::UInt8));
        ASSERT_TRUE(w->Write(0, Numbered(0, 32, 18, PixelType::UInt8), error)) << error;
        // Dropped without Finish: as when a job fails.
    }
    std::ofstream(dir / "c.mov") << "keep me";
    {
        // Opening and writing succeed although c.mov exists; it is Finish that refuses, so the
        // existing file must stay untouched until then.
        auto w = OpenWriter(Output(dir / "c.mov", 1, 32, 18, PixelType::UInt8));
        ASSERT_TRUE(w->Write(0, Numbered(0, 32, 18, PixelType::UInt8), error)) << error;
        EXPECT_FALSE(w->Finish(error));
        EXPECT_NE(error.find("the file exists"), std::string::npos) << error;
    }
    // Checked after the blocks have closed, when the writers' destructors have run.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"c.mov"});
    EXPECT_EQ(fs::file_size(dir / "c.mov"), 7u);
}

TEST(MovieFiles, SettingsTheEncoderRefusesAreToldApartFromFileFailures) {
    TempDir dir;
    struct Case {
        MovieOutput output;
        bool badSetting;
        const char* message;
    } cases[] = {
        {Output(dir / "small.mov", 1, 200, 100, PixelType::UInt8), true,
         "DNxHR HQ needs frames of at least 256x120; these are 200x100"},
        {Output(dir / "slow.mp4", 1, 32, 18, PixelType::UInt8), true,
         "cannot open the libx264 encoder for"},
        {Output(dir / "no/such/folder/x.mov", 1, 32, 18, PixelType::UInt8), false, "cannot create"},
    };
    // Set here because Output has no parameter for the settings; the table is left non-const for
    // this.
    cases[0].output.settings.codec = "dnxhr";
    cases[1].output.settings.preset = "glacial";
    for (const Case& c : cases) {
        std::string error;
        // Starts as the opposite of what is expected, so the check passes only if Open sets the
        // flag itself, in either direction.
        bool bad = !c.badSetting;
        EXPECT_FALSE(MovieWriter::Open(c.output, error, bad)) << c.output.path;
        EXPECT_EQ(bad, c.badSetting) << c.output.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    EXPECT_EQ(dir.Files(), std::vector<std::string>{});
}
