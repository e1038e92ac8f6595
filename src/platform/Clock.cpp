/*
 * Holds the process-wide clock in an atomic pointer so threads can read it while a test swaps it;
 * installing null restores the system clock.
 */
#include "platform/Clock.h"

#include <atomic>

namespace kes {

namespace {
const Clock systemClock;
std::atomic<const Clock *> installed{&systemClock};
} // namespace

const Clock &Clock::current()
{
    return *installed.load();
}

void Clock::install(const Clock *clock)
{
    installed.store(clock ? clock : &systemClock);
}

} // namespace kes
