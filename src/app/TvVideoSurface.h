#pragma once

#include <QOpenGLWindow>

struct mpv_render_context;

namespace kes {

class TvPlayer;

// The native window a TvPlayer's video is drawn in with libmpv's render API.
// libmpv draws straight into the window's back buffer, as its own video
// output does: an OpenGL widget would draw into a texture that Qt then
// composes with the rest of its window, which costs about half as much
// again in CPU where OpenGL is done in software. libmpv asks for a new frame
// from its own thread; the request is handed to the user-interface thread.
// The window takes no input: the mouse reaches the widget that holds it.
class TvVideoSurface : public QOpenGLWindow {
    Q_OBJECT
public:
    explicit TvVideoSurface(TvPlayer &player);
    ~TvVideoSurface() override;

    // Frames drawn since the player last opened a stream.
    int framesDrawn() const { return m_frames; }
    // The current frame as it shows (drawn again for the copy).
    QImage grabFrame();

Q_SIGNALS:
    // The first frame of the current stream is on the screen.
    void firstFrameDrawn();

protected:
    void initializeGL() override;
    void paintGL() override;
    bool event(QEvent *event) override;

private:
    void createRenderer();
    void releaseRenderer();
    void onFrameReady();
    void draw();

    TvPlayer &m_player;
    mpv_render_context *m_render = nullptr;
    int m_frames = 0;
    qint64 m_lostTrack = 0;        // shown when the renderer went: selected again
    bool m_rendererFailed = false; // libmpv could not draw here: not tried again
    bool m_hasVideo = false;       // the current stream has shown its video size
    bool m_framePending = false;   // libmpv has a new frame to draw
};

} // namespace kes
