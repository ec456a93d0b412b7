#include "app/RenderJob.h"

#include "app/FrameOutputs.h"
#include "app/SyntheticClip.h"

#include <tempohost/Interface.h>

#include <algorithm>
#include <chrono>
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
            if (j == i || j - i > 10) {
                continue;
            }
            const long long f = std::strtoll(name.substr(i, j - i).c_str(), nullptr, 10);
            if (f < -100'000'000 || f > 100'000'000) {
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
    if (!out->HasFrameField() && o.frames.size() > 1) {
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
    if (OIIO::ImageOutput::create(out->Path(o.frames.front())) == nullptr) {
        return "cannot write \"" + out->Path(o.frames.front()) +
               "\": no image format for its extension";
    }
    std::set<std::string> inputs;
    if (in) {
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

RenderResult RunRender(const RenderOptions& o, const std::vector<ImageFilter*>& filters) {
    RenderResult result;
    std::string error;
    const auto out = FramePattern::Parse(o.output, error);
    std::optional<FramePattern> in;
    if (!o.input.empty()) {
        in = FramePattern::Parse(o.input, error);
    }
    HostInterface* ip = GetHostInterface();
    ip->SetFrameRate(o.frameRate);
    const int tpf = ip->GetTicksPerFrame();
    ip->SetAnimRange(Interval(tpf * o.jobFirstFrame, tpf * o.jobLastFrame));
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
        if (!in) {
            f = MakeSyntheticFrame(o.width, o.height, frame - o.jobFirstFrame, clipLength);
            return true;
        }
        const std::string path = in->Path(frame);
        if (!ReadFrame(path, f, why)) {
            why = "cannot read \"" + path + "\": " + why;
            return false;
        }
        return true;
    };
    job.render = [&](int frame, Frame& f, std::string&) {
        ip->SetTime(TimeValue(tpf * frame));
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
        return true;
    };
    job.encode = [&](int frame, const Frame& f, std::string& why) {
        const std::string path = out->Path(frame);
        if (!WriteFrame(path, f, o.overwrite || o.replace.count(frame) != 0, why)) {
            why = "cannot write \"" + path + "\": " + why;
            return false;
        }
        return true;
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
    const PipelineStats& s = result.stats;
    if (s.interrupted) {
        std::fprintf(stderr, "tempomark: interrupted after %d of %zu frames\n", s.written,
                     o.frames.size());
        result.exitCode = 130;
    } else if (!s.failures.empty()) {
        std::fprintf(stderr, "tempomark: %d of %zu frames written; %zu failed%s\n", s.written,
                     o.frames.size(), s.failures.size(), s.stopped ? ", job stopped" : "");
        result.exitCode = 1;
    }
    return result;
}

} // namespace tempomark
