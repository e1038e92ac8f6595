#pragma once

namespace kes {

// The state of the current stream, numbered as the stream library reports it.
enum class StreamState {
    Stopped = 0,
    Playing = 1,
    Stalled = 2,
    Paused = 3
};

// Who started the current playback.
enum class PlaySource {
    None = 0,
    User = 1,
    Plan = 2,
    Resume = 3
};

} // namespace kes
