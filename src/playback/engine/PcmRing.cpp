/*
 * Stores stereo frames in a fixed circular buffer of capacity_ frames: head_ is the oldest frame
 * and size_ the count held, both under one mutex. push copies in as space allows and waits on
 * spaceFreed_ while full; pop, clear and wakeAll signal it.
 */
#include "playback/engine/PcmRing.h"

#include <algorithm>
#include <cstring>

namespace kes::engine {

PcmRing::PcmRing(std::size_t capacityFrames)
    : data_(std::max<std::size_t>(capacityFrames, 1) * 2)
    , capacity_(std::max<std::size_t>(capacityFrames, 1))
{
}

std::size_t PcmRing::push(const float *frames, std::size_t count, const std::atomic<bool> &interrupted)
{
    std::size_t stored = 0;
    std::unique_lock lock(mutex_);
    while (stored < count) {
        spaceFreed_.wait(lock, [&] { return size_ < capacity_ || interrupted; });
        if (interrupted)
            break;
        // The write position wraps: with capacity 8, head 6 and size 3, tail is 1.
        const std::size_t tail = (head_ + size_) % capacity_;
        // Copies no further than the free space or the end of the array; a second pass of the loop
        // writes the rest from index 0.
        const std::size_t n = std::min({count - stored, capacity_ - size_, capacity_ - tail});
        std::memcpy(&data_[tail * 2], frames + stored * 2, n * 2 * sizeof(float));
        size_ += n;
        stored += n;
    }
    return stored;
}

std::size_t PcmRing::pop(float *frames, std::size_t count)
{
    std::size_t taken = 0;
    {
        std::lock_guard lock(mutex_);
        while (taken < count && size_ > 0) {
            const std::size_t n = std::min({count - taken, size_, capacity_ - head_});
            std::memcpy(frames + taken * 2, &data_[head_ * 2], n * 2 * sizeof(float));
            head_ = (head_ + n) % capacity_;
            size_ -= n;
            taken += n;
        }
    }
    // Notifies only when space was freed, and after the lock is released.
    if (taken > 0)
        spaceFreed_.notify_one();
    return taken;
}

void PcmRing::clear()
{
    {
        std::lock_guard lock(mutex_);
        head_ = 0;
        size_ = 0;
    }
    spaceFreed_.notify_all();
}

void PcmRing::wakeAll()
{
    std::lock_guard lock(mutex_);
    spaceFreed_.notify_all();
}

std::size_t PcmRing::fill() const
{
    std::lock_guard lock(mutex_);
    return size_;
}

} // namespace kes::engine
