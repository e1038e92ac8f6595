#pragma once

#include "app/TvVideoWidget.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace kes {

class TvPlayer;

// A TV player on the screen: the video, a line of plain text over it while
// no picture shows (connecting, buffering, paused, errors), and a small bar
// with pause and volume. A double click (or F11) toggles full screen; Escape
// leaves it.
class TvPlayerView : public QWidget {
    Q_OBJECT
public:
    // The drawing: Native where the window holds no web views.
    TvPlayerView(TvPlayer &player, TvVideoWidget::Drawing drawing, QWidget *parent = nullptr);

    TvPlayer &player() { return m_player; }
    // Null until the view is first shown (and where OpenGL is missing).
    TvVideoWidget *video() const { return m_video; }
    QLabel *statusText() const { return m_status; }
    QToolButton *pauseButton() const { return m_pause; }
    QSlider *volumeSlider() const { return m_volume; }
    QWidget *controlBar() const { return m_bar; }

    bool isFullScreenView() const { return m_fullScreen; }
    void setFullScreenView(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showOverVideo(QWidget *widget);
    void showState();
    void place();
    void revealBar();

    TvPlayer &m_player;
    TvVideoWidget::Drawing m_drawing;
    TvVideoWidget *m_video = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_bar = nullptr;
    QToolButton *m_pause = nullptr;
    QSlider *m_volume = nullptr;
    QTimer m_barTimer;
    bool m_fullScreen = false;
    bool m_videoUnsupported = false;
};

} // namespace kes
