// Spectrum frame benchmark. The strip is redrawn every 30 ms on the UI
// thread, so a frame must stay far below that. The figure is a ratio against a
// baseline measured in the same run (best of several repetitions):
//   frame  SpectrumRenderer::frame, 346 × 15 and 1024 × 64   vs the same bars and
//          (levels + drawing)                                 peaks drawn with QPainter

#include "BenchTiming.h"
#include "playback/SpectrumRenderer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>
#include <vector>

using namespace kes;
using kes::bench::best;

namespace {

// Frames of noise-like magnitudes, so that levels rise and fall.
std::vector<std::vector<float>> inputs(int frames)
{
    QRandomGenerator random(1);
    std::vector<std::vector<float>> all(frames, std::vector<float>(512));
    for (auto &frame : all)
        for (float &v : frame)
            v = float(random.generateDouble() * 0.05);
    return all;
}

// The straightforward way: the same levels, drawn with QPainter per bar.
QImage painterFrame(const std::vector<float> &fft, QSize size, std::vector<int> &peak, std::vector<int> &bar)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(227, 238, 253));
    QPainter painter(&image);
    const QColor pen(20, 210, 244);
    const int h = size.height();
    for (int i = 0; i < 512; ++i) {
        const int v = std::min(h, int(fft[i] * 500));
        peak[i] = v >= peak[i] ? v : std::max(0, peak[i] - 1);
        bar[i] = v >= bar[i] ? v : std::max(0, bar[i] - 3);
        if (i * 9 >= size.width())
            continue;
        painter.fillRect(QRect(i * 9, h - peak[i], 8, 1), pen);
        painter.fillRect(QRect(i * 9, h - bar[i], 8, bar[i]), pen);
    }
    return image;
}

void measure(const char *what, QSize size)
{
    const auto frames = inputs(200);
    SpectrumRenderer renderer;
    const double ours = best(5, [&] {
        for (const auto &fft : frames)
            renderer.frame(fft, size, QColor(227, 238, 253), QColor(20, 210, 244));
    });
    std::vector<int> peak(512), bar(512);
    const double baseline = best(5, [&] {
        for (const auto &fft : frames)
            painterFrame(fft, size, peak, bar);
    });
    bench::report(what, ours / frames.size(), baseline / frames.size(), "<= 1.0", 4);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    measure("frame 346 x 15 (standard strip)", QSize(346, 15));
    measure("frame 1024 x 64 (large strip)", QSize(1024, 64));
    return 0;
}
