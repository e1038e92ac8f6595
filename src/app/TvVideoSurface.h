#pragma once

#include <QOpenGLWindow>

namespace kes {

class TvVideoRenderer;

// The video in a native window of its own: libmpv draws straight into the
// window's back buffer, as its own video output does, where an OpenGL widget
// would have every frame drawn a second time when Qt composes its window
// (about half as much CPU again where OpenGL is done in software). Qt
// WebEngine fails in a window that holds native child windows, so this is
// for windows without web views. The surface takes no input: the mouse
// reaches the widget that holds it.
class TvVideoSurface : public QOpenGLWindow {
    Q_OBJECT
public:
    explicit TvVideoSurface(TvVideoRenderer &renderer);
    ~TvVideoSurface() override;

    // The current frame as it shows (drawn again for the copy).
    QImage grabFrame();

protected:
    void initializeGL() override;
    void paintGL() override;
    bool event(QEvent *event) override;

private:
    // Frees the renderer with this window's context made current.
    void releaseRenderer();
    QSize pixelSize() const;

    TvVideoRenderer &m_renderer;
};

} // namespace kes
