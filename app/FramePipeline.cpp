#include "app/FramePipeline.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace tempomark {

namespace {

enum class SlotState {
    Waiting,
    Decoding,
    Decoded,
    DecodeFailed,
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
        // Enough frames in flight to keep every worker busy on both sides of the render.
        window = FramesHeld(workerCount);
        std::vector<std::thread> pool;
        for (int i = 0; i < workerCount; ++i) {
            pool.emplace_back([this] { Work(); });
        }
        RenderInOrder();
        {
            std::unique_lock lock(mutex);
            closing = true;
        }
        wake.notify_all();
        for (std::thread& t : pool) {
            t.join();
        }
        std::unique_lock lock(mutex);
        Harvest(lock, slots.size(), true);
        lock.unlock();
        Progress(true);
        return stats;
    }

private:
    bool Cancelled() const { return job.cancel != nullptr && job.cancel->load(); }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return closing || !encodes.empty() || !decodes.empty(); });
            // Encoding first: it frees memory and finishes frames.
            if (!encodes.empty()) {
                const size_t i = encodes.front();
                encodes.pop_front();
                slots[i].state = SlotState::Encoding;
                slots[i].since = std::chrono::steady_clock::now();
                ++busy;
                lock.unlock();
                std::string error;
                const bool ok = job.encode(job.frames[i], slots[i].frame, error);
                slots[i].frame.bitmap.reset();
                lock.lock();
                slots[i].state = ok ? SlotState::Done : SlotState::Failed;
                slots[i].error = std::move(error);
                ++finished;
                --busy;
                done.notify_all();
                continue;
            }
            if (!decodes.empty()) {
                const size_t i = decodes.front();
                decodes.pop_front();
                slots[i].state = SlotState::Decoding;
                slots[i].since = std::chrono::steady_clock::now();
                ++busy;
                lock.unlock();
                Frame frame;
                std::string error;
                const bool ok = job.decode(job.frames[i], frame, error);
                lock.lock();
                slots[i].frame = std::move(frame);
                slots[i].error = std::move(error);
                slots[i].state = ok ? SlotState::Decoded : SlotState::DecodeFailed;
                --busy;
                done.notify_all();
                continue;
            }
            if (closing) {
                return;
            }
        }
    }

    void Submit() {
        while (nextDecode < slots.size() && nextDecode - finished < window && !stopping) {
            decodes.push_back(nextDecode++);
            wake.notify_one();
        }
    }

    // Frames not yet read are dropped; those being read or written finish, and
    // a finished output is kept: it is complete. After a bad input the frames
    // already rendered are still written, so a rerun can start from the failure.
    void Stop(bool writeRendered = false) {
        stopping = true;
        stats.stopped = true;
        decodes.clear();
        if (!writeRendered) {
            encodes.clear();
        }
    }

    void Fail(size_t i, const std::string& what) {
        FrameFailure f{job.frames[i], what};
        if (job.report) {
            job.report(f);
        }
        stats.failures.push_back(std::move(f));
    }

    void Progress(bool force) {
        if (!job.progress) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (force || now - lastProgress > std::chrono::milliseconds(100)) {
            lastProgress = now;
            job.progress(stats.written + stats.skipped, int(slots.size()));
        }
    }

    // Counts finished writes in frame order up to limit; a failed write stops the
    // job. At the end (all) it also passes over frames that never finished.
    void Harvest(std::unique_lock<std::mutex>&, size_t limit, bool all = false) {
        while (reported < limit) {
            Slot& s = slots[reported];
            if (s.state == SlotState::Done) {
                ++stats.written;
            } else if (s.state == SlotState::Failed) {
                Fail(reported, s.error);
                if (!stopping) {
                    Stop(); // an output that cannot be written stops the job
                }
            } else if (s.state != SlotState::Skipped && !all) {
                return;
            }
            ++reported;
        }
    }

    // A frame that will not be written: counts as finished for the window.
    void Drop(size_t i) {
        slots[i].frame = Frame();
        slots[i].state = SlotState::Skipped;
        ++finished;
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

    void Wait(std::unique_lock<std::mutex>& lock, size_t harvestLimit) {
        done.wait_for(lock, std::chrono::milliseconds(100));
        WatchForStalls(lock);
        Harvest(lock, harvestLimit);
        // Writes that finished make room for the frames still to be read.
        Submit();
        lock.unlock();
        Progress(false);
        lock.lock();
        if (Cancelled() && !stopping) {
            stats.interrupted = true;
            Stop();
        }
    }

    void RenderInOrder() {
        std::unique_lock lock(mutex);
        for (size_t i = 0; i < slots.size() && !stopping; ++i) {
            if (Cancelled()) {
                stats.interrupted = true;
                Stop();
                break;
            }
            Submit();
            while (!stopping && (slots[i].state == SlotState::Waiting ||
                                 slots[i].state == SlotState::Decoding)) {
                Wait(lock, i);
            }
            Harvest(lock, i);
            if (stopping) {
                break;
            }
            if (slots[i].state == SlotState::DecodeFailed) {
                Fail(i, slots[i].error);
                Drop(i);
                if (!job.keepGoing) {
                    Stop(true);
                    break;
                }
                ++stats.skipped;
                continue;
            }
            lock.unlock();
            std::string error;
            const bool ok = job.render(job.frames[i], slots[i].frame, error);
            lock.lock();
            if (!ok) {
                Fail(i, error);
                Drop(i);
                Stop(true);
                break;
            }
            slots[i].state = SlotState::Rendered;
            encodes.push_back(i);
            wake.notify_one();
            lock.unlock();
            Progress(false);
            lock.lock();
        }
        // Wait for the reads and writes still running.
        while (busy > 0 || !encodes.empty()) {
            Wait(lock, slots.size());
        }
    }

    const Pipeline& job;
    std::vector<Slot> slots;
    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<size_t> decodes, encodes;
    size_t nextDecode = 0, finished = 0, window = 4, reported = 0;
    int busy = 0;
    bool closing = false, stopping = false;
    PipelineStats stats;
    std::chrono::steady_clock::time_point lastProgress{};
};

} // namespace

PipelineStats RunPipeline(const Pipeline& job) {
    Runner runner(job);
    return runner.Run();
}

} // namespace tempomark
