// What a movie holds, read with FFmpeg's libraries directly, apart from the
// program's own reader: streams, tags, time code track and decoded pictures.
#pragma once

#include "app/FfmpegOwners.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

// Filled by Probe(). The time code is kept twice because a movie can carry it as a tag on the
// video stream and in a track of its own.
struct MovieProbe {
    std::string codec, pixelFormat, primaries, transfer, matrix, range;
    int width = 0, height = 0;
    AVRational rate{0, 1};
    int frames = 0;             // pictures decoded
    std::string streamTimecode; // the video stream's "timecode" tag
    std::string tmcdTimecode;   // a tmcd track's, for QuickTime and MP4
    std::vector<tempomark::AvFramePtr> pictures;
};

// A missing tag gives an empty string, so a test comparing with a time code fails plainly instead
// of reading a null pointer.
inline std::string Tag(AVDictionary* d, const char* key) {
    const AVDictionaryEntry* e = av_dict_get(d, key, nullptr, 0);
    return e != nullptr ? e->value : "";
}

// Reads the stream's description first, then decodes the whole movie into pictures. Problems are
// recorded as test failures; when there is nothing to decode, the fields keep their defaults.
inline MovieProbe Probe(const std::string& path) {
    using namespace tempomark;
    MovieProbe p;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        ADD_FAILURE() << "cannot open " << path;
        return p;
    }
    // Ownership passes to in only after a successful open, as avformat_open_input frees the
    // context itself when it fails.
    InputPtr in(raw);
    EXPECT_GE(avformat_find_stream_info(in.get(), nullptr), 0);
    const AVCodec* codec = nullptr;
    const int video = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (video < 0) {
        ADD_FAILURE() << path << " has no video";
        return p;
    }
    const AVStream* st = in->streams[video];
    const AVCodecParameters* par = st->codecpar;
    p.codec = codec->name;
    p.pixelFormat = av_get_pix_fmt_name(AVPixelFormat(par->format));
    p.primaries = av_color_primaries_name(par->color_primaries);
    p.transfer = av_color_transfer_name(par->color_trc);
    p.matrix = av_color_space_name(par->color_space);
    p.range = av_color_range_name(par->color_range);
    p.width = par->width;
    p.height = par->height;
    p.rate = st->avg_frame_rate;
    p.streamTimecode = Tag(st->metadata, "timecode");
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        if (in->streams[i]->codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd')) {
            p.tmcdTimecode = Tag(in->streams[i]->metadata, "timecode");
        }
    }
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(dec.get(), par);
    EXPECT_GE(avcodec_open2(dec.get(), codec, nullptr), 0);
    PacketPtr packet(av_packet_alloc());
    // One packet may yield no picture or several, so pictures are taken until the decoder has no
    // more to give. Each gets a fresh AVFrame because the filled one moves into the list.
    const auto drain = [&] {
        for (;;) {
            AvFramePtr f(av_frame_alloc());
            if (avcodec_receive_frame(dec.get(), f.get()) < 0) {
                return;
            }
            p.pictures.push_back(std::move(f));
        }
    };
    while (av_read_frame(in.get(), packet.get()) >= 0) {
        if (packet->stream_index == video) {
            EXPECT_GE(avcodec_send_packet(dec.get(), packet.get()), 0);
            drain();
        }
        // The packet is reused for the next read, so its data is released here, for packets of
        // other streams as well.
        av_packet_unref(packet.get());
    }
    // A null packet marks the end of input and makes the decoder hand over the pictures it still
    // holds back for reordering. Without it the frame count could fall short.
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    p.frames = int(p.pictures.size());
    return p;
}

} // namespace e2e
