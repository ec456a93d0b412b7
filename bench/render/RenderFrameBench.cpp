// A filter's whole RenderFrame (tracks, canvas, time code with its box,
// write-back) against a bare copy of the frame in and out, in one run.
//   build/release/bench/bench_render
// Counters, per frame: copy_ms, render_ms, ratio (render / copy); warm 1 runs
// with the host's frame allocation settings, warm 0 with the C library's defaults.
#include "filter/TimecodeFilter.h"

#include <tempohost/HostProcess.h>
#include <tempohost/Interface.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void BM_RenderFrame(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    // Chosen before the bitmap and the filter exist, so that their allocations and those of each
    // render come under the setting being measured.
    if (state.range(2) != 0) {
        KeepFrameAllocationsWarm();
    } else {
        UseDefaultFrameAllocations();
    }
    Bitmap frame(BitmapStorage::Create(PixelType::UInt16, WORD(width), WORD(height), 4));
    BitmapStorage& storage = *frame.Storage();
    // Taken from the row stride, so any padding a row carries is filled and copied too.
    const size_t bytes = storage.BytesPerRow() * size_t(height);
    for (size_t i = 0; i < bytes; ++i) {
        // The product is formed first, then shifted, and the cast keeps its bits 13 to 20: byte 0
        // gets 0, byte 1 gets 187.
        storage.Data()[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    }
    std::vector<unsigned char> copy(bytes);

    GetHostInterface()->SetFrameRate(30);
    TimecodeFilter filter;
    // These fields must be set before FilterUpdate, which seeds each new track from the record; a
    // track that already exists keeps its keys.
    filter.config.fontSize = 48.0f;
    filter.config.posX = 40;
    filter.config.posY = 40;
    filter.config.useBackground = 1;
    filter.FilterUpdate();
    ImageFilterInfo info;
    info.jobFirstFrame = 1001;
    info.jobLastFrame = 100000;
    filter.SetSource(&frame);
    filter.SetFilterInfo(&info);

    double copyMs = 0, renderMs = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        // Out and back leaves the pixels as they were. The clobbers make the compiler treat memory
        // as observed, so it can't drop the round trip.
        std::memcpy(copy.data(), storage.Data(), bytes);
        benchmark::ClobberMemory();
        std::memcpy(storage.Data(), copy.data(), bytes);
        benchmark::ClobberMemory();
        const Clock::time_point t1 = Clock::now();
        filter.RenderFrame(NULL);
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        // Moves the job on one frame after the last clock reading, so the next render reads its
        // tracks at a new time: 1001 plus the index, in ticks.
        ++info.jobFrameIndex;
        copyMs += Milliseconds(t0, t1);
        renderMs += Milliseconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["copy_ms"] = copyMs / n;
    state.counters["render_ms"] = renderMs / n;
    // Both totals cover the same iterations, so the count cancels out: 30 ms of rendering against
    // 10 ms of copying gives 3.
    state.counters["ratio"] = renderMs / copyMs;
    UseDefaultFrameAllocations();
}

BENCHMARK(BM_RenderFrame)
    ->ArgNames({"width", "height", "warm"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
