/*
 * Tracks the streams whose opens use one cancel token. cancel marks the token and aborts each
 * stream registered, and attach refuses new streams after that. All state is kept under one mutex.
 */
#include "playback/engine/OpenCancel.h"

#include "playback/engine/Stream.h"

#include <algorithm>

namespace kes::engine {

void OpenCancel::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // Under the lock: a stream stays alive until its open detaches it.
    for (Stream *stream : opening_)
        stream->abort();
}

bool OpenCancel::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool OpenCancel::attach(Stream *stream)
{
    std::lock_guard lock(mutex_);
    if (cancelled_)
        return false;
    opening_.push_back(stream);
    return true;
}

void OpenCancel::detach(Stream *stream)
{
    std::lock_guard lock(mutex_);
    // Removes every entry for the stream; a stream not present leaves the list unchanged.
    opening_.erase(std::remove(opening_.begin(), opening_.end(), stream), opening_.end());
}

} // namespace kes::engine
