#include "app/JobResources.h"

#include "app/FileProxy.h"
#include "app/MovieWriter.h"
#include "app/PngScratch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace tempomark {

namespace {

// What the image library holds beyond the frame's own pixels while it reads
// or writes one, in frames' worth, as measured on 1920x1080 and 3840x2160
// frames (docs/performance.md). DPX is written from a whole-frame buffer of
// the writer's own; DWA compresses through buffers of a fair part of a frame.
// A file is written through a buffer of a megabyte (FileProxy.h).
struct LibraryCost {
    const char* format;
    double read, write;
};
constexpr LibraryCost kLibraryCosts[] = {
    {"dpx", 0.02, 1.0},  {"openexr", 0.05, 0.05}, {"tiff", 0.02, 0.05},
    {"png", 0.02, 0.05}, {"jpeg", 0.02, 0.05},
};
// A format not measured may decode or encode through a whole frame of its own.
constexpr LibraryCost kUnknownCost = {"", 1.0, 1.0};
constexpr double kDwaCost = 0.25;

const LibraryCost& CostOf(const std::string& format) {
    for (const LibraryCost& c : kLibraryCosts) {
        if (format == c.format) {
            return c;
        }
    }
    return kUnknownCost;
}

// Rows a scanline file is read in at a time (ImageIO's band).
constexpr size_t kBandRows = 64;

uint64_t Number(const std::string& text) {
    uint64_t v = 0;
    std::istringstream in(text);
    return (in >> v) ? v : 0;
}

std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// What the process's control group (v2) still allows, or 0 when it sets no limit.
uint64_t CgroupRoom() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        if (line.rfind("0::", 0) != 0) {
            continue;
        }
        const std::string dir = "/sys/fs/cgroup" + line.substr(3);
        const std::string max = ReadLine(dir + "/memory.max");
        if (max.empty() || max == "max") {
            return 0;
        }
        const uint64_t limit = Number(max), used = Number(ReadLine(dir + "/memory.current"));
        return limit > used ? limit - used : 1;
    }
    return 0;
}

std::string Megabytes(double bytes) {
    char buf[32];
    if (bytes >= 1e9) {
        std::snprintf(buf, sizeof buf, "%.1f GB", bytes / 1e9);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f MB", bytes / 1e6);
    }
    return buf;
}

} // namespace

uint64_t FreeMemory() {
    uint64_t available = 0;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    std::string unit;
    while (meminfo >> key >> kb) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") {
            available = kb * 1024;
            break;
        }
    }
    if (const uint64_t room = CgroupRoom(); room != 0) {
        available = available == 0 ? room : std::min(available, room);
    }
    return available;
}

size_t FrameBytes(const FrameShape& s) {
    const size_t channel = PixelTypeSize(s.type);
    return size_t(std::max(0, s.width)) * size_t(std::max(0, s.height)) *
           size_t(std::max(1, s.channels)) * channel;
}

JobResources PlanResources(const ResourceRequest& r) {
    JobResources j;
    j.threads = std::max(1, r.threads);
    j.frameBytes = std::max<size_t>(1, FrameBytes(r.frame));
    j.available = r.available != 0 ? r.available : FreeMemory();
    const double frame = double(j.frameBytes);
    const size_t pixels = size_t(std::max(1, r.frame.width)) * size_t(std::max(1, r.frame.height));

    // A frame in flight holds its pixels and, while it is read, a band of the
    // file's rows and the library's buffers, or, while it is written, the
    // writer's buffers.
    const size_t rows = size_t(std::max(1, r.frame.height));
    const size_t band = std::min<size_t>(j.frameBytes, j.frameBytes * kBandRows / rows);
    double read = double(band) + (r.inputFormat.empty() ? 0.0 : CostOf(r.inputFormat).read * frame);
    // A plain PNG is read and written whole by the host: the reader inflates
    // the file into a block for the filtered rows, the writer filters into
    // one and compresses into another (PngScratch.h).
    if (r.inputFormat == "png") {
        read = std::max(read, double(PngBlockBytes(j.frameBytes, rows)));
    }
    double write = 0.0;
    if (!r.outputFormat.empty()) {
        const bool dwa = r.outputFormat == "openexr" && r.compression.rfind("dwa", 0) == 0;
        write = (dwa ? kDwaCost : CostOf(r.outputFormat).write) * frame + double(kFileBufferBytes);
        if (r.outputFormat == "png") {
            write =
                std::max(write, double(2 * PngBlockBytes(j.frameBytes, rows) + kFileBufferBytes));
        }
    }
    double held = frame;
    size_t fixed = 0;
    if (r.movieOut) {
        // Half and float frames become a 16-bit display copy as they are read;
        // each frame becomes a picture in the codec's format as it is written
        // (at most 16 bits of three full planes). The few pictures that then
        // wait for the encoder are, like the encoder's own, a fixed part
        // whatever the workers.
        const double display = double(6 * pixels);
        const double picture = r.pictureBytes > 0 ? double(r.pictureBytes) : display;
        if (r.frame.type == PixelType::Half || r.frame.type == PixelType::Float) {
            read += display;
            held = std::max(held, display);
        }
        write = picture;
        fixed = MovieWriter::kPicturesAhead * size_t(picture);
    }
    j.memory.frameCost = size_t(std::ceil(held));
    // A frame is read or written, never both at once.
    j.memory.ioCost = size_t(std::ceil(std::max(read, write)));
    // The filters' working copy of a frame: 16 bits of four channels a pixel.
    j.memory.laneCost = 8 * pixels;

    const auto budgetFor = [&](int workers) { return size_t(FramesHeld(workers)) * j.frameBytes; };
    // The frames in flight of w workers fit, with the lanes' copies and the
    // fixed part, in half the memory there is.
    const auto fits = [&](int workers) {
        const double need = double(budgetFor(workers)) + double(fixed);
        return need <= 0.5 * double(j.available);
    };
    j.asked = r.framesAtOnce > 0;
    j.workers = r.framesAtOnce > 0 ? std::min(r.framesAtOnce, j.threads) : j.threads;
    if (r.fitToMemory && j.available > 0) {
        while (j.workers > 1 && !fits(j.workers)) {
            --j.workers;
        }
    }
    // The threads the workers leave go to the library's own pools, which only
    // EXR and TIFF files use for one file's blocks.
    j.libraryThreads = j.workers < j.threads ? j.threads : 1;
    j.renderLanes = std::clamp(r.renderLanes > 0 ? r.renderLanes : j.workers, 1, j.workers);
    // What the pipeline counts is the most of it; a tenth is left for what it
    // does not: the gaps the heap leaves between blocks of different sizes
    // (DWA EXR on 15 workers left more than a twentieth).
    j.memory.budget = budgetFor(j.workers) / 10 * 9;
    return j;
}

std::string JobResources::Describe() const {
    std::string s = std::to_string(workers) + " worker" + (workers == 1 ? "" : "s");
    if (workers < threads) {
        s += " of " + std::to_string(threads) + " threads (" +
             (asked ? std::string("as --frames-at-once asks")
                    : "more frames in flight would not fit in half of the " +
                          Megabytes(double(available)) + " of memory available") +
             "; the image library's pools take the other threads)";
    }
    s += ", frames of " + Megabytes(double(frameBytes)) + ", at most " +
         std::to_string(FramesHeld(workers)) + " frames' worth in flight (" +
         Megabytes(double(FramesHeld(workers)) * double(frameBytes)) + " of " +
         Megabytes(double(available)) + " available), up to " + std::to_string(renderLanes) +
         " render lane" + (renderLanes == 1 ? "" : "s");
    return s;
}

} // namespace tempomark
