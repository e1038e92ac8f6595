#pragma once

#include <mutex>
#include <vector>

namespace kes::engine {

class Stream;

// Aborts the opens it was given to (Engine::OpenParams::cancel), and only
// those: other users' opens on the same engine go on. An open given a token
// that is already cancelled fails at once. Cancelled opens fail with
// ErrorEnded. Thread-safe; cancel() may come from any thread.
class OpenCancel {
public:
    void cancel();
    bool isCancelled() const;

private:
    friend class EngineCore;
    // The engine's side: an open in progress registers its stream while it
    // runs. attach() is false when the token is cancelled already.
    bool attach(Stream *stream);
    void detach(Stream *stream);

    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::vector<Stream *> opening_;
};

} // namespace kes::engine
