#pragma once

// Timing helpers shared by the micro-benchmarks: the best of several runs,
// and one report line with the ratio to a baseline measured in the same run.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace kes::bench {

// Best time in milliseconds of `repetitions` runs of fn.
inline double best(int repetitions, const std::function<void()> &fn)
{
    double fastest = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

inline void report(const char *what, double ours, double baseline, const char *goal, int decimals = 3)
{
    std::printf("%-44s %9.*f ms  baseline %9.*f ms  ratio %5.2f  (goal %s)\n", what, decimals, ours, decimals, baseline,
                ours / baseline, goal);
}

} // namespace kes::bench
