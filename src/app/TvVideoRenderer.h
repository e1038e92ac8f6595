#pragma once

#include <QObject>
#include <QSize>

struct mpv_render_context;

namespace kes {

class TvPlayer;

// A TvPlayer's video drawn with libmpv's render API into whatever OpenGL
// surface holds it (an OpenGL widget or a native OpenGL window). libmpv asks
// for a new frame from its own thread; the request is handed to the
// user-interface thread, which tells the holder to repaint. The renderer
// belongs to the holder's OpenGL context: it is made and freed with that
// context current, and made again when the holder gets a new context.
class TvVideoRenderer : public QObject {
    Q_OBJECT
public:
    explicit TvVideoRenderer(TvPlayer &player, QObject *parent = nullptr);

    bool isAttached() const { return m_render != nullptr; }
    // Frames drawn since the player last opened a stream.
    int framesDrawn() const { return m_frames; }

    // Both with the holder's context current.
    void attach();
    void release();

    // Draws the current frame (black without a renderer) into the bound
    // framebuffer FBO of the given size in pixels; paint() also counts it.
    void draw(int fbo, QSize pixels);
    void paint(int fbo, QSize pixels);

Q_SIGNALS:
    // libmpv has a new frame: the holder repaints.
    void frameRequested();
    // The first frame of the current stream was drawn.
    void firstFrameDrawn();

private:
    void onFrameReady();

    TvPlayer &m_player;
    mpv_render_context *m_render = nullptr;
    int m_frames = 0;
    qint64 m_lostTrack = 0;        // shown when the renderer went: selected again
    bool m_rendererFailed = false; // libmpv could not draw here: not tried again
    bool m_hasVideo = false;       // the current stream has shown its video size
    bool m_framePending = false;   // libmpv has a new frame to draw
};

} // namespace kes
