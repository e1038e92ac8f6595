#pragma once

namespace kes {

// The attributes of the current stream that volume, mute and speed change.
// The player implements it over the audio engine; tests record the calls.
class StreamAttributes {
public:
    virtual ~StreamAttributes() = default;
    // Volume 0.0 .. 1.0 of the current stream; nothing when there is none.
    virtual void setVolume(float volume) = 0;
    // Slides the playback frequency (speed and pitch) to `hz` at once.
    virtual void setFrequency(float hz) = 0;
};

} // namespace kes
