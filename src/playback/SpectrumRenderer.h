#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include <array>
#include <span>

namespace kes {

// The spectrum strip: thin bars that fall quickly and a peak line above each
// bar that falls slowly. Keeps the per-bin levels between frames (and between
// stations) and draws each frame into an off-screen image that the widget
// copies in one go.
class SpectrumRenderer {
public:
    static constexpr int Bins = 512;
    static constexpr int Stride = 9;   // pixels from one bar to the next
    static constexpr int BarWidth = 8; // pixels drawn per bar (one blank between)
    static constexpr int PeakFall = 1; // pixels per frame
    static constexpr int BarFall = 3;
    static constexpr float Scale = 500.0f;

    // Advances the levels by one frame of 512 FFT magnitudes and draws it.
    // Bin i covers columns 9i .. 9i+7: the peak is the one row H − peak, the
    // bar the rows H − bar .. H − 1. (The old drawing calls took the end
    // point 9i + 8 and the bottom H as exclusive, as the Windows line and
    // rectangle calls do.) A level of 0 draws nothing; bins beyond the width
    // are clipped.
    QImage frame(std::span<const float> fft, QSize size, QColor background, QColor pen);

    // The levels after the last frame, in pixels.
    int peak(int bin) const { return m_peak[bin]; }
    int bar(int bin) const { return m_bar[bin]; }
    void reset();

    // The strip's background for a theme index (0 and unknown indexes: the
    // system's button-face colour, given by the caller).
    static QColor themeBackground(int themeIndex, QColor buttonFace);
    // The pen: the fixed default colour when `useDefault`, else the setting's
    // colour. Both are Windows colour values: the low byte is red.
    static QColor penColor(bool useDefault, qint64 settingColor);
    static QColor fromWindowsColor(qint64 value);
    static constexpr qint64 DefaultColor = 16044564; // red 20, green 210, blue 244

private:
    void advance(std::span<const float> fft, int height);
    void draw(QImage &image, QColor pen) const;

    std::array<int, Bins> m_peak{};
    std::array<int, Bins> m_bar{};
};

} // namespace kes
