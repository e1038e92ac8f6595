#pragma once

#include <QElapsedTimer>

#include <chrono>
#include <thread>

// Waits up to ms for a condition on the calling thread, polling every 10 ms
// the way the player does (no event loop: for tests of thread-driven code).
template <typename F>
bool waitFor(F condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
