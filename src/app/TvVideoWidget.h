#pragma once

#include <QOpenGLWidget>

struct mpv_render_context;

namespace kes {

class TvPlayer;

// Draws a TvPlayer's video with libmpv's render API. libmpv asks for a new
// frame from its own thread; the request is handed to the user-interface
// thread, which repaints. The render context follows the widget's GL
// context, which Qt replaces when the widget changes windows (full screen).
class TvVideoWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TvVideoWidget(TvPlayer &player, QWidget *parent = nullptr);
    ~TvVideoWidget() override;

    // Whether this desktop can show an OpenGL widget (not the offscreen or
    // minimal platforms, and an OpenGL context can be made).
    static bool isSupported();

    // Frames drawn since the player last opened a stream.
    int framesDrawn() const { return m_frames; }

Q_SIGNALS:
    void doubleClicked();
    // The first frame of the current stream is on the screen.
    void firstFrameDrawn();

protected:
    void initializeGL() override;
    void paintGL() override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void releaseRenderer();
    void contextGoing();
    void onFrameReady();

    TvPlayer &m_player;
    mpv_render_context *m_render = nullptr;
    int m_frames = 0;
    qint64 m_lostTrack = 0;      // shown when the renderer went: selected again
    bool m_hasVideo = false;     // the current stream has shown its video size
    bool m_framePending = false; // libmpv has a new frame to draw
};

} // namespace kes
