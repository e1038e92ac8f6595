/*
 * Provides an output sink with no device behind it. A thread wakes every 20 ms and pulls from the
 * RenderSource as many frames as the elapsed time at the current rate would have played, then
 * throws them away. start, pause and setRate share last_, carry_ and rate_ with that thread under
 * one mutex. Volume, flush and wake do nothing, and queuedFrames is always 0 because nothing is
 * held.
 */
#include "playback/engine/NullOutput.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kes::engine {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(20);

class NullSink : public OutputSink {
public:
    NullSink(std::uint32_t rate, RenderSource &source)
        : source_(source)
        , rate_(rate)
    {
        // Started in the body, after every member is initialised, so run never sees members that
        // are not yet set.
        thread_ = std::thread([this] { run(); });
    }

    ~NullSink() override
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wakeup_.notify_all();
        // Setting quit_ under the lock and notifying ends the thread's wait at once instead of
        // after the tick.
        thread_.join();
    }

    void start() override
    {
        {
            std::lock_guard lock(mutex_);
            running_ = true;
            // Elapsed time counts from start, so the time spent paused is never consumed.
            last_ = Clock::now();
            carry_ = 0;
        }
        wakeup_.notify_all();
    }

    void pause() override
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }

    void flush() override { }

    void setRate(std::uint32_t rate) override
    {
        std::lock_guard lock(mutex_);
        // 10 ms at 44100 Hz before a switch to 22050 Hz is charged as 441 frames, not 220.5.
        consumeElapsed(); // time so far at the old rate
        rate_ = rate;
    }

    void setVolume(float) override { }
    void wake() override { }
    std::int64_t queuedFrames() const override { return 0; }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            // Wakes after each tick, or at once when quit_ is set.
            wakeup_.wait_for(lock, kTick, [this] { return quit_; });
            if (running_ && !quit_)
                consumeElapsed();
        }
    }

    // Takes the frames a device would have played since the last call; a
    // shortage is dropped, as a device plays silence meanwhile.
    void consumeElapsed()
    {
        if (!running_)
            return;
        const auto now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        // carry_ keeps the fractional frame: 0.0201 s at 44100 Hz is 886.41 frames, so 886 are
        // taken and 0.41 is carried.
        carry_ += seconds * rate_;
        auto frames = static_cast<std::size_t>(carry_);
        carry_ -= double(frames);
        while (frames > 0) {
            // Pulls at most 4096 frames at a time, which bounds the size of scratch_.
            const std::size_t chunk = std::min<std::size_t>(frames, 4096);
            scratch_.resize(chunk * 2);
            const std::size_t got = source_.render(scratch_.data(), chunk);
            frames -= chunk;
            // When the source runs short, the rest of the frames due are dropped rather than owed.
            if (got < chunk)
                break;
        }
    }

    RenderSource &source_;
    std::mutex mutex_;
    std::condition_variable wakeup_;
    std::thread thread_;
    std::vector<float> scratch_;
    Clock::time_point last_;
    double carry_ = 0;
    std::uint32_t rate_;
    bool running_ = false;
    bool quit_ = false;
};

} // namespace

std::unique_ptr<OutputSink> NullOutput::openSink(std::uint32_t rate, RenderSource &source, const std::string &, float)
{
    return std::make_unique<NullSink>(rate, source);
}

} // namespace kes::engine
