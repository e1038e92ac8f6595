/*
 * Turns kSize mono samples into kBins magnitudes using a Hann window and a single-precision FFTW
 * real-to-complex transform planned once per object.
 */
#include "playback/engine/Spectrum.h"

#include <cmath>
#include <fftw3.h>

namespace kes::engine {

Spectrum::Spectrum()
    : window_(kSize)
{
    for (std::size_t i = 0; i < kSize; ++i)
        window_[i] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(kSize - 1)));
    input_ = fftwf_alloc_real(kSize);
    // A real transform of N points yields N/2 + 1 complex bins; the last one is not reported.
    auto *output = fftwf_alloc_complex(kBins + 1);
    output_ = output;
    plan_ = fftwf_plan_dft_r2c_1d(int(kSize), input_, output, FFTW_ESTIMATE);
}

Spectrum::~Spectrum()
{
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    fftwf_free(input_);
    fftwf_free(output_);
}

void Spectrum::compute(const float *samples, float *out)
{
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < kSize; ++i)
        input_[i] = samples[i] * window_[i];
    fftwf_execute(static_cast<fftwf_plan>(plan_));
    const auto *bins = static_cast<const fftwf_complex *>(output_);
    constexpr float scale = 2.0f / float(kSize);
    for (std::size_t k = 0; k < kBins; ++k)
        out[k] = std::hypot(bins[k][0], bins[k][1]) * scale;
}

} // namespace kes::engine
