#include "app/RenderJob.h"

#include "app/DisplayWindow.h"
#include "app/FrameOutputs.h"
#include "app/FrameTime.h"
#include "app/MovieReader.h"
#include "app/MovieWriter.h"
#include "app/SyntheticClip.h"
#include "app/TextParsers.h"

#include <tempohost/Interface.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace tempomark {

namespace fs = std::filesystem;

namespace {

std::string Canonical(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path).lexically_normal().string() : p.string();
}

std::string Duration(double seconds) {
    if (!(seconds >= 0) || seconds > 1e7) {
        return "--:--";
    }
    const long s = long(seconds + 0.5);
    char buf[32];
    if (s >= 3600) {
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    }
    return buf;
}

class ProgressBar {
public:
    ProgressBar() : start(std::chrono::steady_clock::now()) {}
    void Show(int done, int total) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = elapsed > 0 ? done / elapsed : 0;
        const double eta = rate > 0 ? (total - done) / rate : -1;
        const int width = 30;
        const int filled = total > 0 ? int(double(done) / total * width) : width;
        std::string bar(size_t(filled), '#');
        bar.resize(width, '.');
        std::fprintf(stderr, "\r[%s] %d/%d frames  %.1f frames/s  %s left ", bar.c_str(), done,
                     total, rate, Duration(eta).c_str());
        std::fflush(stderr);
        shown = true;
    }
    void End() {
        if (shown) {
            std::fputc('\n', stderr);
        }
    }

private:
    std::chrono::steady_clock::time_point start;
    bool shown = false;
};

} // namespace

std::vector<int> FindFrames(const FramePattern& pattern) {
    std::vector<int> frames;
    if (!pattern.HasFrameField()) {
        return frames;
    }
    // The pattern's two halves around the frame field, found through a probe name.
    const std::string probe = pattern.Path(0);
    const fs::path probePath(probe);
    const fs::path dir = probePath.has_parent_path() ? probePath.parent_path() : fs::path(".");
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // Try the frame number the name would carry: a run of digits, maybe signed.
        for (size_t i = 0; i < name.size(); ++i) {
            if (!(std::isdigit(static_cast<unsigned char>(name[i])) || name[i] == '-')) {
                continue;
            }
            size_t j = i + (name[i] == '-' ? 1 : 0);
            while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) {
                ++j;
            }
            long long f = 0;
            if (j - i > 10 ||
                !ParseInteger(name.substr(i, j - i), -kFrameNumberLimit, kFrameNumberLimit, f)) {
                continue;
            }
            const fs::path candidate = fs::path(pattern.Path(int(f)));
            if (candidate.filename() == e.path().filename() &&
                (candidate.parent_path().empty() ? fs::path(".") : candidate.parent_path()) ==
                    dir) {
                frames.push_back(int(f));
                break;
            }
        }
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

std::shared_ptr<FrameSource> OpenSource(const std::string& input, int threads, std::string& error) {
    if (IsMovieFile(input)) {
        auto movie = MovieReader::Open(input, threads, error);
        if (!movie) {
            error = "cannot read \"" + input + "\": " + error;
        }
        return movie;
    }
    auto pattern = FramePattern::Parse(input, error);
    if (!pattern) {
        return nullptr;
    }
    return std::make_shared<SequenceSource>(std::move(*pattern));
}

bool IsMovieOutput(const std::string& output) {
    return IsMovieFile(output);
}

ResumePlan SkipCompleteOutputs(RenderOptions& o) {
    ResumePlan plan;
    std::string error;
    const auto out = FramePattern::Parse(o.output, error);
    if (!out) {
        return plan; // CheckRenderPlan names the fault
    }
    const OutputCount count = CountOutputs(*out, o.frames);
    const std::set<int> complete(count.complete.begin(), count.complete.end());
    std::erase_if(o.frames, [&](int f) { return complete.count(f) != 0; });
    for (const auto& [frame, why] : count.incomplete) {
        o.replace.insert(frame);
    }
    plan.complete = count.complete;
    plan.redo = count.incomplete;
    for (int f : o.frames) {
        for (const Temporary& t : FindTemporaries(out->Path(f))) {
            if (t.pid > 0 && t.pid != getpid() && kill(pid_t(t.pid), 0) != 0 && errno == ESRCH &&
                std::remove(t.path.c_str()) == 0) {
                ++plan.temporariesRemoved;
            }
        }
    }
    return plan;
}

std::string CheckRenderPlan(const RenderOptions& o) {
    std::string error;
    if (o.frames.empty()) {
        return "no frames to render";
    }
    if (o.output.empty()) {
        return "no output pattern: give -o (for example -o out/shot.####.exr)";
    }
    const auto out = FramePattern::Parse(o.output, error);
    if (!out) {
        return error;
    }
    const bool movie = IsMovieOutput(o.output);
    if (!movie && !out->HasFrameField() && o.frames.size() > 1) {
        return "the output pattern \"" + o.output + "\" has no frame field (#### or %04d) but " +
               std::to_string(o.frames.size()) + " frames are to be rendered";
    }
    std::optional<FramePattern> in;
    if (!o.input.empty()) {
        in = FramePattern::Parse(o.input, error);
        if (!in) {
            return error;
        }
    }
    if (!movie && OIIO::ImageOutput::create(out->Path(o.frames.front())) == nullptr) {
        return "cannot write \"" + out->Path(o.frames.front()) +
               "\": no image format for its extension";
    }
    std::set<std::string> inputs;
    if (in && IsMovieFile(o.input)) {
        inputs.insert(Canonical(o.input));
    } else if (in) {
        for (int f : o.frames) {
            inputs.insert(Canonical(in->Path(f)));
        }
    }
    std::set<std::string> dirs;
    for (int f : o.frames) {
        const std::string path = out->Path(f);
        if (inputs.count(Canonical(path)) != 0) {
            return "the output \"" + path + "\" (frame " + std::to_string(f) +
                   ") would overwrite an input frame; choose another output pattern";
        }
        std::error_code ec;
        if (movie && !o.overwrite && fs::exists(path, ec)) {
            return "the movie \"" + path + "\" exists; use --overwrite to replace it";
        }
        if (!o.overwrite && o.replace.count(f) == 0 && fs::exists(path, ec)) {
            return "the output \"" + path + "\" (frame " + std::to_string(f) +
                   ") exists; use --overwrite to replace existing outputs";
        }
        if (fs::is_directory(path, ec)) {
            return "the output \"" + path + "\" is a folder";
        }
        dirs.insert(fs::path(path).parent_path().string());
    }
    for (const std::string& d : dirs) {
        if (d.empty()) {
            continue;
        }
        std::error_code ec;
        fs::create_directories(d, ec);
        if (ec) {
            return "cannot make the output folder \"" + d + "\": " + ec.message();
        }
        if (access(d.c_str(), W_OK | X_OK) != 0) {
            return "cannot write into the output folder \"" + d +
                   "\": " + std::error_code(errno, std::generic_category()).message();
        }
    }
    return "";
}

namespace {

// The sink a job writes into: a movie, opened and checked before any frame is
// read, or an image pattern. On failure returns nothing with the exit code.
std::unique_ptr<FrameSink> OpenSink(const RenderOptions& o, FrameSource* source, int& exitCode) {
    std::string error;
    if (!IsMovieOutput(o.output)) {
        auto out = FramePattern::Parse(o.output, error);
        return std::make_unique<SequenceSink>(std::move(*out), o.overwrite, o.replace);
    }
    MovieOutput m;
    m.path = o.output;
    m.settings = o.movie;
    m.display = o.display;
    m.frames = o.frames;
    m.threads = o.encoderThreads;
    m.overwrite = o.overwrite;
    m.rate = o.rateNum > 0 ? AVRational{o.rateNum, o.rateDen} : AVRational{o.frameRate, 1};
    // A time code track counts at the movie's rate: it can only follow a stamp counting there.
    if (!o.movieTimecode.empty() && o.timecodeRate == int(std::lround(av_q2d(m.rate)))) {
        m.timecode = o.movieTimecode;
    }
    if (source == nullptr) {
        m.shape = FrameShape{o.width, o.height, PixelType::UInt8, 3};
    } else if (!source->Shape(o.frames.front(), m.shape, error)) {
        std::fprintf(stderr, "tempomark: frame %d: %s\n", o.frames.front(), error.c_str());
        exitCode = 1;
        return nullptr;
    }
    bool badSetting = false;
    auto writer = MovieWriter::Open(m, error, badSetting);
    if (!writer) {
        std::fprintf(stderr, "tempomark: %s\n", error.c_str());
        exitCode = badSetting ? 2 : 1;
        return nullptr;
    }
    if (!o.quiet) {
        std::printf("Movie %s\n", writer->Description().c_str());
        if (!o.movieTimecode.empty() && m.timecode.empty()) {
            std::printf("No time code track: the stamp counts at %d frames a second, the movie "
                        "runs at %d/%d\n",
                        o.timecodeRate, m.rate.num, m.rate.den);
        }
        std::fflush(stdout);
    }
    return writer;
}

} // namespace

RenderResult RunRender(const RenderOptions& o, const std::vector<ImageFilter*>& filters) {
    RenderResult result;
    std::string error;
    std::shared_ptr<FrameSource> source = o.source;
    if (!source && !o.input.empty()) {
        source = OpenSource(o.input, o.workers, error);
        if (!source) {
            std::fprintf(stderr, "tempomark: %s\n", error.c_str());
            result.exitCode = 1;
            return result;
        }
    }
    std::unique_ptr<FrameSink> sink = OpenSink(o, source.get(), result.exitCode);
    if (!sink) {
        return result;
    }
    if (source) {
        source->Plan(o.frames);
    }
    // The command has checked that every frame's ticks fit the host's time.
    const auto ticks = [&](int frame) { return FrameTicks(o.frameRate, frame).value_or(0); };
    HostInterface* ip = GetHostInterface();
    ip->SetFrameRate(o.frameRate);
    ip->SetAnimRange(Interval(ticks(o.jobFirstFrame), ticks(o.jobLastFrame)));
    const int clipLength = o.jobLastFrame - o.jobFirstFrame + 1;

    // One job record a filter: each keeps the pointer it was given.
    std::vector<ImageFilterInfo> infos(filters.size());
    ProgressBar bar;

    Pipeline job;
    job.frames = o.frames;
    job.workers = o.workers;
    job.keepGoing = o.keepGoing;
    job.cancel = o.cancel;
    job.decode = [&](int frame, Frame& f, std::string& why) {
        if (!source) {
            f = MakeSyntheticFrame(o.width, o.height, frame - o.jobFirstFrame, clipLength);
        } else if (!source->Read(frame, f, why)) {
            return false;
        }
        return sink->Prepare(f, why);
    };
    job.render = [&](int frame, Frame& f, std::string&) {
        ip->SetTime(ticks(frame));
        DisplayWindowView view(f);
        if (o.beforeFilters) {
            o.beforeFilters(frame, f, view.DisplayWidth(), view.DisplayHeight());
        }
        for (size_t i = 0; i < filters.size(); ++i) {
            infos[i].jobFirstFrame = o.jobFirstFrame;
            infos[i].jobLastFrame = o.jobLastFrame;
            infos[i].jobFrameIndex = frame - o.jobFirstFrame;
            filters[i]->SetSource(f.bitmap.get());
            filters[i]->SetFilterInfo(&infos[i]);
            filters[i]->RenderFrame(nullptr);
            // The bitmap goes to a writer next; no filter may keep reaching it.
            filters[i]->SetSource(nullptr);
        }
        view.Finish();
        return true;
    };
    job.encode = [&](int frame, const Frame& f, std::string& why) {
        return sink->Write(frame, f, why);
    };
    job.report = [&](const FrameFailure& failure) {
        if (o.progress) {
            std::fputc('\n', stderr);
        }
        std::fprintf(stderr, "tempomark: frame %d: %s%s\n", failure.frame, failure.what.c_str(),
                     o.keepGoing && failure.what.rfind("cannot read", 0) == 0 ? " (skipped)" : "");
    };
    if (o.progress && !o.quiet) {
        job.progress = [&](int done, int total) { bar.Show(done, total); };
    }
    result.stats = RunPipeline(job);
    if (o.progress && !o.quiet) {
        bar.End();
    }
    PipelineStats& s = result.stats;
    if (!s.interrupted && s.failures.empty() && !sink->Finish(error)) {
        std::fprintf(stderr, "tempomark: %s\n", error.c_str());
        s.failures.push_back(FrameFailure{o.frames.back(), error});
        s.written = 0;
        result.exitCode = 1;
        return result;
    }
    const bool movie = IsMovieOutput(o.output);
    const int done = s.written;
    if (!s.failures.empty() || s.interrupted) {
        sink->Abandon();
        if (movie) {
            s.written = 0; // nothing of a movie stays behind
        }
    }
    const char* verb = movie ? "encoded" : "written";
    const char* after = movie ? "; no movie written" : "";
    if (s.interrupted) {
        std::fprintf(stderr, "tempomark: interrupted after %d of %zu frames%s\n", done,
                     o.frames.size(), after);
        result.exitCode = 130;
    } else if (!s.failures.empty()) {
        std::fprintf(stderr, "tempomark: %d of %zu frames %s; %zu failed%s%s\n", done,
                     o.frames.size(), verb, s.failures.size(), s.stopped ? ", job stopped" : "",
                     after);
        result.exitCode = 1;
    }
    return result;
}

} // namespace tempomark
