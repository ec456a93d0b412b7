// Owners for FFmpeg's objects, so that every path out of the movie code frees
// what it made, and FFmpeg's error codes in words.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace tempomark {

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
// A demuxer's context: opened with avformat_open_input, closed with its pair.
struct InputClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
// A muxer's context. Its file is closed by the writer before publishing;
// here it is only closed when still open, on a failed or abandoned write.
struct OutputFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb != nullptr && !(f->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&f->pb);
        }
        avformat_free_context(f);
    }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using AvFramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using InputPtr = std::unique_ptr<AVFormatContext, InputClose>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;

// An option dictionary, freed with its owner.
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    ~Dictionary() { av_dict_free(&d); }
    void Set(const char* key, const std::string& value) { av_dict_set(&d, key, value.c_str(), 0); }
    AVDictionary** Address() { return &d; }
    AVDictionary* Get() const { return d; }

private:
    AVDictionary* d = nullptr;
};

// Keeps FFmpeg's own log off the terminal: the last error it logs on a thread
// is kept and becomes part of the next failure reported there. The movie
// reader and writer call it; calling it again does nothing.
void ConfigureMovieLibrary();

// FFmpeg's reason for an error code, in words ("Invalid argument"), with what
// FFmpeg logged about it ("Input dimensions too small, ...") when it did.
std::string AvError(int code);

// "cannot STEP FILE: REASON", the form every movie failure takes.
std::string AvFailure(const std::string& step, const std::string& file, int code);

} // namespace tempomark
