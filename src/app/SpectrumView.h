#pragma once

#include "playback/SpectrumRenderer.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kes {

// The spectrum strip: every 30 ms it asks for the playing stream's FFT, lets
// the renderer draw the frame off-screen and paints it in one go. The timer
// runs only while the strip is visible and something plays.
class SpectrumView : public QWidget {
    Q_OBJECT
public:
    explicit SpectrumView(QWidget *parent = nullptr);

    // Fills 512 magnitudes; false when nothing plays (the animation pauses).
    std::function<bool(float *)> fftSource;
    std::function<int()> themeIndex = [] { return 0; };
    std::function<QColor()> penColour = [] { return QColor::fromRgb(20, 210, 244); };
    std::function<bool()> spectrumOff = [] { return false; };

    void start();
    void stop();
    // A new station: the back buffer is recreated empty.
    void resetBuffer();
    const QImage &frame() const { return m_frame; }

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void tick();

    SpectrumRenderer m_renderer;
    QImage m_frame;
    QTimer m_timer;
    bool m_wanted = false;
};

} // namespace kes
