#pragma once

#include <QString>

namespace kes {

// The computer's master output: the sound server's default sink. Each call
// opens its own short connection (PULSE_SERVER is honoured by the sound
// library), so it may run on any thread, and gives up after the time-out:
// a missing or stuck server never holds the caller for long.
class SystemVolume {
public:
    explicit SystemVolume(int timeoutMs = DefaultTimeoutMs);

    // Sets every channel of the default sink to `level` (0..1, clamped) and
    // switches its mute off. False on failure, with the reason in errorString().
    bool setLevelAndUnmute(double level);
    QString errorString() const { return m_error; }

    static constexpr int DefaultTimeoutMs = 3000;

private:
    int m_timeoutMs;
    QString m_error;
};

} // namespace kes
