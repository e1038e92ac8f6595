/*
 * Holds per-bin peak and bar levels that each frame raises to the new magnitude or lets fall by a
 * fixed step, then paints them into a fresh RGB32 image; reset zeroes both level arrays.
 */
#include "playback/SpectrumRenderer.h"

#include <algorithm>
#include <cmath>

namespace kes {

void SpectrumRenderer::reset()
{
    m_peak.fill(0);
    m_bar.fill(0);
}

void SpectrumRenderer::advance(std::span<const float> fft, int height)
{
    // A span shorter than 512 gives the remaining bins magnitude 0, so their levels fall.
    const int bins = std::min<int>(Bins, int(fft.size()));
    for (int i = 0; i < Bins; ++i) {
        const float magnitude = i < bins ? std::fabs(fft[i]) : 0.0f;
        // Truncate toward zero, then limit; a huge or non-finite value is the height.
        const double scaled = double(magnitude) * Scale;
        const int v = std::isfinite(scaled) && scaled < height ? int(scaled) : height;
        // A rise is taken at once and a fall is limited per frame: with magnitude 0.05 (scaled 25)
        // and both levels at 30, the peak becomes 29 and the bar 27, never below 0.
        m_peak[i] = v >= m_peak[i] ? v : std::max(0, m_peak[i] - PeakFall);
        m_bar[i] = v >= m_bar[i] ? v : std::max(0, m_bar[i] - BarFall);
    }
}

void SpectrumRenderer::draw(QImage &image, QColor pen) const
{
    const int width = image.width();
    const int height = image.height();
    const QRgb rgb = pen.rgb();
    auto fillRows = [&](int left, int top, int bottom) { // rows top .. bottom-1
        // Columns are cut at the image width and rows to 0 .. height-1, so the last bar that
        // starts inside the image may be drawn narrower.
        const int right = std::min(width, left + BarWidth);
        for (int y = std::max(0, top); y < std::min(height, bottom); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            std::fill(line + left, line + right, rgb);
        }
    };
    for (int i = 0; i < Bins && i * Stride < width; ++i) {
        const int left = i * Stride;
        fillRows(left, height - m_peak[i], height - m_peak[i] + 1);
        fillRows(left, height - m_bar[i], height);
    }
}

QImage SpectrumRenderer::frame(std::span<const float> fft, QSize size, QColor background, QColor pen)
{
    // The levels advance even when no image can be built; with a height of 0 every new level is 0,
    // so they only fall.
    advance(fft, std::max(0, size.height()));
    QImage image(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(background);
    draw(image, pen);
    return image;
}

QColor SpectrumRenderer::themeBackground(int themeIndex, QColor buttonFace)
{
    switch (themeIndex) {
    case 1: return QColor(211, 211, 221);
    case 2: return QColor(83, 83, 83);
    case 3: return QColor(214, 214, 214);
    case 4: return QColor(227, 238, 253);
    case 5: return QColor(227, 231, 234);
    case 6: return QColor(243, 243, 243);
    default: return buttonFace;
    }
}

QColor SpectrumRenderer::fromWindowsColor(qint64 value)
{
    // Bits 0–7 give red, 8–15 green and 16–23 blue; higher bits are ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor SpectrumRenderer::penColor(bool useDefault, qint64 settingColor)
{
    return fromWindowsColor(useDefault ? DefaultColor : settingColor);
}

} // namespace kes
