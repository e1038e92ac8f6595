#pragma once

#include <QImage>
#include <QWidget>

namespace kes {

class TvPlayer;
class TvVideoCanvas;
class TvVideoRenderer;
class TvVideoSurface;

// A TvPlayer's video in a widget, drawn in one of two ways (see
// TvVideoCanvas and TvVideoSurface). The widget takes the mouse for the
// video. Over a native surface, widgets must be native windows themselves to
// stay on top of it.
class TvVideoWidget : public QWidget {
    Q_OBJECT
public:
    enum class Drawing {
        Composed, // an OpenGL widget: for windows that hold web views
        Native,   // a native window: half the CPU with software OpenGL
    };

    TvVideoWidget(TvPlayer &player, Drawing drawing, QWidget *parent = nullptr);
    ~TvVideoWidget() override;

    // Whether this desktop can show OpenGL video (not the offscreen or
    // minimal platforms, and an OpenGL context can be made).
    static bool isSupported();

    Drawing drawing() const { return m_surface ? Drawing::Native : Drawing::Composed; }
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
    // The native surface was shown: it is now above the native windows
    // beside it, which must be raised again.
    void surfaceShown();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void holdSurface();
    void holdCanvas();

    TvVideoRenderer *m_renderer = nullptr;
    TvVideoSurface *m_surface = nullptr;
    TvVideoCanvas *m_canvas = nullptr;
    QWidget *m_drawing = nullptr; // the canvas or the surface's container
};

} // namespace kes
