/*
 * Connects a TvPlayer's libmpv handle to the holder's current OpenGL context through libmpv's
 * render API and draws its frames there. attach() makes the render context once the player is
 * ready and switches the player's video output to Attached. release() frees that context,
 * remembers the video track shown, and sets the output back to Awaited. libmpv's update callback
 * is queued onto this object's thread, where onFrameReady emits frameRequested so the holder
 * repaints. paint() draws and counts the frames of the current stream, a count that starts again
 * whenever the player enters Opening.
 */
#include "app/TvVideoRenderer.h"

#include "tv/TvPlayer.h"

#include <mpv/render_gl.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace kes {

namespace {

// libmpv looks up OpenGL functions through this; with no current context it gets null, so attach()
// must run with the holder's context current.
void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

} // namespace

TvVideoRenderer::TvVideoRenderer(TvPlayer &player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{
    connect(&player, &TvPlayer::videoStarted, this, [this] { m_hasVideo = true; });
    connect(&player, &TvPlayer::stateChanged, this, [this](TvPlayer::State state) {
        // A new stream starts: the count and the video flag start again, so firstFrameDrawn is
        // emitted once more for it.
        if (state == TvPlayer::State::Opening) {
            m_frames = 0;
            m_hasVideo = false;
        }
        Q_EMIT frameRequested();
    });
}

void TvVideoRenderer::attach()
{
    // Returns when a renderer already exists or the player is not ready; after one failure it is
    // never tried again.
    if (m_render || m_rendererFailed || !m_player.isReady())
        return;
    mpv_opengl_init_params glInit{&procAddress, nullptr};
    const char *api = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&m_render, m_player.handle(), params) < 0) {
        qWarning("TV player: no OpenGL renderer");
        m_render = nullptr;
        m_rendererFailed = true;
        // Without a renderer the player is told to have no video output.
        m_player.setVideoOutput(TvPlayer::VideoOutput::None);
        return;
    }
    mpv_render_context_set_update_callback(
        m_render,
        [](void *renderer) {
            // The callback comes on libmpv's thread, so the call is queued to run onFrameReady on
            // this object's thread.
            QMetaObject::invokeMethod(static_cast<TvVideoRenderer *>(renderer), &TvVideoRenderer::onFrameReady,
                                      Qt::QueuedConnection);
        },
        this);
    if (m_lostTrack > 0) {
        m_player.selectVideoTrack(m_lostTrack);
        m_lostTrack = 0;
    }
    // A stream opened before the renderer existed goes on now.
    m_player.setVideoOutput(TvPlayer::VideoOutput::Attached);
}

void TvVideoRenderer::release()
{
    if (!m_render)
        return;
    // The track is kept only while the player is active; 0 means nothing to select again in
    // attach().
    m_lostTrack = m_player.isActive() ? m_player.videoTrack() : 0;
    mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
    mpv_render_context_free(m_render);
    m_render = nullptr;
    m_player.setVideoOutput(TvPlayer::VideoOutput::Awaited);
}

void TvVideoRenderer::onFrameReady()
{
    // Only the new-frame flag of the update result asks for a repaint.
    if (m_render && (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME)) {
        m_framePending = true;
        Q_EMIT frameRequested();
    }
}

void TvVideoRenderer::draw(int fbo, QSize pixels)
{
    if (!m_render) {
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    mpv_opengl_fbo target{fbo, pixels.width(), pixels.height(), 0};
    int flipY = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_render, params);
}

void TvVideoRenderer::paint(int fbo, QSize pixels)
{
    draw(fbo, pixels);
    if (m_framePending && m_hasVideo) {
        m_framePending = false;
        // For example, after Opening the count is 0; the first pending frame drawn once the video
        // started makes it 1 and emits firstFrameDrawn, and later frames only raise the count.
        if (++m_frames == 1)
            Q_EMIT firstFrameDrawn();
    }
}

} // namespace kes
