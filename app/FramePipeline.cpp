#include "app/FramePipeline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tempomark {

namespace {

enum class SlotState {
    Waiting,
    Decoding,
    Decoded,
    DecodeFailed,
    Rendering,
    Rendered,
    Encoding,
    Done,
    Failed,
    Skipped
};

struct Slot {
    SlotState state = SlotState::Waiting;
    Frame frame;
    std::string error;
    std::chrono::steady_clock::time_point since{}; // when its read or write began
    bool stallReported = false;
};

class Runner {
public:
    explicit Runner(const Pipeline& j) : job(j), slots(j.frames.size()) {}

    PipelineStats Run() {
        const int workerCount = std::max(1, job.workers);
        // A lane renders on a worker: more lanes than workers could never all run.
        laneBusy.assign(size_t(std::clamp(job.renderLanes, 1, workerCount)), false);
        laneRendered.assign(laneBusy.size(), false);
        while (lanesOpen < std::min<int>(job.lanesAtStart, int(laneBusy.size())) &&
               RoomForLanes(lanesOpen + 1)) {
            ++lanesOpen;
        }
        std::vector<std::thread> pool;
        for (int i = 0; i < workerCount; ++i) {
            pool.emplace_back([this] { Work(); });
        }
        Supervise();
        {
            std::unique_lock lock(mutex);
            closing = true;
        }
        wake.notify_all();
        for (std::thread& t : pool) {
            t.join();
        }
        std::unique_lock lock(mutex);
        Harvest(true);
        std::vector<FrameFailure> told = TakeReports();
        lock.unlock();
        Tell(told);
        Progress(true);
        stats.lanesOpened = lanesOpen;
        stats.lanesUsed = int(std::count(laneRendered.begin(), laneRendered.end(), true));
        return stats;
    }

private:
    bool Cancelled() const { return job.cancel != nullptr && job.cancel->load(); }
    static double Since(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    size_t InFlight() const { return nextDecode - finished; }

    // What the open lanes hold, with `frames` in flight and `transfers` of
    // them being read or written. A frame's pixels count for as long as it is
    // in flight; the buffers to read or write one for as long as the job
    // runs, as many as were ever in use at once: they go back to the heap,
    // where the pixel blocks of the next frames would otherwise take them.
    size_t Held(size_t frames, size_t transfers) const {
        const PipelineMemory& m = job.memory;
        return frames * m.frameCost + std::max(mostMoving, transfers) * m.ioCost +
               size_t(lanesOpen) * m.laneCost;
    }
    size_t Held() const { return Held(InFlight(), moving); }

    // Whether `frames` in flight, `transfers` of them read or written, and
    // `more` beside fit in the budget. With no budget, frames are counted.
    bool Within(size_t frames, size_t transfers, size_t more = 0) const {
        return job.memory.budget == 0 || Held(frames, transfers) + more <= job.memory.budget;
    }

    // A lane opens only with room beside it for one read or write at least,
    // so that with nothing else read or written a frame can always go out.
    bool RoomForOneMoreLane() const {
        return Within(InFlight(), std::max<size_t>(moving, 1), job.memory.laneCost);
    }

    // Whether one more frame may be read (it comes into flight) or written.
    bool RoomToRead() const { return Within(InFlight() + 1, moving + 1); }
    bool RoomToWrite() const { return Within(InFlight(), moving + 1); }

    // Whether `lanes` lanes leave room for a frame each and one more being
    // read, beside the buffers of as many reads and writes as ran at once.
    bool RoomForLanes(int lanes) const {
        const PipelineMemory& m = job.memory;
        return m.budget == 0 || size_t(lanes) * m.laneCost + size_t(lanes + 1) * m.frameCost +
                                        std::max<size_t>(mostMoving, 1) * m.ioCost <=
                                    m.budget;
    }

    void NoteHeld() {
        stats.mostInFlight = std::max(stats.mostInFlight, InFlight());
        mostMoving = std::max(mostMoving, moving);
        stats.mostHeld = std::max(stats.mostHeld, Held());
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!stopping && Cancelled()) {
                stats.interrupted = true;
                Stop(false);
            }
            size_t i = 0;
            int lane = 0;
            if (TakeEncode(i)) {
                Encode(lock, i);
            } else if (TakeRender(i, lane)) {
                Render(lock, i, lane);
            } else if (TakeDecode(i)) {
                Decode(lock, i);
            } else if (closing) {
                return;
            } else if (!OpenLaneForWaitingFrame()) {
                wake.wait(lock);
            }
        }
    }

    // Encoding comes first: it frees memory and finishes frames.
    bool TakeEncode(size_t& i) {
        // A write goes through when nothing else is read or written.
        if (writesStopped || (moving > 0 && !RoomToWrite())) {
            return false;
        }
        if (!job.writeInOrder) {
            if (encodes.empty()) {
                return false;
            }
            i = encodes.front();
            encodes.pop_front();
            return true;
        }
        while (nextWrite < slots.size() && slots[nextWrite].state == SlotState::Skipped) {
            ++nextWrite;
        }
        if (nextWrite == slots.size() || slots[nextWrite].state != SlotState::Rendered) {
            return false;
        }
        i = nextWrite++;
        return true;
    }

    // The next frame in order goes to the first free open lane.
    bool TakeRender(size_t& i, int& lane) {
        renderWaiting = false;
        while (!stopping && nextRender < slots.size()) {
            Slot& s = slots[nextRender];
            if (s.state == SlotState::DecodeFailed) {
                Fail(nextRender, s.error);
                Drop(nextRender);
                ++nextRender;
                if (!job.keepGoing) {
                    Stop(true);
                    return false;
                }
                ++stats.skipped;
                continue;
            }
            if (s.state != SlotState::Decoded) {
                return false;
            }
            for (int l = 0; l < lanesOpen; ++l) {
                if (!laneBusy[size_t(l)]) {
                    laneBusy[size_t(l)] = true;
                    lane = l;
                    i = nextRender++;
                    s.state = SlotState::Rendering;
                    return true;
                }
            }
            renderWaiting = true;
            return false;
        }
        return false;
    }

    bool TakeDecode(size_t& i) {
        if (stopping || laneWanted || nextDecode >= slots.size()) {
            return false;
        }
        const PipelineMemory& m = job.memory;
        if (m.budget == 0 ? InFlight() >= FramesHeld(job.workers)
                          // A frame however large goes through when nothing else is held.
                          : InFlight() > 0 && !RoomToRead()) {
            return false;
        }
        i = nextDecode++;
        ++moving;
        slots[i].state = SlotState::Decoding;
        NoteHeld();
        return true;
    }

    // A worker with nothing to do while the next frame waits for a busy lane:
    // the render holds the job up, so another lane opens when the memory
    // allows it; meanwhile no new frame is read, so that it soon does.
    bool OpenLaneForWaitingFrame() {
        if (!renderWaiting || stopping || lanesOpen >= int(laneBusy.size())) {
            return false;
        }
        // Judged from the mean of each step done so far, as soon as one frame
        // has been read and one stamped: a job's first frames are read all at
        // once and then queue for the render, so waiting for a whole round to
        // go through would stamp that round on one lane.
        if (renders < 1 || reads < 1) {
            return false;
        }
        const double render = renderSeconds / renders;
        const double read = readSeconds / reads;
        // Until a write is timed, it is taken to be as long as a read.
        const double io = read + (writes > 0 ? writeSeconds / writes : read);
        const double share = render / (render + io);
        const double needed = share * double(std::max(1, job.workers));
        // Frames wait for a lane now and then whatever the job: a lane opens
        // only when the render is a fair part of the work (half a worker's
        // worth or more) and either the steady share needs more lanes than
        // are open or more frames wait for the render than the open lanes
        // take at a time.
        size_t waiting = 0;
        for (size_t k = nextRender; k < nextDecode; ++k) {
            waiting += slots[k].state == SlotState::Decoded ? 1 : 0;
        }
        if (needed < 0.5 || (double(lanesOpen) >= needed && waiting <= size_t(lanesOpen))) {
            return false;
        }
        if (!RoomForLanes(lanesOpen + 1)) {
            return false;
        }
        if (!RoomForOneMoreLane()) {
            laneWanted = true;
            return false;
        }
        ++lanesOpen;
        laneWanted = false;
        NoteHeld();
        return true;
    }

    void Decode(std::unique_lock<std::mutex>& lock, size_t i) {
        slots[i].since = std::chrono::steady_clock::now();
        ++busy;
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        Frame frame;
        std::string error;
        const bool ok = job.decode(job.frames[i], frame, error);
        const double took = Since(start);
        lock.lock();
        readSeconds += took;
        ++reads;
        --busy;
        --moving;
        Slot& s = slots[i];
        s.frame = std::move(frame);
        s.error = std::move(error);
        s.state = ok ? SlotState::Decoded : SlotState::DecodeFailed;
        if (stopping) {
            Drop(i); // it will not be rendered
        }
        Changed();
    }

    void Render(std::unique_lock<std::mutex>& lock, size_t i, int lane) {
        ++busy;
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const bool ok = job.render(lane, job.frames[i], slots[i].frame, error);
        const double took = Since(start);
        lock.lock();
        renderSeconds += took;
        ++renders;
        --busy;
        laneBusy[size_t(lane)] = false;
        laneRendered[size_t(lane)] = true;
        if (!ok) {
            Fail(i, error);
            Drop(i);
            Stop(true);
        } else {
            slots[i].state = SlotState::Rendered;
            if (!job.writeInOrder) {
                encodes.push_back(i);
            }
        }
        Changed();
    }

    void Encode(std::unique_lock<std::mutex>& lock, size_t i) {
        Slot& s = slots[i];
        s.state = SlotState::Encoding;
        s.since = std::chrono::steady_clock::now();
        ++busy;
        ++moving;
        NoteHeld();
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const bool ok = job.encode(job.frames[i], s.frame, error);
        s.frame = Frame(); // its pixels go back for the next frame
        const double took = Since(start);
        lock.lock();
        writeSeconds += took;
        ++writes;
        --busy;
        --moving;
        s.state = ok ? SlotState::Done : SlotState::Failed;
        s.error = std::move(error);
        ++finished;
        Changed();
    }

    // A frame finished or changed state: a lane that waits for room may open,
    // and the caller and every idle worker look again.
    void Changed() {
        if (laneWanted) {
            // More reads and writes at once since the lane was asked for may
            // have left it no room at all; then reading goes on without it.
            if (!RoomForLanes(lanesOpen + 1)) {
                laneWanted = false;
            } else if (RoomForOneMoreLane()) {
                ++lanesOpen;
                laneWanted = false;
                NoteHeld();
            }
        }
        wake.notify_all();
        done.notify_all();
    }

    // Frames not yet read are dropped; those being read or written finish, and
    // a finished output is kept: it is complete. After a bad input the frames
    // already rendered are still written, so a rerun can start from the failure.
    void Stop(bool writeRendered) {
        stopping = true;
        stats.stopped = true;
        laneWanted = false;
        if (!writeRendered) {
            writesStopped = true;
        }
        for (size_t i = nextRender; i < nextDecode; ++i) {
            if (slots[i].state == SlotState::Decoded || slots[i].state == SlotState::DecodeFailed) {
                Drop(i);
            }
        }
        Changed();
    }

    // A frame that will not be written: counts as finished for the window.
    void Drop(size_t i) {
        slots[i].frame = Frame();
        slots[i].state = SlotState::Skipped;
        ++finished;
    }

    void Fail(size_t i, const std::string& what) {
        FrameFailure f{job.frames[i], what};
        reports.push_back(f);
        stats.failures.push_back(std::move(f));
    }

    std::vector<FrameFailure> TakeReports() { return std::exchange(reports, {}); }

    void Tell(const std::vector<FrameFailure>& told) {
        if (job.report) {
            for (const FrameFailure& f : told) {
                job.report(f);
            }
        }
    }

    void Progress(bool force) {
        if (!job.progress) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (force || now - lastProgress > std::chrono::milliseconds(100)) {
            lastProgress = now;
            int count = 0;
            {
                std::lock_guard lock(mutex);
                count = stats.written + stats.skipped;
            }
            job.progress(count, int(slots.size()));
        }
    }

    // Counts finished writes in frame order; a failed write stops the job. At
    // the end (all) it also passes over frames that never finished.
    void Harvest(bool all = false) {
        while (reported < slots.size()) {
            Slot& s = slots[reported];
            if (s.state == SlotState::Done) {
                ++stats.written;
            } else if (s.state == SlotState::Failed) {
                Fail(reported, s.error);
                if (!stopping) {
                    Stop(false); // an output that cannot be written stops the job
                }
            } else if (s.state != SlotState::Skipped && !all) {
                return;
            }
            ++reported;
        }
    }

    bool WriteWaiting() const {
        if (writesStopped) {
            return false;
        }
        if (!job.writeInOrder) {
            return !encodes.empty();
        }
        for (size_t i = nextWrite; i < slots.size(); ++i) {
            if (slots[i].state != SlotState::Skipped) {
                return slots[i].state == SlotState::Rendered;
            }
        }
        return false;
    }

    // A read or write that has run far too long is told once; the callback
    // may end the process, as such a call may never return.
    void WatchForStalls(std::unique_lock<std::mutex>& lock) {
        if (job.stallSeconds <= 0 || !job.stalled) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = reported; i < nextDecode; ++i) {
            Slot& s = slots[i];
            const bool reading = s.state == SlotState::Decoding;
            if ((!reading && s.state != SlotState::Encoding) || s.stallReported) {
                continue;
            }
            const double seconds = std::chrono::duration<double>(now - s.since).count();
            if (seconds > job.stallSeconds) {
                s.stallReported = true;
                lock.unlock();
                job.stalled(job.frames[i], reading, seconds);
                lock.lock();
            }
        }
    }

    // The caller's thread: tells failures and progress, and watches for the
    // cancel flag, for reads and writes that never end, and for the end.
    void Supervise() {
        std::unique_lock lock(mutex);
        for (;;) {
            WatchForStalls(lock);
            Harvest();
            if (Cancelled() && !stopping) {
                stats.interrupted = true;
                Stop(false);
            }
            const bool ended =
                busy == 0 && !WriteWaiting() && (stopping || finished == slots.size());
            std::vector<FrameFailure> told = TakeReports();
            lock.unlock();
            Tell(told);
            if (ended) {
                return;
            }
            Progress(false);
            lock.lock();
            done.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

    const Pipeline& job;
    std::vector<Slot> slots;
    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<size_t> encodes; // rendered frames, for writes in any order
    std::vector<bool> laneBusy, laneRendered;
    // Time the workers spent on each step, and how many of each.
    double renderSeconds = 0, readSeconds = 0, writeSeconds = 0;
    int renders = 0, reads = 0, writes = 0;
    std::vector<FrameFailure> reports; // failures not yet told
    size_t nextDecode = 0, nextRender = 0, nextWrite = 0, finished = 0, reported = 0;
    int busy = 0, lanesOpen = 1;
    size_t moving = 0, mostMoving = 0; // frames being read or written, now and at most
    bool closing = false, stopping = false, writesStopped = false;
    bool renderWaiting = false, laneWanted = false;
    PipelineStats stats;
    std::chrono::steady_clock::time_point lastProgress{};
};

} // namespace

PipelineStats RunPipeline(const Pipeline& job) {
    Runner runner(job);
    return runner.Run();
}

} // namespace tempomark
