// Spectrum data benchmark. The spectrum asks for a 1024-sample FFT of the
// playing stream 33 times a second, on the UI thread; the goal is at most 2 %
// of one core for that. The figure is a ratio against a baseline measured in
// the same run (best of several repetitions):
//   fft  Engine::data(DataFft1024) on a stream playing on the no-sound device
//        vs a bare FFTW r2c transform of 1024 samples with magnitudes.
// usage: bench_engine FILE (any playable audio file)

#include "playback/engine/Engine.h"

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace kes::engine;

namespace {

constexpr int kCalls = 2000;
constexpr int kRepetitions = 7;
constexpr double kCallsPerSecond = 33;

double bestMsPerCall(const std::function<void()> &call)
{
    double fastest = 1e300;
    for (int r = 0; r < kRepetitions; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i)
            call();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        fastest = std::min(fastest, ms / kCalls);
    }
    return fastest;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_engine FILE\n");
        return 2;
    }
    kes::Engine engine;
    engine.init(DeviceNoSound);
    const Handle stream = engine.openFile(argv[1], 0);
    if (!stream || !engine.setFlags(stream, FlagLoop, FlagLoop) || !engine.play(stream)) {
        std::fprintf(stderr, "cannot play %s (error %d)\n", argv[1], kes::Engine::lastError());
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<float> bins(512);
    volatile float sink = 0;
    const double ours = bestMsPerCall([&] {
        engine.data(stream, bins.data(), DataFft1024);
        sink = sink + bins[23];
    });

    float *in = fftwf_alloc_real(1024);
    fftwf_complex *out = fftwf_alloc_complex(513);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(1024, in, out, FFTW_ESTIMATE);
    for (int i = 0; i < 1024; ++i)
        in[i] = float(std::sin(i * 0.1));
    const double baseline = bestMsPerCall([&] {
        fftwf_execute(plan);
        for (int k = 0; k < 512; ++k)
            bins[std::size_t(k)] = std::hypot(out[k][0], out[k][1]) * (2.0f / 1024);
        sink = sink + bins[23];
    });
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);

    const double corePercent = ours * kCallsPerSecond / 10.0;
    std::printf("%-44s %9.4f ms  baseline %9.4f ms  ratio %5.2f\n", "fft 1024 (Engine::data) per call", ours, baseline,
                ours / baseline);
    std::printf("%-44s %9.3f %%   (goal <= 2 %%)\n", "share of one core at 33 calls/s", corePercent);
    engine.freeStream(stream);
    return corePercent <= 2.0 ? 0 : 1;
}
