/*
 * Converts between packed RGB frames and FFmpeg pictures with swscale, at equal size on both
 * sides, so that only the colour model, the range, the depth and the chroma sampling change. Going
 * out, a frame that swscale cannot read in place is first repacked and padded, then converted to
 * limited-range BT.709. Coming in, the picture's own matrix and range choose the conversion to
 * full-range RGB. Both directions keep their swscale context in thread-local storage between
 * calls, so threads share no state here.
 */
#include "app/MoviePicture.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <vector>

namespace tempomark {

namespace {

// Each thread keeps its own scaler: swscale contexts are not shared.
struct Scalers {
    SwsContext* toVideo = nullptr;
    SwsContext* fromVideo = nullptr;
    // Runs as its thread ends. sws_freeContext accepts null, so a thread that converted one way
    // only needs no check.
    ~Scalers() {
        sws_freeContext(toVideo);
        sws_freeContext(fromVideo);
    }
};
thread_local Scalers scalers;

constexpr int kFlags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP | SWS_FULL_CHR_H_INT;

int SwsMatrix(AVColorSpace space) {
    switch (space) {
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    // Untagged pictures land here, as does a colour space without a case above.
    default:
        return SWS_CS_ITU709;
    }
}

// Packed RGB (or RGBA) rows of w x h pixels from a frame, padded to pw x ph by
// repeating the last column and row; grey becomes RGB, extra channels go.
std::vector<unsigned char> PackedCopy(const BitmapStorage& s, int keep, int pw, int ph) {
    const size_t bpc = s.BytesPerChannel();
    const int n = s.Channels();
    const size_t outPixel = bpc * size_t(keep);
    std::vector<unsigned char> out(outPixel * size_t(pw) * size_t(ph));
    for (int y = 0; y < ph; ++y) {
        // Clamping the index makes the padding: with 1079 rows padded to 1080, y = 1079 reads row
        // 1078 again. The columns below work the same way, so the frame needs at least one pixel.
        const unsigned char* row = s.Data() + size_t(std::min(y, s.Height() - 1)) * s.BytesPerRow();
        unsigned char* dst = out.data() + size_t(y) * size_t(pw) * outPixel;
        for (int x = 0; x < pw; ++x) {
            const unsigned char* p = row + size_t(std::min(x, s.Width() - 1)) * bpc * size_t(n);
            // With one or two channels, channel 0 fills each output channel, which turns grey into
            // RGB and drops a second channel. With three or more, the first keep channels are
            // copied in order.
            for (int c = 0; c < keep; ++c) {
                std::memcpy(dst + (size_t(x) * size_t(keep) + size_t(c)) * bpc,
                            p + size_t(n >= 3 ? c : 0) * bpc, bpc);
            }
        }
    }
    return out;
}

} // namespace

int ComponentBits(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    return d != nullptr ? d->comp[0].depth : 0;
}

AvFramePtr ToVideoPicture(const Frame& frame, AVPixelFormat format, int width, int height,
                          AVColorTransferCharacteristic transfer, std::string& error) {
    const BitmapStorage* s = frame.bitmap ? frame.bitmap->Storage() : nullptr;
    if (s == nullptr) {
        error = "the frame has no pixels";
        return nullptr;
    }
    const bool deep = s->Type() == PixelType::UInt16;
    // Half and float pixels are refused because the conversion below expects display-coded
    // integers; the display transform has to come earlier.
    if (!deep && s->Type() != PixelType::UInt8) {
        error = "a scene-linear frame reached the encoder without its display transform";
        return nullptr;
    }
    // Padding can only add pixels, and nothing here crops or scales.
    if (s->Width() > width || s->Height() > height) {
        error = "the frame is " + std::to_string(s->Width()) + "x" + std::to_string(s->Height()) +
                " but the movie is " + std::to_string(width) + "x" + std::to_string(height);
        return nullptr;
    }
    const int n = s->Channels();
    const bool direct = (n == 3 || n == 4) && s->Width() == width && s->Height() == height;
    // RGBA is passed on whole only when read in place, which saves a copy; a repacked frame is cut
    // to RGB. For 16-bit RGB the packed stride is 6 bytes a pixel, 11520 for a width of 1920.
    const int keep = n == 4 && direct ? 4 : 3;
    const AVPixelFormat source = deep ? (keep == 4 ? AV_PIX_FMT_RGBA64 : AV_PIX_FMT_RGB48)
                                      : (keep == 4 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24);
    std::vector<unsigned char> copy;
    const unsigned char* data = s->Data();
    int stride = int(s->BytesPerRow());
    if (!direct) {
        copy = PackedCopy(*s, keep, width, height);
        data = copy.data();
        stride = int(s->BytesPerChannel()) * keep * width;
    }
    // The old context is reused when sizes, formats and flags match, and otherwise freed and
    // replaced, so the result must be stored back even when it is null.
    scalers.toVideo = sws_getCachedContext(scalers.toVideo, width, height, source, width, height,
                                           format, kFlags, nullptr, nullptr, nullptr);
    if (scalers.toVideo == nullptr) {
        error = std::string("swscale cannot convert ") + av_get_pix_fmt_name(source) + " to " +
                av_get_pix_fmt_name(format);
        return nullptr;
    }
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Full-range RGB in (1), limited-range YUV out (0): 8-bit white 255 becomes luma 235 and black
    // 0 becomes 16. Brightness stays 0, and 1 << 16 is 1.0 for contrast and saturation in 16.16
    // fixed point.
    sws_setColorspaceDetails(scalers.toVideo, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    AvFramePtr picture(av_frame_alloc());
    if (!picture) {
        error = "out of memory for a picture";
        return nullptr;
    }
    picture->format = format;
    picture->width = width;
    picture->height = height;
    picture->color_range = AVCOL_RANGE_MPEG;
    picture->colorspace = AVCOL_SPC_BT709;
    picture->color_primaries = AVCOL_PRI_BT709;
    picture->color_trc = transfer; // some encoders tag each frame from the picture's own
    // The buffer's planes are sized from the format, width and height, so those must be set before
    // this call.
    if (const int ret = av_frame_get_buffer(picture.get(), 0); ret < 0) {
        error = "cannot make a picture: " + AvError(ret);
        return nullptr;
    }
    const uint8_t* planes[4] = {data, nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    const int rows =
        sws_scale(scalers.toVideo, planes, strides, 0, height, picture->data, picture->linesize);
    if (rows != height) {
        error =
            "swscale converted " + std::to_string(rows) + " of " + std::to_string(height) + " rows";
        return nullptr;
    }
    return picture;
}

bool FromVideoPicture(const AVFrame& picture, Frame& out, std::string& error) {
    const auto format = AVPixelFormat(picture.format);
    const bool deep = ComponentBits(format) > 8;
    const AVPixelFormat target = deep ? AV_PIX_FMT_RGB48 : AV_PIX_FMT_RGB24;
    // Checked before the casts to WORD below, which holds 16 bits: a width of 65536 would wrap to
    // 0.
    if (picture.width < 1 || picture.height < 1 || picture.width > 65535 ||
        picture.height > 65535) {
        error = "the picture is " + std::to_string(picture.width) + "x" +
                std::to_string(picture.height) +
                "; frames of 1 to 65535 pixels a side are supported";
        return false;
    }
    auto pixels = BitmapStorage::Create(deep ? PixelType::UInt16 : PixelType::UInt8,
                                        WORD(picture.width), WORD(picture.height), 3);
    if (!pixels) {
        error = "out of memory for a " + std::to_string(picture.width) + "x" +
                std::to_string(picture.height) + " frame";
        return false;
    }
    scalers.fromVideo = sws_getCachedContext(scalers.fromVideo, picture.width, picture.height,
                                             format, picture.width, picture.height, target, kFlags,
                                             nullptr, nullptr, nullptr);
    if (scalers.fromVideo == nullptr) {
        error = std::string("swscale cannot convert ") + av_get_pix_fmt_name(format) + " to RGB";
        return false;
    }
    const int* matrix = sws_getCoefficients(SwsMatrix(picture.colorspace));
    // Only a picture tagged as full range is read as such; an untagged one counts as limited.
    const int full = picture.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(scalers.fromVideo, matrix, full, matrix, 1, 0, 1 << 16, 1 << 16);
    uint8_t* planes[4] = {pixels->Data(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(pixels->BytesPerRow()), 0, 0, 0};
    const int rows = sws_scale(scalers.fromVideo, picture.data, picture.linesize, 0, picture.height,
                               planes, strides);
    if (rows != picture.height) {
        error = "swscale converted " + std::to_string(rows) + " of " +
                std::to_string(picture.height) + " rows";
        return false;
    }
    // The caller's frame is replaced only here, so a failed conversion leaves it as it was.
    out = MakeFrame(std::move(pixels));
    return true;
}

} // namespace tempomark
