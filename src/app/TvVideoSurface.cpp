#include "app/TvVideoSurface.h"

#include "tv/TvPlayer.h"

#include <mpv/render_gl.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPlatformSurfaceEvent>

namespace kes {

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

} // namespace

TvVideoSurface::TvVideoSurface(TvPlayer &player)
    // Every frame is drawn whole: no copy of the previous one is kept.
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate)
    , m_player(player)
{
    setFlag(Qt::WindowTransparentForInput);
    connect(&player, &TvPlayer::videoStarted, this, [this] { m_hasVideo = true; });
    connect(&player, &TvPlayer::stateChanged, this, [this](TvPlayer::State state) {
        if (state == TvPlayer::State::Opening) {
            m_frames = 0;
            m_hasVideo = false;
        }
        update();
    });
}

TvVideoSurface::~TvVideoSurface()
{
    if (m_render) {
        makeCurrent();
        releaseRenderer();
        doneCurrent();
    }
}

// The renderer's OpenGL objects go while the surface they belong to is still
// there: once it is gone the context cannot be made current, and libmpv
// could free nothing. A surface made again gets a new renderer.
bool TvVideoSurface::event(QEvent *event)
{
    if (event->type() == QEvent::PlatformSurface && m_render
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
               == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        makeCurrent();
        releaseRenderer();
        doneCurrent();
    }
    return QOpenGLWindow::event(event);
}

void TvVideoSurface::releaseRenderer()
{
    m_lostTrack = m_player.isActive() ? m_player.videoTrack() : 0;
    mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
    mpv_render_context_free(m_render);
    m_render = nullptr;
    m_player.setVideoOutput(TvPlayer::VideoOutput::Awaited);
}

void TvVideoSurface::initializeGL()
{
    createRenderer();
}

void TvVideoSurface::createRenderer()
{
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
        m_player.setVideoOutput(TvPlayer::VideoOutput::None);
        return;
    }
    mpv_render_context_set_update_callback(
        m_render,
        [](void *surface) {
            QMetaObject::invokeMethod(static_cast<TvVideoSurface *>(surface), &TvVideoSurface::onFrameReady,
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

void TvVideoSurface::onFrameReady()
{
    if (m_render && (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME)) {
        m_framePending = true;
        update();
    }
}

void TvVideoSurface::draw()
{
    if (!m_render) {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal ratio = devicePixelRatio();
    mpv_opengl_fbo fbo{int(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio), 0};
    int flipY = 1;
    mpv_render_param params[]
        = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo}, {MPV_RENDER_PARAM_FLIP_Y, &flipY}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_render, params);
}

void TvVideoSurface::paintGL()
{
    // After its surface was made again (initializeGL comes only once).
    if (!m_render)
        createRenderer();
    draw();
    if (m_framePending && m_hasVideo) {
        m_framePending = false;
        if (++m_frames == 1)
            Q_EMIT firstFrameDrawn();
    }
}

QImage TvVideoSurface::grabFrame()
{
    if (!isValid())
        return {};
    // The back buffer holds nothing defined after a swap: draw it again.
    makeCurrent();
    draw();
    return grabFramebuffer();
}

} // namespace kes
