#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace kes::engine {

// 1024-point FFT magnitudes for the spectrum display: Hann window, 512 bins
// normalised as 2|X[k]|/N so that a full-scale sine peaks near 0.5.
class Spectrum {
public:
    static constexpr std::size_t kSize = 1024;
    static constexpr std::size_t kBins = kSize / 2;

    Spectrum();
    ~Spectrum();
    Spectrum(const Spectrum &) = delete;
    Spectrum &operator=(const Spectrum &) = delete;

    // samples: kSize mono samples, oldest first; out: kBins magnitudes.
    void compute(const float *samples, float *out);

private:
    std::mutex mutex_; // the plan's buffers are shared
    std::vector<float> window_;
    float *input_ = nullptr;
    void *output_ = nullptr; // fftwf_complex[kBins + 1]
    void *plan_ = nullptr;   // fftwf_plan
};

} // namespace kes::engine
