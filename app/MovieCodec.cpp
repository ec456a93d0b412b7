/*
 * Decides whether a movie can be written as asked, from two fixed tables of codecs and containers.
 * PlanMovie takes the path's extension to a container row, then that row's default or the user's
 * choice to a codec row, and last asks the linked FFmpeg whether it has the encoder and the muxer
 * and whether the two go together. The first check that fails ends the planning with its message.
 * EncodedSize goes by the codec row's pixel format to settle the size of the pictures.
 */
#include "app/MovieCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tempomark {

namespace {

// ProRes and DNxHR keep 10 or 8 bits whatever comes in; FFV1 keeps 16 bits of
// deep frames and gives 8-bit ones 10, so the limited range loses no level.
const MovieCodec kCodecs[] = {
    {"prores", "prores_ks", "ProRes 422 HQ", AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV422P10LE, false,
     1, 1},
    {"h264", "libx264", "H.264", AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P, true, 2, 2},
    {"dnxhr", "dnxhd", "DNxHR HQ", AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV422P, false, 256, 120},
    {"ffv1", "ffv1", "FFV1", AV_PIX_FMT_YUV444P10LE, AV_PIX_FMT_YUV444P16LE, false, 1, 1},
};

struct Container {
    const char* extension;
    const char* muxer;
    const char* defaultCodec;
};

// A defaultCodec must be a name in kCodecs, since PlanMovie looks it up there like a name the user
// gave. Extensions stand in lower case without the dot, as Extension returns them.
const Container kContainers[] = {
    {"mov", "mov", "prores"},
    {"mp4", "mp4", "h264"},
    {"mkv", "matroska", "ffv1"},
};

std::string Extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) {
        ext.erase(0, 1);
    }
    // tolower is undefined for negative values, so each byte passes through unsigned char first.
    // "Shot.MOV" gives "mov".
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::string CodecNames() {
    std::string names;
    for (const MovieCodec& c : kCodecs) {
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    }
    return names;
}

} // namespace

const MovieCodec* FindMovieCodec(const std::string& name) {
    for (const MovieCodec& c : kCodecs) {
        if (name == c.name) {
            // The pointer leads into the static table, so it stays valid and the caller must not
            // free it.
            return &c;
        }
    }
    return nullptr;
}

bool IsMovieFile(const std::string& path) {
    const std::string ext = Extension(path);
    for (const char* e : {"mov", "mp4", "mkv", "m4v", "avi", "webm", "mxf"}) {
        if (ext == e) {
            return true;
        }
    }
    return false;
}

std::optional<MoviePlan> PlanMovie(const std::string& path, const MovieSettings& settings,
                                   std::string& error) {
    const std::string ext = Extension(path);
    const Container* container = nullptr;
    for (const Container& c : kContainers) {
        if (ext == c.extension) {
            container = &c;
        }
    }
    if (container == nullptr) {
        error = "cannot write the movie \"" + path + "\": movies are written as .mov, .mp4 or .mkv";
        return std::nullopt;
    }
    const std::string name = settings.codec.empty() ? container->defaultCodec : settings.codec;
    const MovieCodec* codec = FindMovieCodec(name);
    if (codec == nullptr) {
        error = "--codec " + name + ": no such codec; choose " + CodecNames();
        return std::nullopt;
    }
    const AVCodec* encoder = avcodec_find_encoder_by_name(codec->encoder);
    if (encoder == nullptr) {
        error = "--codec " + name + ": this FFmpeg has no " + codec->encoder + " encoder";
        return std::nullopt;
    }
    const AVOutputFormat* muxer = av_guess_format(container->muxer, nullptr, nullptr);
    if (muxer == nullptr) {
        error = "cannot write \"" + path + "\": this FFmpeg has no " + container->muxer + " muxer";
        return std::nullopt;
    }
    // FFmpeg answers 1 for yes, 0 for no and a negative code when it cannot tell; the last is
    // refused too.
    if (avformat_query_codec(muxer, encoder->id, FF_COMPLIANCE_NORMAL) != 1) {
        error = "--codec " + name + ": a ." + ext + " movie cannot hold " + codec->label +
                "; choose another codec or container";
        return std::nullopt;
    }
    if (!codec->takesQuality && (settings.crf || !settings.preset.empty())) {
        error = std::string(settings.crf ? "--crf" : "--preset") + " applies to H.264, not to " +
                codec->label;
        return std::nullopt;
    }
    // The optional tells a missing value from 0, so --crf 0 counts as given and passes.
    if (settings.crf && (*settings.crf < 0 || *settings.crf > 51)) {
        error = "--crf takes 0 (lossless) to 51, not " + std::to_string(*settings.crf);
        return std::nullopt;
    }
    return MoviePlan{codec, container->muxer};
}

void EncodedSize(const MovieCodec& codec, int width, int height, int& outWidth, int& outHeight) {
    outWidth = width;
    outHeight = height;
    // Chroma at half size both ways needs even sides: 1919x1079 becomes 1920x1080, while an even
    // side adds 0. The other formats in kCodecs keep the frame's size.
    if (codec.shallowFormat == AV_PIX_FMT_YUV420P) {
        outWidth += width % 2;
        outHeight += height % 2;
    }
}

} // namespace tempomark
