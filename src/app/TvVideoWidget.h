#pragma once

#include <QImage>
#include <QWidget>

namespace kes {

class TvPlayer;
class TvVideoSurface;

// A TvPlayer's video in a widget: holds the native window the video is
// drawn in (TvVideoSurface) and takes the mouse for it. Widgets shown over
// the video must be native windows themselves to stay on top of it.
class TvVideoWidget : public QWidget {
    Q_OBJECT
public:
    explicit TvVideoWidget(TvPlayer &player, QWidget *parent = nullptr);

    // Whether this desktop can show OpenGL video (not the offscreen or
    // minimal platforms, and an OpenGL context can be made).
    static bool isSupported();

    // Frames drawn since the player last opened a stream.
    int framesDrawn() const;
    // The picture as it shows now.
    QImage grabFramebuffer();

Q_SIGNALS:
    void doubleClicked();
    // The first frame of the current stream is on the screen.
    void firstFrameDrawn();
    // A drawn frame went to the screen.
    void frameSwapped();
    // The video's native window was shown: it is now on top of the native
    // windows beside it.
    void surfaceShown();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TvVideoSurface *m_surface = nullptr;
};

} // namespace kes
