// A movie as a render job's output: stamped frames encoded in frame order,
// written under a temporary name and renamed into place when complete.
#pragma once

#include "app/DisplayTransform.h"
#include "app/FfmpegOwners.h"
#include "app/FrameIO.h"
#include "app/MovieCodec.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tempomark {

struct MovieOutput {
    std::string path;
    MovieSettings settings;
    DisplayChoice display;
    FrameShape shape;        // of the first frame; every frame must have its size
    AVRational rate{24, 1};  // frames a second, exactly
    std::string timecode;    // of the first frame, "HH:MM:SS:FF"; empty: none
    std::vector<int> frames; // the job's frames, in the movie's order
    int threads = 0;         // the encoder's own; 0: its own choice for this machine
    bool overwrite = false;
};

class MovieWriter : public FrameSink {
public:
    // Opens the encoder and the temporary file. On failure returns nothing;
    // badSetting says whether the settings were at fault (the codec, its
    // options, the frame size) rather than the file.
    static std::unique_ptr<MovieWriter> Open(const MovieOutput& output, std::string& error,
                                             bool& badSetting);
    ~MovieWriter() override;

    bool Prepare(Frame& frame, std::string& error) override;
    bool Write(int frame, const Frame& f, std::string& error) override;
    bool Finish(std::string& error) override;
    void Abandon() override;
    std::string Name(int) const override { return out.path; }
    size_t PictureBytes() const override;

    // What the movie will be, in one line: codec, format, size, rate, time code, colour.
    const std::string& Description() const { return description; }

    // Converted pictures wait for the encoder at most this many places beyond
    // the one it needs, so the workers go on reading meanwhile.
    static constexpr size_t kPicturesAhead = 4;

private:
    MovieWriter() = default;
    // The encoder's thread: pictures in the movie's order, then the flush.
    void EncodeInOrder();
    bool Encode(AVFrame* picture, std::string& error); // null flushes
    void Stop();

    MovieOutput out;
    const MovieCodec* codec = nullptr;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int encodedWidth = 0, encodedHeight = 0;
    std::unique_ptr<DisplayTransform> transform;
    std::string temp, description;
    OutputPtr muxer;
    CodecContextPtr encoder;
    PacketPtr packet;
    AVStream* stream = nullptr;
    std::unordered_map<int, size_t> position; // frame number to its place in the movie

    std::mutex mutex;
    std::condition_variable changed;
    std::map<size_t, AvFramePtr> waiting;
    size_t next = 0;       // the place of the next picture to encode
    size_t received = 0;   // pictures handed over by Write
    bool closing = false;  // no more pictures: flush
    bool flushed = false;  // the encoder has written everything
    bool failed = false;   // encoding failed or was stopped: later frames give up
    std::string failure;   // why
    bool finished = false; // published or abandoned
    std::thread encoderThread;
};

} // namespace tempomark
