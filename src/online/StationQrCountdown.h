#pragma once

namespace kes {

// The QR window's auto-close counter: set to 9 when a window is made; each
// one-second tick takes it and counts it down, and the tick that took 1 (the
// ninth) closes the window.
class StationQrCountdown {
public:
    static constexpr int Start = 9;
    static constexpr int TickMilliseconds = 1000;

    void restart() { m_counter = Start; }
    // True on the tick that ends the countdown.
    bool tick() { return m_counter-- == 1; }

private:
    int m_counter = Start;
};

} // namespace kes
