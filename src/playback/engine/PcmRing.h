#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kes::engine {

// The read-ahead buffer: decoded stereo float frames between the reader thread
// (producer) and the output (consumer). The producer blocks while it is full.
class PcmRing {
public:
    explicit PcmRing(std::size_t capacityFrames);

    // Blocks until everything is stored or interrupted; returns frames stored.
    std::size_t push(const float *frames, std::size_t count, const std::atomic<bool> &interrupted);
    // Takes up to count frames without blocking; returns frames taken.
    std::size_t pop(float *frames, std::size_t count);
    void clear();
    void wakeAll(); // lets a blocked push re-check its interruption

    std::size_t fill() const; // frames
    std::size_t capacity() const { return capacity_; }

private:
    mutable std::mutex mutex_;
    std::condition_variable spaceFreed_;
    std::vector<float> data_;
    std::size_t capacity_;
    std::size_t head_ = 0; // next frame to read
    std::size_t size_ = 0;
};

} // namespace kes::engine
