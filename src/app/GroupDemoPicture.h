#pragma once

#include <QTimer>
#include <QWidget>

namespace kes {

// The group dialog's demonstration picture: a short loop showing a station
// row being dragged from the list onto a group of the favourites tree.
// Played at three times its normal pace, as the dialog asks.
class GroupDemoPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameCount = 60;
    static constexpr int NormalFrameMs = 120;
    static constexpr int SpeedFactor = 3;

    explicit GroupDemoPicture(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {220, 110}; }
    int frame() const { return m_frame; }
    int frameInterval() const { return m_timer.interval(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};

} // namespace kes
