/*
 * Animates a small fixed-size picture of a station row being dragged from a list onto a favourites
 * group. A timer runs only while the widget is shown and advances a frame counter that wraps at
 * FrameCount. paintEvent draws the whole scene from that counter alone. For the first two thirds
 * of the frames, a highlighted copy of the second list row slides toward the group row. In the
 * last third the copy is gone and the group row is highlighted instead.
 */
#include "app/GroupDemoPicture.h"

#include <QPainter>

namespace kes {

GroupDemoPicture::GroupDemoPicture(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    // The normal frame time divided by the speed factor, so a larger factor plays the drag faster.
    m_timer.setInterval(NormalFrameMs / SpeedFactor);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The modulo makes the drag start over after the last frame.
        m_frame = (m_frame + 1) % FrameCount;
        update();
    });
}

void GroupDemoPicture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starting on show and stopping on hide means a hidden picture gets no timer ticks.
    m_timer.start();
}

void GroupDemoPicture::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void GroupDemoPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xF7, 0xF9, 0xFC));
    p.setPen(QColor(0xC8, 0xD0, 0xDC));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // Left: the favourites tree with two groups; right: the station list.
    const QColor text(0x33, 0x33, 0x33);
    const QColor target(0x13, 0xD2, 0xF4);
    const QRect groupRow(14, 62, 70, 16);
    // Integer division sets the split; with a FrameCount of 30, frames 20 to 29 count as arrived.
    const bool arrived = m_frame >= FrameCount * 2 / 3;
    p.setPen(text);
    p.drawText(QRect(8, 8, 90, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("★ 收藏夹"));
    p.drawText(QRect(20, 28, 80, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("根目录"));
    p.drawText(QRect(20, 45, 80, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("新闻"));
    if (arrived)
        p.fillRect(groupRow, target.lighter(160));
    p.drawText(groupRow.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("音乐"));
    for (int i = 0; i < 4; ++i) {
        const QRect line(120, 12 + i * 22, 92, 18);
        p.setPen(QColor(0xDD, 0xE3, 0xEA));
        p.drawRect(line);
        p.setPen(text);
        p.drawText(line.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("电台 %1").arg(i + 1));
    }

    // The dragged row travels from the second list row to the group.
    const int moving = FrameCount * 2 / 3;
    // t grows linearly from 0 at frame 0 to just under 1 at the last moving frame, sliding the
    // copy from the second list row's corner to the group row's top-left.
    const qreal t = arrived ? 1.0 : qreal(m_frame) / moving;
    const QPointF from(120, 34);
    const QPointF to(groupRow.left() + 4, groupRow.top());
    const QPointF at = from + (to - from) * t;
    if (!arrived) {
        const QRectF ghost(at, QSizeF(92, 18));
        p.setOpacity(0.75);
        p.fillRect(ghost, target);
        p.setPen(Qt::white);
        p.drawText(ghost.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("电台 2"));
        p.setOpacity(1.0);
    }
}

} // namespace kes
