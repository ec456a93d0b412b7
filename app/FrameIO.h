// Where a render job's frames come from and where they go: image sequences
// or movies behind one pair of interfaces, so the pipeline knows neither.
#pragma once

#include "app/FramePattern.h"
#include "app/ImageIO.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tempomark {

// The time code a plate carries for its first frame, counted at its rate.
struct PlateTimecode {
    long long firstFrame = 0; // the plate's first frame number, counted from 00:00:00:00
    int rate = 0;             // frames a second the time code counts at
    bool dropFrame = false;
    std::string text; // as the plate wrote it: "01:00:00:00"
};

// What a job's first frame looks like, known before any frame is read, so
// that a movie can be set up and options checked before the job starts.
struct FrameShape {
    int width = 0, height = 0;
    PixelType type = PixelType::UInt8;
    int channels = 3;
    std::string format;      // the image library's name of a file's format ("openexr", ...)
    std::string compression; // a file's, as the library names it ("zip", "dwaa", ...)
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Called on workers, any number at once, for any frame of the job.
    virtual bool Read(int frame, Frame& out, std::string& error) = 0;
    virtual bool Shape(int frame, FrameShape& shape, std::string& error) = 0;
    // The time code of the plate's first frame, when it has one.
    virtual std::optional<PlateTimecode> Timecode() const { return std::nullopt; }
    // The frames there are to read, ascending.
    virtual std::vector<int> FramesHeld() = 0;
    // The plate's own frame rate, exactly, when it has one (a movie's, or
    // what an image sequence's first header names).
    virtual bool Rate(int& num, int& den) const {
        (void)num, (void)den;
        return false;
    }
    // The frames the job will read, in its order, before it starts.
    virtual void Plan(const std::vector<int>&) {}
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Called on workers after a frame is read and before the filters see it.
    virtual bool Prepare(Frame&, std::string&) { return true; }
    // Called on workers, any number at once, after the filters; the sink
    // keeps its own order.
    virtual bool Write(int frame, const Frame& f, std::string& error) = 0;
    // After the last frame of a job that went well: what is written becomes visible.
    virtual bool Finish(std::string&) { return true; }
    // After a failed or interrupted job: nothing partial may stay visible.
    virtual void Abandon() {}
    // The output's name for a frame, as failures name it.
    virtual std::string Name(int frame) const = 0;
    // What a written frame becomes and waits as, in bytes (a movie's
    // picture, waiting for the encoder); 0 for nothing.
    virtual size_t PictureBytes() const { return 0; }
};

// Frames read from files named by a pattern. The time code and rate are
// those the first file found on disk names in its header.
class SequenceSource : public FrameSource {
public:
    explicit SequenceSource(FramePattern p, ReadOptions r = {})
        : pattern(std::move(p)), reading(std::move(r)) {}
    bool Read(int frame, Frame& out, std::string& error) override;
    bool Shape(int frame, FrameShape& shape, std::string& error) override;
    std::vector<int> FramesHeld() override;
    std::optional<PlateTimecode> Timecode() const override;
    bool Rate(int& num, int& den) const override;

private:
    // The first file's header, read once.
    void ReadFirstHeader() const;
    FramePattern pattern;
    ReadOptions reading;
    mutable bool headerRead = false;
    mutable std::optional<PlateTimecode> timecode;
    mutable long long rateNum = 0, rateDen = 1;
};

// Frames written to files named by a pattern, each through its own temporary
// file; an existing file is replaced with writing.overwrite, or when its frame
// is in replace (an incomplete output a resumed job writes again). What a
// frame lost on the way out, and the choices made for it, go to told.
class SequenceSink : public FrameSink {
public:
    using Teller = std::function<void(int frame, const std::string& path, const WriteReport&)>;
    SequenceSink(FramePattern p, WriteOptions w, std::set<int> replace_, Teller t = {})
        : pattern(std::move(p)), writing(std::move(w)), replace(std::move(replace_)),
          told(std::move(t)) {}
    bool Write(int frame, const Frame& f, std::string& error) override;
    std::string Name(int frame) const override { return pattern.Path(frame); }

private:
    FramePattern pattern;
    WriteOptions writing;
    std::set<int> replace;
    Teller told;
};

} // namespace tempomark
