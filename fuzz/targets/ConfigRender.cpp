// A configuration block of any 388 bytes, loaded as a host loads a scene, then
// one or two frames rendered through TEMPOMARK.FLT as the host loads it, with
// its real tracks and the real GDI layer. Frame size, pixel type, frame
// numbers, frame rate, code page and the tracks' keys come from the input.
//
// Input: a header (flags, options, frame size, pixel type, code page, face,
// frame rate, the three job frame numbers), the 388-byte block, one key list
// a track in the node's order, and pixel bytes for the frame.
#include "filter/TimecodeIdentity.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTargets.h"

#include "host/Bitmap.h"
#include "host/ClassDesc.h"
#include "host/ImageFilter.h"
#include "host/ImageFilterInfo.h"

#include <tempohost/Control.h>
#include <tempohost/Interface.h>
#include <tempohost/TrackViewNode.h>

#include <tempowin/codepage.h>
#include <tempowin/module.h>
#include <windows.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz::config_render {

namespace {

// The record's layout, from the filter's own header.
constexpr size_t kBlockSize = sizeof(TimecodeConfig);
constexpr uint32_t kSignature = kTimecodeSignature;
constexpr size_t kFontSizeOffset = offsetof(TimecodeConfig, fontSize);
constexpr size_t kFaceNameOffset =
    offsetof(TimecodeConfig, logFont) + offsetof(LOGFONTA, lfFaceName);
constexpr size_t kFaceNameSize = LF_FACESIZE;

// Frames stay small so that millions of runs fit in an hour; 0 is allowed.
constexpr int kMaxWidth = 96;
constexpr int kMaxHeight = 64;
// The harness folds font sizes into this many pixels: a frame stamped at the
// GDI layer's own cap of 4096 takes a hundred times longer.
constexpr float kMaxFontPixels = 96.0f;

// A fixed set of fonts: each new face name costs a fontconfig match.
const char* const kFaces[] = {"Arial",       "Liberation Serif", "Liberation Mono",
                              "DejaVu Sans", "Noto Sans CJK JP", "",
                              "No Such Face"};
const UINT kCodePages[] = {1252, 1252, 1252, 1252, 932, 936, 949, 950};

using ClassDescFn = ClassDesc* (*)(int);

ClassDesc* TheClassDesc() {
    static ClassDesc* desc = [] {
        HMODULE module = LoadLibraryA(TEMPOMARK_FLT_PATH);
        if (module == nullptr) {
            std::fprintf(stderr, "fuzz: cannot load %s: %s\n", TEMPOMARK_FLT_PATH,
                         TempoLastLoadError());
            std::exit(2);
        }
        auto entry = reinterpret_cast<ClassDescFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "LibClassDesc")));
        ClassDesc* d = entry != nullptr ? entry(0) : nullptr;
        if (d == nullptr) {
            std::fprintf(stderr, "fuzz: TEMPOMARK.FLT gives no class descriptor\n");
            std::exit(2);
        }
        return d;
    }();
    return desc;
}

// Finite sizes beyond the harness's cap come back inside it, sign kept. NaN
// and infinite sizes would truncate to INT32_MIN, which the GDI layer draws at
// its own cap of 4096 pixels (the gdi_glyphs target covers that): they become
// a denormal of the same sign instead, which truncates to 0.
void BoundSizeBytes(unsigned char* at) {
    float size;
    std::memcpy(&size, at, 4);
    if (!std::isfinite(size)) {
        const uint32_t bits = std::bit_cast<uint32_t>(size);
        size = std::bit_cast<float>((bits & 0x80000000u) | (bits & 0x007FFFFFu) | 1u);
    } else if (std::fabs(size) > kMaxFontPixels) {
        size = std::fmod(size, kMaxFontPixels);
    }
    std::memcpy(at, &size, 4);
}

uint32_t Word(const unsigned char* at) {
    uint32_t w;
    std::memcpy(&w, at, 4);
    return w;
}

class FilterHolder {
public:
    explicit FilterHolder(ImageFilter* f) : filter(f) {}
    ~FilterHolder() { delete filter; }
    FilterHolder(const FilterHolder&) = delete;
    FilterHolder& operator=(const FilterHolder&) = delete;
    ImageFilter* filter;
};

void KeyTrack(KeyframeControl& track, bool isSize, FuzzInput& in) {
    const uint8_t plan = in.Byte();
    const int keys = plan & 3;
    const auto interpolation = KeyInterpolation((plan >> 2) % 3);
    track.SetDefaultInterpolation(interpolation);
    unsigned char value[12];
    if (keys == 0) {
        if (plan & 0x10) {
            in.Bytes(value, size_t(track.ValueSize()));
            if (isSize) {
                BoundSizeBytes(value);
            }
            track.SetConstantValue(value);
        }
        return;
    }
    for (int k = 0; k < keys; ++k) {
        const TimeValue time = in.Int32();
        in.Bytes(value, size_t(track.ValueSize()));
        if (isSize) {
            BoundSizeBytes(value);
        }
        track.SetKey(time, value, KeyInterpolation(in.Byte() % 3));
    }
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    ClassDesc* desc = TheClassDesc();

    const uint8_t flags = in.Byte();
    const bool forceSignature = (flags & 7) != 0;
    const bool withTracks = (flags & 0x08) == 0;
    const bool withSource = (flags & 0x10) == 0;
    const bool withInfo = (flags & 0x20) == 0;
    const bool withStorage = (flags & 0x40) == 0;
    const bool secondFrame = (flags & 0x80) != 0;
    const uint8_t options = in.Byte();
    const bool badWindow = (options & 0x01) != 0;
    const int width = in.Byte() % (kMaxWidth + 1);
    const int height = in.Byte() % (kMaxHeight + 1);
    const uint8_t pixel = in.Byte();
    const UINT codePage = kCodePages[in.Pick(std::size(kCodePages))];
    const char* face = kFaces[in.Pick(std::size(kFaces))];
    const int frameRate = in.Word16();
    ImageFilterInfo info;
    info.jobFirstFrame = in.Int32();
    info.jobLastFrame = in.Int32();
    info.jobFrameIndex = in.Int32();

    unsigned char block[kBlockSize];
    in.Bytes(block, sizeof block);
    if (forceSignature) {
        std::memcpy(block, &kSignature, 4);
    }
    BoundSizeBytes(block + kFontSizeOffset);
    std::memset(block + kFaceNameOffset, 0, kFaceNameSize);
    std::memcpy(block + kFaceNameOffset, face, std::strlen(face));

    // Process-wide host state starts each run the same.
    HostInterface* host = GetHostInterface();
    host->SetFrameRate(30);
    host->SetFrameRate(frameRate);
    TempoSetACP(codePage);

    FilterHolder holder(static_cast<ImageFilter*>(desc->Create(TRUE)));
    ImageFilter* filter = holder.filter;
    if (filter == nullptr) {
        Fail("the descriptor created no filter");
    }
    const int loaded = filter->LoadConfigure(block);
    if (loaded != (Word(block) == kSignature ? 1 : 0)) {
        Fail("LoadConfigure took or refused the block against its first word");
    }
    if (withTracks) {
        filter->FilterUpdate();
        HostTrackViewNode* node = GetHostTrackViewNode(filter->Node());
        for (int i = 0; node != nullptr && i < node->NumItems(); ++i) {
            KeyframeControl* track = GetKeyframeControl(node->GetControllerByIndex(i));
            if (track != nullptr) {
                KeyTrack(*track, node->GetId(i) == kTrackSize, in);
            }
        }
    }

    Bitmap bitmap;
    if (withStorage) {
        const auto type = PixelType(pixel & 3);
        const int channels = 1 + ((pixel >> 2) & 3);
        bitmap.SetStorage(BitmapStorage::Create(type, WORD(width), WORD(height), channels));
        if (BitmapStorage* storage = bitmap.Storage()) {
            const size_t bytes = storage->BytesPerRow() * storage->Height();
            const auto rest = in.Rest();
            for (size_t i = 0; i < bytes && !rest.empty(); ++i) {
                storage->Data()[i] = rest[i % rest.size()];
            }
        }
    }
    filter->SetSource(withSource ? &bitmap : nullptr);
    filter->SetFilterInfo(withInfo ? &info : nullptr);

    for (int frame = 0; frame < (secondFrame ? 2 : 1); ++frame) {
        // A window handle that names no window: the canvas takes a device
        // context of it all the same.
        HWND window = badWindow ? reinterpret_cast<HWND>(uintptr_t(0xDEAD0000)) : nullptr;
        if (filter->RenderFrame(window) != (withSource ? 1 : 0)) {
            Fail("RenderFrame gave 1 without a source or 0 with one");
        }
        info.jobFrameIndex = int32_t(uint32_t(info.jobFrameIndex) + 1u);
    }

    unsigned char saved[kBlockSize];
    if (filter->EvaluateConfigure() != kBlockSize || filter->SaveConfigure(saved) != 1 ||
        Word(saved) != kSignature) {
        Fail("the filter saved no whole record");
    }
    TempoSetACP(1252);
    return 0;
}

} // namespace fuzz::config_render
