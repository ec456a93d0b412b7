/*
 * Gives random access to the frames of a movie through a decoder that runs forward. Open finds the
 * video stream, learns the rate, the first frame number and the count, and decodes one picture to
 * fix time zero. Read turns a frame number into an index from 0, and Picture finds it among the
 * pictures set aside, by decoding on, or by seeking. Plan names the frames that will be wanted, so
 * that pictures passed on the way to another are kept for them. One mutex guards the demuxer, the
 * decoder and both sets, while the conversion to RGB runs outside it.
 */
#include "app/MovieReader.h"

#include "app/MoviePicture.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/timecode.h>
}

#include <cstdio>

namespace tempomark {

namespace {

// Further ahead than this, a seek costs less than decoding the frames between.
constexpr long long kDecodeAhead = 48;

// FFmpeg's name functions return null for values they do not know, and a std::string must not be
// built from null.
const char* Named(const char* name) {
    return name != nullptr ? name : "unknown";
}

std::optional<PlateTimecode> TimecodeOf(const AVFormatContext& f, const AVStream& video,
                                        AVRational rate) {
    // The video stream's own tag wins, then the file's, then the first found on another stream,
    // such as a separate time code track.
    const AVDictionaryEntry* e = av_dict_get(video.metadata, "timecode", nullptr, 0);
    if (e == nullptr) {
        e = av_dict_get(f.metadata, "timecode", nullptr, 0);
    }
    for (unsigned i = 0; e == nullptr && i < f.nb_streams; ++i) {
        e = av_dict_get(f.streams[i]->metadata, "timecode", nullptr, 0);
    }
    AVTimecode tc;
    if (e == nullptr || av_timecode_init_from_string(&tc, rate, e->value, nullptr) < 0) {
        return std::nullopt;
    }
    // The start is a count of frames since 00:00:00:00, so "01:00:00:00" at 24 fps gives 86400.
    // Open makes that the number of the movie's first frame.
    return PlateTimecode{tc.start, int(tc.fps), (tc.flags & AV_TIMECODE_FLAG_DROPFRAME) != 0,
                         e->value};
}

InputPtr OpenInput(const std::string& path, std::string& error) {
    AVFormatContext* raw = nullptr;
    int ret = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (ret < 0) {
        error = AvError(ret);
        return nullptr;
    }
    // Owned from here on, so the return below closes the file. When avformat_open_input itself
    // fails, it has already freed the context.
    InputPtr input(raw);
    ret = avformat_find_stream_info(input.get(), nullptr);
    if (ret < 0) {
        error = "cannot find its streams: " + AvError(ret);
        return nullptr;
    }
    return input;
}

} // namespace

std::unique_ptr<MovieReader> MovieReader::Open(const std::string& path, int threads,
                                               std::string& error) {
    ConfigureMovieLibrary();
    auto r = std::unique_ptr<MovieReader>(new MovieReader());
    r->path = path;
    r->input = OpenInput(path, error);
    if (!r->input) {
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    r->streamIndex = av_find_best_stream(r->input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (r->streamIndex < 0 || codec == nullptr) {
        error = r->streamIndex == AVERROR_DECODER_NOT_FOUND ? "this FFmpeg has no decoder for its "
                                                              "video"
                                                            : "it has no video stream";
        return nullptr;
    }
    const AVStream& st = *r->input->streams[r->streamIndex];
    r->timeBase = st.time_base;
    r->decoder.reset(avcodec_alloc_context3(codec));
    r->packet.reset(av_packet_alloc());
    if (!r->decoder || !r->packet) {
        error = "out of memory for the decoder";
        return nullptr;
    }
    int ret = avcodec_parameters_to_context(r->decoder.get(), st.codecpar);
    if (ret < 0) {
        error = "cannot set up its decoder: " + AvError(ret);
        return nullptr;
    }
    // Has effect only when set before avcodec_open2, which starts the decoder's threads.
    r->decoder->thread_count = std::max(1, threads);
    ret = avcodec_open2(r->decoder.get(), codec, nullptr);
    if (ret < 0) {
        error = std::string("cannot open the ") + codec->name + " decoder: " + AvError(ret);
        return nullptr;
    }
    MovieInfo& info = r->info;
    info.rate = st.avg_frame_rate.num > 0 ? st.avg_frame_rate : st.r_frame_rate;
    if (info.rate.num <= 0 || info.rate.den <= 0) {
        error = "it gives no frame rate";
        return nullptr;
    }
    info.container = Named(r->input->iformat->long_name);
    info.codec = std::string(codec->name) + " (" + Named(codec->long_name) + ")";
    const auto format = AVPixelFormat(st.codecpar->format);
    info.pixelFormat = Named(av_get_pix_fmt_name(format));
    info.bits = ComponentBits(format);
    info.width = st.codecpar->width;
    info.height = st.codecpar->height;
    info.primaries = Named(av_color_primaries_name(st.codecpar->color_primaries));
    info.transfer = Named(av_color_transfer_name(st.codecpar->color_trc));
    info.matrix = Named(av_color_space_name(st.codecpar->color_space));
    info.range = Named(av_color_range_name(st.codecpar->color_range));
    info.timecode = TimecodeOf(*r->input, st, info.rate);
    info.firstFrame = info.timecode ? info.timecode->firstFrame : 0;
    info.frameCount = st.nb_frames;
    if (info.frameCount <= 0) {
        // The container does not say (Matroska): count the stream's packets, then start again.
        for (;;) {
            ret = av_read_frame(r->input.get(), r->packet.get());
            if (ret == AVERROR_EOF) {
                break;
            }
            if (ret < 0) {
                error = "cannot count its frames: " + AvError(ret);
                return nullptr;
            }
            info.frameCount += r->packet->stream_index == r->streamIndex ? 1 : 0;
            av_packet_unref(r->packet.get());
        }
        // Counting has read the file to its end, so it is opened afresh. This frees the context
        // that st refers into: use nothing of st after this line.
        r->input = OpenInput(path, error);
        if (!r->input) {
            return nullptr;
        }
    }
    // The first picture's time is frame 0's, whatever the container's start.
    AvFramePtr first;
    long long index = 0;
    // With no base yet, the index that Decode works out here means nothing; the picture is filed
    // as index 0 below and nextIndex is set to 1.
    r->basePts = 0;
    if (!r->Decode(first, index, error)) {
        error = error.empty() ? "it holds no picture" : error;
        return nullptr;
    }
    const int64_t ts =
        first->best_effort_timestamp != AV_NOPTS_VALUE ? first->best_effort_timestamp : first->pts;
    r->basePts = ts != AV_NOPTS_VALUE ? ts : 0;
    r->nextIndex = 1;
    r->kept.emplace(0, std::move(first));
    return r;
}

void MovieReader::Plan(const std::vector<int>& frames) {
    std::lock_guard lock(mutex);
    planned.clear();
    for (int f : frames) {
        planned.insert(f - info.firstFrame);
    }
    // Drops pictures the new plan does not want, the one Open decoded included when the first
    // frame is not in it.
    for (auto it = kept.begin(); it != kept.end();) {
        it = planned.count(it->first) != 0 ? std::next(it) : kept.erase(it);
    }
}

long long MovieReader::IndexOf(const AVFrame& picture) const {
    const int64_t ts = picture.best_effort_timestamp != AV_NOPTS_VALUE
                           ? picture.best_effort_timestamp
                           : picture.pts;
    if (ts == AV_NOPTS_VALUE) {
        return nextIndex; // an untimed picture follows the one before
    }
    // Time since the first picture, times the rate, rounded to the nearest frame. Containers with
    // coarse time bases need the rounding: at 24 fps in milliseconds, frame 2 is stamped 83, which
    // is 1.992 frames and would be cut to 1.
    return av_rescale_q_rnd(ts - basePts, timeBase, av_inv_q(info.rate),
                            AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// Takes the next picture out of the decoder, feeding it packets only when it asks for more. False
// with error still empty means the end of the movie, and both callers test for that, so error must
// come in empty.
bool MovieReader::Decode(AvFramePtr& picture, long long& index, std::string& error) {
    picture.reset(av_frame_alloc());
    if (!picture) {
        error = "out of memory for a picture";
        return false;
    }
    for (;;) {
        int ret = avcodec_receive_frame(decoder.get(), picture.get());
        if (ret == 0) {
            index = IndexOf(*picture);
            return true;
        }
        if (ret == AVERROR_EOF) {
            return false;
        }
        if (ret != AVERROR(EAGAIN)) {
            error = "cannot decode: " + AvError(ret);
            return false;
        }
        if (drained) {
            return false;
        }
        ret = av_read_frame(input.get(), packet.get());
        if (ret == AVERROR_EOF) {
            drained = true;
            // A null packet tells the decoder that no more input comes. The loop then goes on to
            // collect the pictures it still holds back.
            ret = avcodec_send_packet(decoder.get(), nullptr);
        } else if (ret < 0) {
            error = "cannot read: " + AvError(ret);
            return false;
        } else if (packet->stream_index != streamIndex) {
            av_packet_unref(packet.get());
            continue;
        } else {
            ret = avcodec_send_packet(decoder.get(), packet.get());
            // The decoder keeps its own reference to the data, so ours is dropped whether or not
            // the packet was taken.
            av_packet_unref(packet.get());
        }
        if (ret < 0 && ret != AVERROR(EAGAIN)) {
            error = "cannot decode: " + AvError(ret);
            return false;
        }
    }
}

bool MovieReader::Seek(long long index, std::string& error) {
    const int64_t ts = basePts + av_rescale_q(index, av_inv_q(info.rate), timeBase);
    const int ret = av_seek_frame(input.get(), streamIndex, ts, AVSEEK_FLAG_BACKWARD);
    if (ret < 0) {
        error = "cannot seek: " + AvError(ret);
        return false;
    }
    // Pictures and references from before the jump must not mix with what follows, and a decoder
    // that was drained takes packets again only after a flush. The position is unknown until the
    // next picture is decoded, hence -1.
    avcodec_flush_buffers(decoder.get());
    drained = false;
    nextIndex = -1;
    return true;
}

AvFramePtr MovieReader::Picture(long long index, std::string& error) {
    if (auto it = kept.find(index); it != kept.end()) {
        // Handed over, not copied: asking for the same index again means decoding it again.
        AvFramePtr p = std::move(it->second);
        kept.erase(it);
        return p;
    }
    bool restarted = false;
    // Seeks when the position is unknown, the frame lies behind, or it is too far ahead. With
    // nextIndex at 10, index 58 is reached by decoding and 59 by a seek.
    if (nextIndex < 0 || nextIndex > index || index - nextIndex > kDecodeAhead) {
        if (!Seek(index, error)) {
            return nullptr;
        }
    }
    for (;;) {
        AvFramePtr picture;
        long long at = 0;
        if (!Decode(picture, at, error)) {
            if (error.empty()) {
                error = "the movie ends before frame " + std::to_string(index + info.firstFrame);
            }
            return nullptr;
        }
        nextIndex = at + 1;
        if (at == index) {
            return picture;
        }
        // Pictures come out in display order, so the wanted one cannot follow. The restarted flag
        // allows one new try from the start, which keeps a gap in the movie from looping forever.
        if (at > index) {
            // A seek that landed past the frame: decode from the start once.
            if (restarted || !Seek(0, error)) {
                error = error.empty() ? "frame " + std::to_string(index + info.firstFrame) +
                                            " is missing from the movie"
                                      : error;
                return nullptr;
            }
            restarted = true;
            continue;
        }
        // Workers may ask out of order: with 5, 6 and 7 planned and 7 asked for first, 5 and 6 are
        // kept here and later served without seeking back. Pictures outside the plan are freed,
        // which bounds the memory held.
        if (planned.count(at) != 0) {
            kept[at] = std::move(picture);
        }
    }
}

bool MovieReader::Read(int frame, Frame& out, std::string& error) {
    const long long index = frame - info.firstFrame;
    if (index < 0 || index >= info.frameCount) {
        error = "cannot read frame " + std::to_string(frame) + " of \"" + path +
                "\": the movie holds frames " + std::to_string(info.firstFrame) + "-" +
                std::to_string(info.firstFrame + info.frameCount - 1);
        return false;
    }
    AvFramePtr picture;
    {
        // The lock covers decoding only. The picture then belongs to this call alone, so several
        // threads can convert theirs at once.
        std::lock_guard lock(mutex);
        picture = Picture(index, error);
        // Taken off the plan even after a failure, so that a later pass over this index does not
        // keep a picture for it.
        planned.erase(index);
    }
    if (!picture || !FromVideoPicture(*picture, out, error)) {
        error = "cannot read frame " + std::to_string(frame) + " of \"" + path + "\": " + error;
        return false;
    }
    return true;
}

bool MovieReader::Shape(int, FrameShape& shape, std::string&) {
    shape.width = info.width;
    shape.height = info.height;
    // Follows the same more-than-8-bits test as FromVideoPicture, so that the shape promised
    // matches the frames Read delivers.
    shape.type = info.bits > 8 ? PixelType::UInt16 : PixelType::UInt8;
    shape.channels = 3;
    return true;
}

std::vector<int> MovieReader::FramesHeld() {
    std::vector<int> frames;
    for (long long i = 0; i < info.frameCount; ++i) {
        frames.push_back(int(info.firstFrame + i));
    }
    return frames;
}

bool MovieReader::Rate(int& num, int& den) const {
    num = info.rate.num;
    den = info.rate.den;
    return true;
}

std::string DescribeMovie(const std::string& path, const MovieInfo& info) {
    char rate[64];
    // Six significant digits with the exact fraction beside them: 24000/1001 prints as 23.976 fps
    // (24000/1001).
    std::snprintf(rate, sizeof rate, "%.6g fps (%d/%d)", av_q2d(info.rate), info.rate.num,
                  info.rate.den);
    std::string text;
    text += "File:         " + path + "\n";
    text += "Container:    " + info.container + "\n";
    text += "Codec:        " + info.codec + "\n";
    text +=
        "Size:         " + std::to_string(info.width) + "x" + std::to_string(info.height) + "\n";
    text += "Pixel format: " + info.pixelFormat + " (" + std::to_string(info.bits) + " bits)\n";
    text += "Rate:         " + std::string(rate) + "\n";
    text += "Frames:       " + std::to_string(info.frameCount) + " (" +
            std::to_string(info.firstFrame) + "-" +
            std::to_string(info.firstFrame + info.frameCount - 1) + ")\n";
    text += "Time code:    " +
            (info.timecode ? info.timecode->text + " at " + std::to_string(info.timecode->rate) +
                                 " fps" + (info.timecode->dropFrame ? ", drop frame" : "")
                           : std::string("none")) +
            "\n";
    text += "Colour:       primaries " + info.primaries + ", transfer " + info.transfer +
            ", matrix " + info.matrix + ", range " + info.range + "\n";
    return text;
}

} // namespace tempomark
