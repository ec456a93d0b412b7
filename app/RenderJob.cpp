/*
 * Checks a render job before it starts, then runs it from input frames through filters to a
 * sequence of images or a movie. CheckRenderPlan refuses a job that cannot finish or would
 * overwrite files it must not, and makes the output folders; SkipCompleteOutputs trims the frame
 * list beforehand when a job resumes. RunRender opens source and sink, sizes the job from the
 * first frame's shape, and hands a Pipeline callbacks that decode, render and encode. Each render
 * lane has its own filters, host and records, while source, sink and messages are shared by them
 * all. Several functions dereference a parsed output pattern unchecked, so the checks must come
 * first.
 */
#include "app/RenderJob.h"

#include "app/AtomicFile.h"
#include "app/Codecs.h"
#include "app/DisplayWindow.h"
#include "app/FrameFile.h"
#include "app/FrameOutputs.h"
#include "app/FrameTime.h"
#include "app/MovieReader.h"
#include "app/MovieWriter.h"
#include "app/SyntheticClip.h"
#include "app/TextParsers.h"

#include <tempohost/HostProcess.h>
#include <tempohost/Interface.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace tempomark {

namespace fs = std::filesystem;

namespace {

// Gives one spelling to paths that reach the same place, so that they can be compared as text.
// Links in the part that exists are resolved and the rest is only normalised, so a folder not yet
// made works too. If the file system reports an error, the result falls back to the absolute path
// tidied as text, with links left in.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path).lexically_normal().string() : p.string();
}

// Folders listed once each, so that checking millions of frame names costs
// a lookup a name rather than a visit to the file system.
class Folders {
public:
    // A snapshot taken at the first request: names created or removed later are not seen.
    // canonical ends in a slash, so a file name can be appended to it directly.
    struct Listing {
        std::string canonical;
        std::unordered_map<std::string, bool> entries; // name: whether it is a folder
    };
    // The returned reference stays valid while other folders are added, because a std::map never
    // moves its elements. The key is the path as written, so two spellings of one folder are
    // listed twice but get the same canonical text. A folder that does not exist gives an empty
    // listing rather than an error.
    const Listing& Of(const fs::path& folder) {
        const std::string key = folder.empty() ? "." : folder.string();
        auto [it, fresh] = listings.try_emplace(key);
        if (fresh) {
            it->second.canonical = Canonical(key);
            if (it->second.canonical.empty() || it->second.canonical.back() != '/') {
                it->second.canonical += '/'; // weakly_canonical ends some folders with one
            }
            std::error_code ec;
            for (const fs::directory_entry& e : fs::directory_iterator(key, ec)) {
                it->second.entries.emplace(e.path().filename().string(), e.is_directory(ec));
            }
        }
        return it->second;
    }

private:
    std::map<std::string, Listing> listings;
};

std::string Duration(double seconds) {
    // Written as a negated comparison so that NaN is caught along with negative values, such as
    // the -1 ProgressBar passes when it has no rate yet. The upper bound also keeps the conversion
    // to long in range.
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
    // The time left assumes the average rate since construction: 30 of 120 frames after 10 s is 3
    // frames/s, so 90 more take 0:30, and 7 of the 30 cells are filled. With no frame done the
    // rate is 0 and the time shows as --:--.
    void Show(int done, int total) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = elapsed > 0 ? done / elapsed : 0;
        const double eta = rate > 0 ? (total - done) / rate : -1;
        const int width = 30;
        const int filled = total > 0 ? int(double(done) / total * width) : width;
        std::string bar(size_t(filled), '#');
        // Pads a short bar with dots and would cut one longer than the width, so the line keeps
        // its length and the carriage return overwrites the previous one.
        bar.resize(width, '.');
        std::fprintf(stderr, "\r[%s] %d/%d frames  %.1f frames/s  %s left ", bar.c_str(), done,
                     total, rate, Duration(eta).c_str());
        std::fflush(stderr);
        shown = true;
    }
    // Leaves the bar's line, which has no newline of its own, so that later text starts on a fresh
    // one. Does nothing if the bar was never drawn.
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

// Lists the frames on disk that a pattern names, sorted and without repeats. Rather than parsing
// the pattern, it reads each run of digits in a file name as a frame number, builds the pattern's
// path for that number and keeps it only if the same name comes back. Padding, prefix and
// extension are thereby all checked at once. A folder that cannot be listed gives no frames.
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
            // A minus may be a sign or plain text. In "shot-0010.exr" the first try reads -10; if
            // the pattern does not rebuild the name from that, the next position reads 10.
            size_t j = i + (name[i] == '-' ? 1 : 0);
            while (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) {
                ++j;
            }
            long long f = 0;
            // Runs longer than 10 characters, sign included, are skipped before parsing. The
            // limits passed to ParseInteger bound the number that is then narrowed to int.
            if (j - i > 10 ||
                !ParseInteger(name.substr(i, j - i), -kFrameNumberLimit, kFrameNumberLimit, f)) {
                continue;
            }
            const fs::path candidate = fs::path(pattern.Path(int(f)));
            // For the pattern "shot2.####.exr" and the file "shot2.0010.exr", the digit 2 rebuilds
            // as "shot2.0002.exr" and fails, then 0010 gives frame 10 and matches. The folder is
            // compared as well, because a frame field in the folder part makes the path of another
            // frame point elsewhere.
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

// Checks only what the option texts can tell, without looking at frames. An empty result means no
// objection.
std::string CheckRenderOptions(const RenderOptions& o) {
    std::string error;
    for (const std::string* pattern : {&o.input, &o.output}) {
        if (!pattern->empty() && !FramePattern::Parse(*pattern, error)) {
            return error;
        }
    }
    if (!o.compression.empty() && !o.output.empty()) {
        const auto out = FramePattern::Parse(o.output, error);
        // The loop above has already parsed this same non-empty pattern, so out holds a value
        // here. With no image writer for the extension the codec is not judged at this point.
        const auto writer = OIIO::ImageOutput::create(out->Path(0));
        if (writer) {
            return CheckCodec(writer->format_name(), o.compression);
        }
    }
    return "";
}

// Returns null with the reason in error when the input cannot be opened. The thread count is used
// only for a movie and the read options only for a sequence; a sequence's files are not touched by
// this function itself.
std::shared_ptr<FrameSource> OpenSource(const std::string& input, int threads, std::string& error,
                                        const ReadOptions& reading) {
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
    return std::make_shared<SequenceSource>(std::move(*pattern), reading);
}

bool IsMovieOutput(const std::string& output) {
    return IsMovieFile(output);
}

// Changes the options in place: complete frames leave o.frames, and incomplete ones stay and enter
// o.replace, which lets CheckRenderPlan accept their existing files without --overwrite. It must
// therefore run before that check. When all outputs are complete, o.frames ends up empty.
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
            // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH
            // proves it is gone; a refusal for lack of permission means it still runs, so its
            // temporary stays. The test means something only for a process number from this
            // machine, and errno has to be read straight after kill.
            if (t.thisMachine && t.pid > 0 && t.pid != getpid() && kill(pid_t(t.pid), 0) != 0 &&
                errno == ESRCH && std::remove(t.path.c_str()) == 0) {
                ++plan.temporariesRemoved;
            }
        }
    }
    return plan;
}

// Returns the first reason the job cannot run, or an empty string. The order matters: later steps
// use o.frames.front() and the parsed pattern, which the first tests establish, and folders are
// made only after every output has passed, so a refusal for an existing file leaves no new folders
// behind.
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
    for (int f : o.frames) {
        // The filters count frames from the scene's first in 32 bits.
        if (const long long index = (long long)f - o.jobFirstFrame;
            index < INT32_MIN || index > INT32_MAX) {
            return "frame " + std::to_string(f) + " lies " + std::to_string(index) +
                   " frames from the scene's first frame, more than the filters can count";
        }
    }
    if (o.input.empty()) {
        // Synthetic frames: 3 bytes a pixel, and the filters' copy of 8.
        const uint64_t needed = uint64_t(o.width) * uint64_t(o.height) * 11;
        const uint64_t limit = FrameMemoryLimit(o.workers);
        if (needed > limit) {
            return "frames of " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                   " pixels need " + ByteCount(needed) + " of memory each, more than the " +
                   ByteCount(limit) + " a frame may take here with -j " +
                   std::to_string(o.workers) + " (" + std::to_string(FramesHeld(o.workers)) +
                   " frames held at once)";
        }
    }
    Folders folders;
    // Holds only input files that exist, under their canonical folder, so an output is recognised
    // as an input even when the two patterns spell the folder differently.
    std::set<std::string> inputs;
    if (in && IsMovieFile(o.input)) {
        inputs.insert(Canonical(o.input));
    } else if (in) {
        for (int f : o.frames) {
            const fs::path p(in->Path(f));
            const Folders::Listing& l = folders.Of(p.parent_path());
            if (l.entries.count(p.filename().string()) != 0) {
                inputs.insert(l.canonical + p.filename().string());
            }
        }
    }
    std::set<std::string> dirs;
    for (int f : o.frames) {
        const std::string path = out->Path(f);
        const fs::path p(path);
        const Folders::Listing& l = folders.Of(p.parent_path());
        const std::string name = p.filename().string();
        // This comes before the tests that --overwrite relaxes, so that option never permits
        // writing over one of the job's own inputs.
        if (inputs.count(l.canonical + name) != 0) {
            return "the output \"" + path + "\" (frame " + std::to_string(f) +
                   ") would overwrite an input frame; choose another output pattern";
        }
        const auto entry = l.entries.find(name);
        if (entry != l.entries.end() && entry->second) {
            return "the output \"" + path + "\" is a folder";
        }
        // A movie is tested apart from images because o.replace does not apply to it: only
        // --overwrite lets an existing one be replaced.
        if (movie && !o.overwrite && entry != l.entries.end()) {
            return "the movie \"" + path + "\" exists; use --overwrite to replace it";
        }
        if (!o.overwrite && o.replace.count(f) == 0 && entry != l.entries.end()) {
            return "the output \"" + path + "\" (frame " + std::to_string(f) +
                   ") exists; use --overwrite to replace existing outputs";
        }
        // Gathered in a set so that a long sequence in one folder makes and tests that folder
        // once.
        dirs.insert(p.parent_path().string());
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
        // Creating a folder that already exists succeeds whatever its permissions, so write access
        // needs its own test. Adding an entry to a folder takes both write and search permission.
        if (access(d.c_str(), W_OK | X_OK) != 0) {
            return "cannot write into the output folder \"" + d +
                   "\": " + std::error_code(errno, std::generic_category()).message();
        }
    }
    return "";
}

// Lists the wanted frames whose input file is absent, in the order of o.frames. Synthetic and
// movie input, and a pattern that does not parse, give an empty list.
std::vector<int> MissingInputFrames(const RenderOptions& o) {
    std::string error;
    // A movie holds a run of frames, which the command checks against it.
    const auto in = o.input.empty() || IsMovieFile(o.input) ? std::nullopt
                                                            : FramePattern::Parse(o.input, error);
    std::vector<int> missing;
    if (!in) {
        return missing;
    }
    std::error_code ec;
    // With the field in the folder part, each frame may live in a different folder, so one listing
    // cannot serve them all and each path is looked up by itself.
    if (!in->FieldInFileName()) {
        for (int f : o.frames) {
            if (!fs::exists(in->Path(f), ec)) {
                missing.push_back(f);
            }
        }
        return missing;
    }
    // One listing of the folder for every frame.
    const fs::path folder = fs::path(in->Path(0)).parent_path();
    std::unordered_set<std::string> names;
    for (const fs::directory_entry& e :
         fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
        names.insert(e.path().filename().string());
    }
    // When no slash is found, rfind gives npos, and adding 1 wraps it to 0. For "in/shot.0001.exr"
    // the slash is at 2, so the name starts at 3. The folder part has the same length for every
    // frame, as the field lies in the file name.
    const size_t folderLength = in->Path(0).rfind('/') + 1; // 0 when there is no folder
    for (int f : o.frames) {
        if (names.count(in->Path(f).substr(folderLength)) == 0) {
            missing.push_back(f);
        }
    }
    return missing;
}

// Shortens a frame list for messages: 1, 2, 3, 7 becomes "1-3, 7". Takes its list by value because
// it sorts and removes repeats.
std::string FrameRuns(std::vector<int> frames) {
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    std::string text;
    int runs = 0;
    for (size_t i = 0; i < frames.size();) {
        size_t j = i;
        // Compared in 64 bits so that adding 1 to the largest int does not overflow.
        while (j + 1 < frames.size() && (long long)frames[j + 1] == (long long)frames[j] + 1) {
            ++j;
        }
        // After eight runs the rest is only counted, and the count is of frames, not runs: a ninth
        // run of 20 frames as the last gives " and 20 more".
        if (runs == 8) {
            text += " and " + std::to_string(frames.size() - i) + " more";
            break;
        }
        text += (runs ? ", " : "") + std::to_string(frames[i]) +
                (j > i ? "-" + std::to_string(frames[j]) : "");
        ++runs;
        i = j + 1;
    }
    return text;
}

// Lists each output folder once. If the field is in the file name, the first frame's folder stands
// for all. A pattern without a folder part gives an empty string, which callers must take as the
// current folder.
std::vector<std::string> OutputFolders(const RenderOptions& o) {
    std::string error;
    const auto out = FramePattern::Parse(o.output, error);
    std::set<std::string> folders;
    if (!out || o.frames.empty()) {
        return {};
    }
    if (out->FieldInFileName()) {
        folders.insert(fs::path(out->Path(o.frames.front())).parent_path().string());
    } else {
        for (int f : o.frames) {
            folders.insert(fs::path(out->Path(f)).parent_path().string());
        }
    }
    return std::vector<std::string>(folders.begin(), folders.end());
}

// Returns lines for the caller to show instead of printing them. A temporary that cannot be
// removed is reported and does not stop the others.
std::vector<std::string> ClearStaleTemporaries(const RenderOptions& o) {
    std::vector<std::string> said;
    for (const std::string& folder : OutputFolders(o)) {
        const StaleTemporaries stale = RemoveStaleTemporaries(folder);
        const std::string where = folder.empty() ? "." : folder;
        if (!stale.removed.empty()) {
            said.push_back("removed " + std::to_string(stale.removed.size()) + " hidden temporar" +
                           (stale.removed.size() == 1 ? "y" : "ies") + " (" +
                           ByteCount(stale.bytes) + ") that ended jobs left in " + where);
        }
        for (const std::string& f : stale.failures) {
            said.push_back("cannot remove a temporary an ended job left in " + where + ": " + f);
        }
    }
    return said;
}

// Splits the available memory evenly over the frames held at once. CheckRenderPlan and ReadingOf
// both use it, so synthetic frames and frames read from files meet the same limit.
uint64_t FrameMemoryLimit(int workers) {
    return AvailableMemory() / FramesHeld(workers);
}

ReadOptions ReadingOf(const RenderOptions& o) {
    ReadOptions reading;
    reading.part = o.part;
    reading.memoryLimit = FrameMemoryLimit(o.workers);
    return reading;
}

namespace {

// Lines on stderr from the workers and the render thread, kept whole and off the bar.
class Messages {
public:
    explicit Messages(bool barShown) : bar(barShown) {}
    // With a bar on screen the line starts with a newline, so it does not run on from the bar's
    // text. The lock keeps lines from different threads from mixing.
    void Say(const std::string& line) {
        std::lock_guard lock(mutex);
        std::fprintf(stderr, "%stempomark: %s\n", bar ? "\n" : "", Printable(line).c_str());
    }
    // A note that holds for the whole job is said once.
    void SayOnce(const std::string& line) {
        {
            std::lock_guard lock(mutex);
            if (!said.insert(line).second) {
                return;
            }
        }
        Say(line);
    }

private:
    bool bar;
    std::mutex mutex;
    std::set<std::string> said;
};

// A read or write that hangs cannot be taken back from the system; after
// this long the job says so and ends, with every finished output in place.
constexpr double kStallSeconds = 600;

// The sink a job writes into: a movie, opened and checked before any frame is
// read, or an image pattern. On failure returns nothing with the exit code.
std::unique_ptr<FrameSink> OpenSink(const RenderOptions& o, FrameSource* source, int& exitCode,
                                    Messages& messages) {
    std::string error;
    if (!IsMovieOutput(o.output)) {
        auto out = FramePattern::Parse(o.output, error);
        WriteOptions writing;
        writing.overwrite = o.overwrite;
        writing.compression = o.compression;
        writing.strict = o.strict;
        return std::make_unique<SequenceSink>(
            std::move(*out), writing, o.replace,
            [&messages](int frame, const std::string& path, const WriteReport& report) {
                for (const std::string& note : report.notes) {
                    messages.SayOnce("note: " + note);
                }
                for (const std::string& loss : report.losses) {
                    messages.Say("frame " + std::to_string(frame) + ": warning: writing \"" + path +
                                 "\": " + loss + " (--strict refuses such frames)");
                }
            });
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
        m.shape = FrameShape{o.width, o.height, PixelType::UInt8, 3, "", ""};
    } else if (!source->Shape(o.frames.front(), m.shape, error)) {
        std::fprintf(stderr, "tempomark: frame %d: %s\n", o.frames.front(), error.c_str());
        exitCode = 1;
        return nullptr;
    }
    bool badSetting = false;
    auto writer = MovieWriter::Open(m, error, badSetting);
    if (!writer) {
        std::fprintf(stderr, "tempomark: %s\n", error.c_str());
        // Exit code 2 marks a setting the user can correct, 1 any other failure to open the movie.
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

// Without a source the frame is drawn rather than read. Its position counts from the job's first
// frame and the clip length includes both ends, so a job from 1 to 10 has length 10 and frame 1 is
// at 0. 64-bit arithmetic keeps extreme frame numbers from overflowing.
bool LoadJobFrame(const RenderOptions& o, FrameSource* source, int frame, Frame& f,
                  std::string& error) {
    if (source == nullptr) {
        const long long clipLength = (long long)o.jobLastFrame - o.jobFirstFrame + 1;
        f = MakeSyntheticFrame(o.width, o.height, (long long)frame - o.jobFirstFrame, clipLength);
        if (!f.bitmap) {
            error = "out of memory for a " + std::to_string(o.width) + "x" +
                    std::to_string(o.height) + " frame";
            return false;
        }
        return true;
    }
    return source->Read(frame, f, error);
}

namespace {

// The filters stamp the frame, each once, with host's time at the frame.
void StampFrame(const RenderOptions& o, size_t lane, HostInterface& host,
                const std::vector<ImageFilter*>& filters, std::vector<ImageFilterInfo>& infos,
                int frame, Frame& f) {
    // The command has checked that every frame's ticks fit the host's time.
    const TimeValue t = FrameTicks(o.frameRate, frame).value_or(0);
    // Interactive dialogs hear of a move only when there is one.
    if (host.GetTime() != t) {
        host.SetTime(t);
    }
    // Filters hold pointers into infos, so its elements must not move between frames. Once the
    // vector has one entry per filter this does nothing; RunRender sizes it beforehand, and other
    // callers should keep the same vector for a chain.
    infos.resize(filters.size());
    DisplayWindowView view(f);
    if (o.beforeFilters) {
        o.beforeFilters(lane, frame, f, view.DisplayWidth(), view.DisplayHeight());
    }
    // The chain runs in order on one bitmap. Source and record have to be set before RenderFrame,
    // which takes neither as an argument.
    for (size_t i = 0; i < filters.size(); ++i) {
        infos[i].jobFirstFrame = o.jobFirstFrame;
        infos[i].jobLastFrame = o.jobLastFrame;
        infos[i].jobFrameIndex =
            int((long long)frame - o.jobFirstFrame); // within 32 bits: see the plan
        filters[i]->SetSource(f.bitmap.get());
        filters[i]->SetFilterInfo(&infos[i]);
        filters[i]->RenderFrame(nullptr);
        // The bitmap goes to a writer next; no filter may keep reaching it.
        filters[i]->SetSource(nullptr);
    }
    view.Finish();
}

} // namespace

// Stamps one frame outside the pipeline, as lane 0 and with the process's own host interface
// rather than a lane's.
void RenderJobFrame(const RenderOptions& o, const std::vector<ImageFilter*>& filters,
                    std::vector<ImageFilterInfo>& infos, int frame, Frame& f) {
    StampFrame(o, 0, *GetHostInterface(), filters, infos, frame, f);
}

namespace {

// The shape of the job's first frame, and the formats its library reads and writes.
bool JobShape(const RenderOptions& o, FrameSource* source, FrameShape& shape,
              std::string& outputFormat, std::string& error) {
    if (source == nullptr) {
        shape = FrameShape{o.width, o.height, PixelType::UInt8, 3, "", ""};
    } else if (!source->Shape(o.frames.front(), shape, error)) {
        return false;
    }
    if (!IsMovieOutput(o.output)) {
        std::string ignored;
        const auto out = FramePattern::Parse(o.output, ignored);
        if (auto writer = out ? OIIO::ImageOutput::create(out->Path(o.frames.front())) : nullptr) {
            outputFormat = writer->format_name();
        }
    }
    return true;
}

// A render lane: a chain of filters with its own host interface and job records.
struct Lane {
    std::vector<ImageFilter*> filters;
    std::vector<ImageFilterInfo> infos; // one a filter: each keeps the pointer it was given
    HostInterface host;
};

} // namespace

RenderResult RunRender(const RenderOptions& o, const std::vector<ImageFilter*>& filters) {
    return RunRender(o, std::vector<std::vector<ImageFilter*>>{filters});
}

// Runs the whole job and returns its counts and exit code. It expects a plan CheckRenderPlan has
// accepted, with at least one frame. Opening the source, reading the shape and opening the sink
// can each end it early with a message; after that, failures come back through the pipeline's
// statistics.
RenderResult RunRender(const RenderOptions& o,
                       const std::vector<std::vector<ImageFilter*>>& chains) {
    RenderResult result;
    std::string error;
    const bool movie = IsMovieOutput(o.output);
    Messages messages(o.progress && !o.quiet);
    std::shared_ptr<FrameSource> source = o.source;
    if (!source && !o.input.empty()) {
        source = OpenSource(o.input, o.workers, error, ReadingOf(o));
        if (!source) {
            std::fprintf(stderr, "tempomark: %s\n", error.c_str());
            result.exitCode = 1;
            return result;
        }
    }
    FrameShape shape;
    std::string outputFormat;
    if (!JobShape(o, source.get(), shape, outputFormat, error)) {
        std::fprintf(stderr, "tempomark: frame %d: %s\n", o.frames.front(), error.c_str());
        result.exitCode = 1;
        return result;
    }
    // Opened before resources are planned, because the sink's PictureBytes enters the request.
    std::unique_ptr<FrameSink> sink = OpenSink(o, source.get(), result.exitCode, messages);
    if (!sink) {
        return result;
    }
    ResourceRequest request;
    request.threads = o.workers;
    request.fitToMemory = o.fitWorkersToMemory;
    request.framesAtOnce = o.framesAtOnce;
    // A lane needs a chain of its own, so asking for 8 lanes with 4 chains requests 4.
    request.renderLanes = std::min<int>(o.renderLanes > 0 ? o.renderLanes : int(chains.size()),
                                        int(std::max<size_t>(1, chains.size())));
    request.frame = shape;
    request.inputFormat = shape.format;
    request.outputFormat = outputFormat;
    // The input's compression is passed on only when the output has the same format, as a codec
    // name from one format need not mean anything in another.
    request.compression = outputFormat == shape.format ? shape.compression : "";
    request.movieOut = movie;
    request.pictureBytes = sink->PictureBytes();
    result.resources = PlanResources(request);
    const JobResources& plan = result.resources;
    if (o.verbose) {
        std::printf("Job: %s\n", plan.Describe().c_str());
        std::fflush(stdout);
    }
    ConfigureImageLibrary(plan.libraryThreads);
    // Pixels of frames that are done wait for the next ones, up to what the frames in flight hold.
    KeepFramePixels(plan.memory.budget);
    // The library's threads and the kept pixels are settings beyond this job, so the destructor
    // puts them back on every return from here on.
    struct Restore {
        ~Restore() {
            KeepFramePixels(0);
            ConfigureImageLibrary();
        }
    } restore;

    if (source) {
        source->Plan(o.frames);
    }
    // The command has checked that every frame's ticks fit the host's time.
    const auto ticks = [&](int frame) { return FrameTicks(o.frameRate, frame).value_or(0); };
    const Interval range(ticks(o.jobFirstFrame), ticks(o.jobLastFrame));
    HostInterface* ip = GetHostInterface();
    ip->SetFrameRate(o.frameRate);
    ip->SetAnimRange(range);

    // Held by pointer so that each lane, with the host and records others point to, stays at its
    // address while the vector grows.
    std::vector<std::unique_ptr<Lane>> lanes;
    // Makes one lane even when there are no chains, so the render step has one to index; its
    // filter list is then empty.
    for (size_t l = 0; l < std::max<size_t>(1, chains.size()); ++l) {
        auto lane = std::make_unique<Lane>();
        if (l < chains.size()) {
            lane->filters = chains[l];
        }
        lane->infos.resize(lane->filters.size());
        lane->host.SetFrameRate(o.frameRate);
        lane->host.SetAnimRange(range);
        lanes.push_back(std::move(lane));
    }
    ProgressBar bar;

    Pipeline job;
    job.frames = o.frames;
    job.workers = plan.workers;
    // The render callback indexes lanes with the number it is given, so the pipeline must not open
    // more than were built.
    job.renderLanes = std::min<int>(plan.renderLanes, int(lanes.size()));
    // Lanes asked for by number are open from the start; otherwise they open
    // as the render holds the job up.
    job.lanesAtStart = o.renderLanes > 0 ? job.renderLanes : 1;
    // A movie's frames go into one stream and have to arrive in sequence, while image files can be
    // finished in any order.
    job.writeInOrder = movie;
    job.memory = plan.memory;
    job.keepGoing = o.keepGoing;
    job.cancel = o.cancel;
    // Prepare runs only on a frame that was read, and a failure of either fails the frame with its
    // reason in why.
    job.decode = [&](int frame, Frame& f, std::string& why) {
        return LoadJobFrame(o, source.get(), frame, f, why) && sink->Prepare(f, why);
    };
    job.render = [&](int l, int frame, Frame& f, std::string&) {
        Lane& lane = *lanes[size_t(l)];
        // The filters on this thread see the lane's host.
        HostInterfaceScope scope(lane.host);
        StampFrame(o, size_t(l), lane.host, lane.filters, lane.infos, frame, f);
        return true;
    };
    job.encode = [&](int frame, const Frame& f, std::string& why) {
        return sink->Write(frame, f, why);
    };
    job.report = [&](const FrameFailure& failure) {
        // Only failures whose text begins with "cannot read" are marked as skipped, so this
        // wording has to stay in step with the messages the sources produce.
        messages.Say(
            "frame " + std::to_string(failure.frame) + ": " + failure.what +
            (o.keepGoing && failure.what.rfind("cannot read", 0) == 0 ? " (skipped)" : ""));
    };
    job.stallSeconds = kStallSeconds;
    std::string ignored;
    const auto inputs = IsMovieFile(o.input) ? std::nullopt : FramePattern::Parse(o.input, ignored);
    // A thread stuck in a system call cannot be joined, so the process ends through _Exit, which
    // runs no destructors or exit handlers. Standard output is flushed by hand because that exit
    // may not do it.
    job.stalled = [&](int frame, bool isRead, double seconds) {
        const std::string path =
            isRead ? (inputs ? inputs->Path(frame) : o.input) : sink->Name(frame);
        messages.Say("frame " + std::to_string(frame) + ": " + (isRead ? "reading" : "writing") +
                     " \"" + path + "\" has taken " + std::to_string(int(seconds)) +
                     " s and does not end; the job stops (finished outputs are complete)");
        std::fflush(stdout);
        std::_Exit(1);
    };
    if (o.progress && !o.quiet) {
        job.progress = [&](int done, int total) { bar.Show(done, total); };
    }
    result.stats = RunPipeline(job);
    if (o.progress && !o.quiet) {
        bar.End();
    }
    if (o.verbose) {
        std::printf("Render lanes: %d opened, %d of them stamped, of at most %d\n",
                    result.stats.lanesOpened, result.stats.lanesUsed, job.renderLanes);
        std::printf("Frames in flight: at most %zu at once, holding at most %s of the %s allowed\n",
                    result.stats.mostInFlight, ByteCount(result.stats.mostHeld).c_str(),
                    ByteCount(job.memory.budget).c_str());
    }
    PipelineStats& s = result.stats;
    // Finish is called only after a run with no failure and no interruption. If it fails, nothing
    // counts as written, the error is booked on the last frame, and the summary below is skipped.
    if (!s.interrupted && s.failures.empty() && !sink->Finish(error)) {
        messages.Say(error);
        s.failures.push_back(FrameFailure{o.frames.back(), error});
        s.written = 0;
        result.exitCode = 1;
        return result;
    }
    // Taken before the movie case sets written to 0, so the summary still tells how many frames
    // had been encoded.
    const int done = s.written;
    if (!s.failures.empty() || s.interrupted) {
        sink->Abandon();
        if (movie) {
            s.written = 0; // nothing of a movie stays behind
        }
    }
    s.skipped += o.missingSkipped;
    // Counts what was asked for: 97 frames in the job and 3 missing inputs make 100.
    const size_t planned = o.frames.size() + size_t(o.missingSkipped);
    const char* verb = movie ? "encoded" : "written";
    const char* after = movie ? "; no movie written" : "";
    // Interruption is tested first, so it decides the message and exit code even when frames
    // failed too. 130 is the shell's convention for a program ended by Ctrl-C, 128 plus signal 2.
    if (s.interrupted) {
        std::fprintf(stderr, "tempomark: interrupted after %d of %zu frames%s\n", done, planned,
                     after);
        // Missing inputs alone also lead to exit code 1 in the branch below, even when every
        // remaining frame was written, so a script can tell that the sequence has gaps.
        result.exitCode = 130;
    } else if (!s.failures.empty() || o.missingSkipped > 0) {
        std::string what;
        if (!s.failures.empty()) {
            what = std::to_string(s.failures.size()) + " failed";
        }
        if (o.missingSkipped > 0) {
            what += (what.empty() ? "" : ", ") + std::to_string(o.missingSkipped) +
                    (o.missingSkipped == 1 ? " input missing" : " inputs missing");
        }
        std::fprintf(stderr, "tempomark: %d of %zu frames %s; %s%s%s\n", done, planned, verb,
                     what.c_str(), s.stopped ? ", job stopped" : "", after);
        result.exitCode = 1;
    }
    return result;
}

} // namespace tempomark
