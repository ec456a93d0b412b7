// A movie as a render job's input: frames decoded by number, with
// frame-accurate seeking, and what the movie says of itself.
#pragma once

#include "app/FfmpegOwners.h"
#include "app/FrameIO.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tempomark {

struct MovieInfo {
    std::string container, codec, pixelFormat;
    int width = 0, height = 0, bits = 8;
    AVRational rate{0, 1};
    long long frameCount = 0;
    long long firstFrame = 0; // the first frame's number: 0, or its time code's frame count
    std::optional<PlateTimecode> timecode;
    std::string primaries, transfer, matrix, range; // the colour tags, as FFmpeg names them
};

class MovieReader : public FrameSource {
public:
    // Opens path and reads what it needs to number its frames (counting them
    // when the container does not say). threads: the decoder's own.
    static std::unique_ptr<MovieReader> Open(const std::string& path, int threads,
                                             std::string& error);

    const MovieInfo& Info() const { return info; }
    // The frames the job will ask for, in its order: the decoder keeps those
    // it passes on the way to another.
    void Plan(const std::vector<int>& frames) override;

    bool Read(int frame, Frame& out, std::string& error) override;
    bool Shape(int frame, FrameShape& shape, std::string& error) override;
    std::optional<PlateTimecode> Timecode() const override { return info.timecode; }
    std::vector<int> FramesHeld() override;
    bool Rate(int& num, int& den) const override;

private:
    MovieReader() = default;
    // Under lock: the decoded picture of index, decoding forward or seeking.
    AvFramePtr Picture(long long index, std::string& error);
    bool Seek(long long index, std::string& error);
    // The next decoded picture and its index; false at the end or on failure.
    bool Decode(AvFramePtr& picture, long long& index, std::string& error);
    long long IndexOf(const AVFrame& picture) const;

    std::string path;
    MovieInfo info;
    InputPtr input;
    CodecContextPtr decoder;
    PacketPtr packet;
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    int64_t basePts = 0; // the first picture's time
    long long nextIndex = 0;
    bool drained = false;

    std::mutex mutex;
    std::set<long long> planned;
    std::map<long long, AvFramePtr> kept;
};

// `tempomark info` on a movie: its container, codec, size, pixel format,
// rate, frame count, colour tags and time code, one a line.
std::string DescribeMovie(const std::string& path, const MovieInfo& info);

} // namespace tempomark
