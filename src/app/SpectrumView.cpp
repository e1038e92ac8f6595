/*
 * Drives the spectrum strip from a 30 ms precise timer. start() and stop() record whether
 * animation is wanted in m_wanted, while showEvent and hideEvent start and stop the timer, so it
 * ticks only while the strip is both wanted and visible. Each tick pulls magnitudes through
 * fftSource, has m_renderer draw them into m_frame and schedules a repaint. paintEvent then draws
 * that image, or the theme background while no frame exists.
 */
#include "app/SpectrumView.h"

#include <QPainter>

#include <array>

namespace kes {

SpectrumView::SpectrumView(QWidget *parent)
    : QWidget(parent)
{
    setToolTip(QStringLiteral("双击可更改频谱颜色"));
    // Qt does not clear the background before paintEvent; the frame or the background fill is
    // drawn straight over it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(30);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SpectrumView::tick);
}

void SpectrumView::start()
{
    m_wanted = true;
    // When hidden, the timer stays off here; showEvent starts it later because m_wanted is already
    // set.
    if (isVisible() && !m_timer.isActive())
        m_timer.start();
}

void SpectrumView::stop()
{
    m_wanted = false;
    m_timer.stop();
}

void SpectrumView::resetBuffer()
{
    // A null image makes paintEvent fill with the theme background until the next tick renders a
    // frame.
    m_frame = QImage();
    update();
}

void SpectrumView::tick()
{
    if (spectrumOff())
        return; // the strip keeps its last picture
    std::array<float, SpectrumRenderer::Bins> fft{};
    if (!fftSource || !fftSource(fft.data()))
        return; // paused, stalled or stopped: the animation stands still
    // The background is worked out on every tick, so a theme change shows in the next frame.
    const QColor background = SpectrumRenderer::themeBackground(themeIndex(), palette().color(QPalette::Button));
    m_frame = m_renderer.frame(fft, size(), background, penColour());
    update();
}

void SpectrumView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_frame.isNull())
        painter.fillRect(rect(), SpectrumRenderer::themeBackground(themeIndex(), palette().color(QPalette::Button)));
    else
        painter.drawImage(0, 0, m_frame);
}

void SpectrumView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop(); // no FFT and no drawing while nobody sees it
}

void SpectrumView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Checking m_wanted keeps a stopped strip from restarting when it is shown again.
    if (m_wanted)
        m_timer.start();
}

void SpectrumView::mouseDoubleClickEvent(QMouseEvent *)
{
    Q_EMIT doubleClicked();
}

} // namespace kes
