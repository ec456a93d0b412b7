// One render call's canvas work (construction, the time code, write-back)
// against a bare copy of the same frame bytes in and out, in one run.
//   build/release/bench/bench_canvas
// Counters, per frame: copy_ms (the bare copy), canvas_ms (construction +
// drawing + write-back), glyph_ms (DrawStampText alone), ratio (canvas / copy).
// BM_FrameMoves: the canvas's two moves of the whole frame (rows read into a
// zero-filled working copy, written back unchanged) on the storage types the
// host's decoders make, against copying the same bytes in and out; in_ms is
// the first move alone (the working copy's allocation included).
#include "render/StampCanvas.h"

#include <tempohost/HostProcess.h>

#include <tempowin/gdi.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

LOGFONTA TimecodeFont() {
    LOGFONTA f;
    std::memset(&f, 0, sizeof f);
    f.lfHeight = 48;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = ANSI_CHARSET;
    std::memcpy(f.lfFaceName, "Arial", 5);
    return f;
}

Bitmap Frame(int width, int height, PixelType type = PixelType::UInt16, int channels = 4) {
    Bitmap bitmap(BitmapStorage::Create(type, WORD(width), WORD(height), channels));
    unsigned char* data = bitmap.Storage()->Data();
    const size_t bytes = bitmap.Storage()->BytesPerRow() * size_t(height);
    for (size_t i = 0; i < bytes; ++i) {
        // Halves kept finite and in range, as a decoded frame's are.
        data[i] = static_cast<unsigned char>((i * 2654435761u >> 13) & 0x3F);
    }
    return bitmap;
}

// The baseline: the frame's bytes copied out and back in, bare.
double BareCopyMs(BitmapStorage& storage, std::vector<unsigned char>& copy) {
    const Clock::time_point t0 = Clock::now();
    std::memcpy(copy.data(), storage.Data(), copy.size());
    benchmark::ClobberMemory();
    std::memcpy(storage.Data(), copy.data(), copy.size());
    benchmark::ClobberMemory();
    return Milliseconds(t0, Clock::now());
}

// range(0), range(1): frame size; range(2): 1 for a cold font cache every frame.
void BM_StampFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool cold = state.range(2) != 0;
    // As the host runs it: frame-sized blocks stay warm from frame to frame.
    KeepFrameAllocationsWarm();
    Bitmap frame = Frame(width, height);
    BitmapStorage& storage = *frame.Storage();
    const size_t bytes = storage.BytesPerRow() * size_t(height);
    std::vector<unsigned char> copy(bytes);
    const LOGFONTA font = TimecodeFont();
    double copyMs = 0, canvasMs = 0, glyphMs = 0;
    for (auto _ : state) {
        if (cold) {
            TempoFlushFontCache();
        }
        copyMs += BareCopyMs(storage, copy);
        const Clock::time_point t1 = Clock::now();
        Clock::time_point t2, t3;
        {
            StampCanvas canvas(NULL, &frame);
            canvas.SetDrawColor(Color(1.0f, 1.0f, 1.0f));
            canvas.SetFont(font);
            t2 = Clock::now();
            canvas.DrawStampText(40, 40, CStr("01:02:03:04"), 1, 0);
            t3 = Clock::now();
            canvas.WriteBack();
        }
        benchmark::ClobberMemory();
        const Clock::time_point t4 = Clock::now();
        canvasMs += Milliseconds(t1, t4);
        glyphMs += Milliseconds(t2, t3);
    }
    const double n = double(state.iterations());
    state.counters["copy_ms"] = copyMs / n;
    state.counters["canvas_ms"] = canvasMs / n;
    state.counters["glyph_ms"] = glyphMs / n;
    state.counters["ratio"] = canvasMs / copyMs;
}

// range(0): pixel type; range(1): channels; range(2), range(3): frame size.
void BM_FrameMoves(benchmark::State& state) {
    const int width = int(state.range(2)), height = int(state.range(3));
    KeepFrameAllocationsWarm();
    Bitmap frame = Frame(width, height, PixelType(state.range(0)), int(state.range(1)));
    BitmapStorage& storage = *frame.Storage();
    std::vector<unsigned char> copy(storage.BytesPerRow() * size_t(height));
    double copyMs = 0, movesMs = 0, inMs = 0;
    for (auto _ : state) {
        copyMs += BareCopyMs(storage, copy);
        const Clock::time_point t1 = Clock::now();
        Clock::time_point t2;
        {
            // The canvas itself, drawing nothing: its moves alone.
            StampCanvas canvas(NULL, &frame);
            benchmark::ClobberMemory();
            t2 = Clock::now();
            canvas.WriteBack();
        }
        benchmark::ClobberMemory();
        const Clock::time_point t3 = Clock::now();
        movesMs += Milliseconds(t1, t3);
        inMs += Milliseconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["copy_ms"] = copyMs / n;
    state.counters["moves_ms"] = movesMs / n;
    state.counters["in_ms"] = inMs / n;
    state.counters["ratio"] = movesMs / copyMs;
}

BENCHMARK(BM_FrameMoves)
    ->ArgNames({"type", "channels", "width", "height"})
    ->Args({int(PixelType::UInt16), 3, 1920, 1080})
    ->Args({int(PixelType::UInt16), 3, 3840, 2160})
    ->Args({int(PixelType::Half), 3, 1920, 1080})
    ->Args({int(PixelType::Half), 4, 1920, 1080})
    ->Args({int(PixelType::UInt8), 3, 1920, 1080})
    ->Args({int(PixelType::Float), 4, 1920, 1080})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StampFrame)
    ->ArgNames({"width", "height", "cold"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
