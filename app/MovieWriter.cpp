/*
 * Encodes a job's frames into one movie, in order, while they may arrive out of order. Open checks
 * the settings, sets up encoder and muxer on a temporary file and starts the encoder's thread.
 * Write converts a frame on its caller's thread and queues it by its place in the movie;
 * EncodeInOrder takes the places one after another. One mutex and one condition variable guard
 * that queue and the flags that end it. Finish drains the encoder and publishes the file, whereas
 * Abandon stops the thread and removes it.
 */
#include "app/MovieWriter.h"

#include "app/AtomicFile.h"
#include "app/MoviePicture.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/timecode.h>
}

#include <cstdio>

namespace tempomark {

namespace {

std::string Size(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// A whole rate prints bare, as 24; others stay exact fractions, as 24000/1001.
std::string RateText(AVRational r) {
    return r.den == 1 ? std::to_string(r.num) : std::to_string(r.num) + "/" + std::to_string(r.den);
}

// Must run before avcodec_open2, which takes both the context's fields and the options.
void SetCodecOptions(const MovieCodec& codec, const MovieSettings& s, AVCodecContext& enc,
                     Dictionary& options) {
    const std::string encoder = codec.encoder;
    if (encoder == "prores_ks") {
        options.Set("profile", "hq");
    } else if (encoder == "libx264") {
        options.Set("crf", std::to_string(s.crf.value_or(18)));
        options.Set("preset", s.preset.empty() ? "medium" : s.preset);
    } else if (encoder == "dnxhd") {
        options.Set("profile", "dnxhr_hq");
    } else if (encoder == "ffv1") {
        // Every frame a key frame, in slices the encoder's threads share, each with a checksum.
        enc.gop_size = 1;
        options.Set("level", "3");
        options.Set("slicecrc", "1");
    }
}

} // namespace

std::unique_ptr<MovieWriter> MovieWriter::Open(const MovieOutput& output, std::string& error,
                                               bool& badSetting) {
    ConfigureMovieLibrary();
    // Stays true through the checks and the encoder's setup, so a failure there is reported as the
    // settings'; it is cleared just before the file is created.
    badSetting = true;
    const auto plan = PlanMovie(output.path, output.settings, error);
    if (!plan) {
        return nullptr;
    }
    // From here on an early return destroys w, and its destructor runs Abandon, which releases the
    // muxer and removes the temporary file.
    auto w = std::unique_ptr<MovieWriter>(new MovieWriter());
    w->out = output;
    w->codec = plan->codec;
    const MovieCodec& codec = *plan->codec;
    const FrameShape& shape = output.shape;
    if (shape.width < codec.minWidth || shape.height < codec.minHeight) {
        error = std::string(codec.label) + " needs frames of at least " +
                Size(codec.minWidth, codec.minHeight) + "; these are " +
                Size(shape.width, shape.height);
        return nullptr;
    }
    const bool sceneLinear = shape.type == PixelType::Half || shape.type == PixelType::Float;
    const DisplayChoice& d = output.display;
    // Half and float pixels need a display transform before they can be encoded. Integer frames
    // get none, so display options given with them are refused rather than ignored.
    if (sceneLinear) {
        w->transform = DisplayTransform::Make(d, error);
        if (!w->transform) {
            return nullptr;
        }
    } else if (!d.colorspace.empty() || !d.display.empty() || !d.view.empty()) {
        error = "--colorspace, --display and --view apply to half and float frames; these frames "
                "are integers, taken as display-referred";
        return nullptr;
    }
    w->format = shape.type == PixelType::UInt8 ? codec.shallowFormat : codec.deepFormat;
    EncodedSize(codec, shape.width, shape.height, w->encodedWidth, w->encodedHeight);

    w->temp = TempPathFor(output.path);
    AVFormatContext* ctx = nullptr;
    int ret = avformat_alloc_output_context2(&ctx, nullptr, plan->muxer.c_str(), w->temp.c_str());
    if (ret < 0 || ctx == nullptr) {
        error = AvFailure("cannot set up the movie", output.path, ret);
        return nullptr;
    }
    w->muxer.reset(ctx);
    const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
    w->encoder.reset(avcodec_alloc_context3(encoder));
    w->packet.reset(av_packet_alloc());
    if (!w->encoder || !w->packet) {
        error = "out of memory for the " + std::string(codec.encoder) + " encoder";
        return nullptr;
    }
    AVCodecContext& enc = *w->encoder;
    enc.width = w->encodedWidth;
    enc.height = w->encodedHeight;
    enc.pix_fmt = w->format;
    // One tick is one frame, so a picture's pts is simply its place. At 24000/1001 a tick lasts
    // 1001/24000 s, and place 24 starts at 1.001 s.
    enc.time_base = av_inv_q(output.rate);
    enc.framerate = output.rate;
    enc.sample_aspect_ratio = AVRational{1, 1};
    enc.color_primaries = AVCOL_PRI_BT709;
    // Write hands this same transfer to ToVideoPicture, so the conversion and the movie's tag draw
    // on one value.
    enc.color_trc = w->transform ? w->transform->Transfer() : AVCOL_TRC_BT709;
    enc.colorspace = AVCOL_SPC_BT709;
    enc.color_range = AVCOL_RANGE_MPEG;
    enc.thread_count = std::max(0, output.threads);
    // Such containers keep the codec's parameters in their own header instead of in the packets.
    // The encoder has to know before it is opened.
    if (w->muxer->oformat->flags & AVFMT_GLOBALHEADER) {
        enc.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    Dictionary options;
    SetCodecOptions(codec, output.settings, enc, options);
    ret = avcodec_open2(&enc, encoder, options.Address());
    if (ret < 0) {
        error = AvFailure(std::string("cannot open the ") + codec.encoder + " encoder for",
                          output.path, ret);
        return nullptr;
    }
    w->stream = avformat_new_stream(w->muxer.get(), nullptr);
    if (w->stream == nullptr) {
        error = "out of memory for the movie's stream";
        return nullptr;
    }
    // Copied after avcodec_open2, because opening the encoder fills in what the container must
    // store, such as its extradata.
    ret = avcodec_parameters_from_context(w->stream->codecpar, &enc);
    if (ret < 0) {
        error = AvFailure("cannot describe the stream of", output.path, ret);
        return nullptr;
    }
    // Only a request: avformat_write_header may pick another time base, which is why Encode
    // rescales each packet.
    w->stream->time_base = enc.time_base;
    w->stream->avg_frame_rate = output.rate;
    w->stream->r_frame_rate = output.rate;

    std::string timecodeNote;
    if (!output.timecode.empty()) {
        // tc serves only to test the text against the rate. A time code that does not fit is no
        // error: the movie is made without one, and the description says so.
        AVTimecode tc;
        if (av_timecode_init_from_string(&tc, output.rate, output.timecode.c_str(), nullptr) < 0) {
            timecodeNote = ", no time code track (" + output.timecode + " does not count at " +
                           RateText(output.rate) + " frames a second)";
        } else {
            // The stream's tag becomes QuickTime's and MP4's tmcd track; the container's is read
            // by tools that look only there.
            av_dict_set(&w->stream->metadata, "timecode", output.timecode.c_str(), 0);
            av_dict_set(&w->muxer->metadata, "timecode", output.timecode.c_str(), 0);
            timecodeNote = ", time code " + output.timecode;
        }
    }

    badSetting = false;
    if (!(w->muxer->oformat->flags & AVFMT_NOFILE)) {
        ret = avio_open(&w->muxer->pb, w->temp.c_str(), AVIO_FLAG_WRITE);
        if (ret < 0) {
            error = AvFailure("cannot create", w->temp, ret);
            return nullptr;
        }
    }
    ret = avformat_write_header(w->muxer.get(), nullptr);
    if (ret < 0) {
        error = AvFailure("cannot write the header of", output.path, ret);
        w->Abandon();
        return nullptr;
    }
    // Places follow the order of the list, not the frame numbers: for frames 10, 12, 14, frame 12
    // has place 1.
    for (size_t i = 0; i < output.frames.size(); ++i) {
        w->position.emplace(output.frames[i], i);
    }
    // Started after the header is written, since the thread sends packets to the muxer. It holds a
    // bare pointer to the writer, so the thread must be joined before the writer goes; the
    // destructor does that through Abandon.
    w->encoderThread = std::thread([writer = w.get()] { writer->EncodeInOrder(); });
    w->description = output.path + ": " + codec.label + " (" + codec.encoder + "), " +
                     av_get_pix_fmt_name(w->format) + ", " +
                     Size(w->encodedWidth, w->encodedHeight) + ", " + RateText(output.rate) +
                     " fps" + timecodeNote + ", BT.709 limited range";
    if (w->encodedWidth != shape.width || w->encodedHeight != shape.height) {
        w->description += "; frames of " + Size(shape.width, shape.height) + " padded to " +
                          Size(w->encodedWidth, w->encodedHeight) + " (" + codec.label +
                          " 4:2:0 needs even sizes) by repeating the last column and row";
    }
    if (shape.channels == 2 || shape.channels > 3) {
        w->description += "; the frames' alpha and extra channels are left out";
    }
    if (w->transform) {
        w->description += "; colour: " + w->transform->Description();
    }
    return w;
}

// The bytes of one converted picture with rows packed without padding; 0 when FFmpeg cannot work
// out a size.
size_t MovieWriter::PictureBytes() const {
    const int bytes = av_image_get_buffer_size(format, encodedWidth, encodedHeight, 1);
    return bytes > 0 ? size_t(bytes) : 0;
}

// After a successful Finish this removes nothing, because finished is already set.
MovieWriter::~MovieWriter() {
    Abandon();
}

// Brings half and float frames to display values in place. Frames of other types, or without
// storage, pass unchanged.
bool MovieWriter::Prepare(Frame& frame, std::string& error) {
    const BitmapStorage* s = frame.bitmap ? frame.bitmap->Storage() : nullptr;
    if (s == nullptr || (s->Type() != PixelType::Half && s->Type() != PixelType::Float)) {
        return true;
    }
    if (!transform) {
        error = "a half or float frame in a movie of integer frames";
        return false;
    }
    Frame display;
    if (!transform->Apply(frame, display, error)) {
        return false;
    }
    frame = std::move(display);
    return true;
}

bool MovieWriter::Write(int frame, const Frame& f, std::string& error) {
    const BitmapStorage* s = f.bitmap ? f.bitmap->Storage() : nullptr;
    const auto at = position.find(frame);
    AvFramePtr picture;
    if (at == position.end()) {
        error = "frame " + std::to_string(frame) + " is not one of the movie's";
    } else if (s != nullptr && (s->Width() != out.shape.width || s->Height() != out.shape.height)) {
        error = "the frame is " + Size(s->Width(), s->Height()) + " but the movie is " +
                Size(out.shape.width, out.shape.height);
    } else {
        // Done before the lock is taken, so several workers can convert at the same time.
        picture = ToVideoPicture(f, format, encodedWidth, encodedHeight, encoder->color_trc, error);
    }
    std::unique_lock lock(mutex);
    // One bad frame fails the whole movie. The encoder would otherwise wait for a place that never
    // gets filled, and the workers queued behind it would wait too.
    if (!picture) {
        failed = true;
        failure = error;
        changed.notify_all();
        return false;
    }
    // Bounds the pictures held in the queue. With next at 10, places 10 to 13 go in and 14 waits.
    // The place the encoder needs is always let through, so a full queue cannot block it.
    changed.wait(lock, [&] { return failed || at->second < next + kPicturesAhead; });
    if (failed) {
        error = failure;
        return false;
    }
    picture->pts = int64_t(at->second);
    waiting.emplace(at->second, std::move(picture));
    ++received;
    changed.notify_all();
    return true;
}

void MovieWriter::EncodeInOrder() {
    std::unique_lock lock(mutex);
    for (;;) {
        // Closing wakes the thread even when no picture waits at next; that is its signal to
        // flush.
        changed.wait(lock, [&] { return failed || closing || waiting.count(next) != 0; });
        if (failed) {
            return;
        }
        // Stays null when closing finds nothing at next, and Encode takes null as the flush.
        // Pictures still queued in sequence are encoded first.
        AvFramePtr picture;
        if (const auto it = waiting.find(next); it != waiting.end()) {
            picture = std::move(it->second);
            waiting.erase(it);
        } else if (!closing) {
            continue;
        }
        // Encoding runs unlocked so that Write can go on queueing. The picture has left the map
        // and belongs to this thread alone.
        lock.unlock();
        std::string error;
        const bool ok = Encode(picture.get(), error);
        lock.lock();
        if (!ok) {
            failed = true;
            failure = error;
            changed.notify_all();
            return;
        }
        if (!picture) {
            flushed = true;
            changed.notify_all();
            return;
        }
        // Moves the window on by one place, so a Write waiting for room has to be woken.
        ++next;
        changed.notify_all();
    }
}

// Sends one picture, then takes out every packet that is ready. One picture may yield none or
// several, as encoders can hold pictures back.
bool MovieWriter::Encode(AVFrame* picture, std::string& error) {
    int ret = avcodec_send_frame(encoder.get(), picture);
    if (ret < 0) {
        error =
            AvFailure(picture != nullptr ? "cannot encode a frame of" : "cannot finish encoding",
                      out.path, ret);
        return false;
    }
    for (;;) {
        ret = avcodec_receive_packet(encoder.get(), packet.get());
        // EAGAIN means the encoder wants another picture, EOF that the flush is complete; both end
        // this call well. Emptying the encoder each time also leaves it ready for the next send.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
            return true;
        }
        if (ret < 0) {
            error = AvFailure("cannot encode a frame of", out.path, ret);
            return false;
        }
        // Were the stream's time base 1/12288, tick 3 of 1/24 would become 1536.
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, so the same one serves the
        // next round.
        ret = av_interleaved_write_frame(muxer.get(), packet.get());
        if (ret < 0) {
            error = AvFailure("cannot write", out.path, ret);
            return false;
        }
    }
}

bool MovieWriter::Finish(std::string& error) {
    {
        std::unique_lock lock(mutex);
        if (finished) {
            error = "the movie was already finished";
            return false;
        }
        // Without this check a gap would end the movie early: with places 0, 1 and 3 queued,
        // closing would flush after 1.
        if (received != position.size() && !failed) {
            failed = true;
            failure = "the movie misses frames";
        }
        closing = true;
        changed.notify_all();
        // The flush runs on the encoder's thread, so this waits until it has written the last
        // packet or failed.
        changed.wait(lock, [&] { return failed || flushed; });
        if (failed) {
            error = failure;
        }
    }
    // Joined outside the lock, which the thread needs in order to return. After this nothing else
    // uses the muxer, and the trailer can be written.
    if (encoderThread.joinable()) {
        encoderThread.join();
    }
    if (!error.empty()) {
        Abandon();
        return false;
    }
    // The order matters: the trailer completes the file, closing it writes out what is still
    // buffered and can itself fail, and only then is the file given its final name. A failure at
    // any step falls through to Abandon.
    if (const int ret = av_write_trailer(muxer.get()); ret < 0) {
        error = AvFailure("cannot finish", out.path, ret);
    } else if (const int closed = avio_closep(&muxer->pb); closed < 0) {
        error = AvFailure("cannot write", out.path, closed);
    } else if (!Publish(temp, out.path, out.overwrite, error)) {
        error = "cannot write \"" + out.path + "\": " + error;
    } else {
        finished = true;
        return true;
    }
    Abandon();
    return false;
}

void MovieWriter::Stop() {
    {
        std::lock_guard lock(mutex);
        // Keeps the first reason, so a Write that gives up reports the real failure and not the
        // stop that followed.
        if (!failed) {
            failed = true;
            failure = "the movie was abandoned";
        }
        // Wakes both the encoder's thread and any Write waiting for room; each sees failed and
        // returns.
        changed.notify_all();
    }
    if (encoderThread.joinable()) {
        encoderThread.join();
    }
}

void MovieWriter::Abandon() {
    // The thread must have ended before the muxer it writes to is released.
    Stop();
    if (finished) {
        return;
    }
    // Makes a second call, such as the destructor's, leave the files alone, and makes a later
    // Finish refuse.
    finished = true;
    muxer.reset();
    if (!temp.empty()) {
        std::remove(temp.c_str());
    }
}

} // namespace tempomark
