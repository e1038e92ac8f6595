#include "app/TvVideoWidget.h"

#include "tv/TvPlayer.h"

#include <mpv/render_gl.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace kes {

namespace {

void *procAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

} // namespace

TvVideoWidget::TvVideoWidget(TvPlayer &player, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_player(player)
{
    setMinimumSize(64, 48);
    connect(&player, &TvPlayer::videoStarted, this, [this] { m_hasVideo = true; });
    connect(&player, &TvPlayer::stateChanged, this, [this](TvPlayer::State state) {
        if (state == TvPlayer::State::Opening) {
            m_frames = 0;
            m_hasVideo = false;
        }
        update();
    });
}

bool TvVideoWidget::isSupported()
{
    static const bool supported = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return false;
        QOpenGLContext probe;
        return probe.create();
    }();
    return supported;
}

TvVideoWidget::~TvVideoWidget()
{
    makeCurrent();
    releaseRenderer();
    doneCurrent();
    // The base class destroys the context after this object is gone: its
    // signal must no longer reach this object's slot.
    if (QOpenGLContext *current = context())
        disconnect(current, nullptr, this, nullptr);
}

void TvVideoWidget::releaseRenderer()
{
    if (!m_render)
        return;
    m_lostTrack = m_player.isActive() ? m_player.videoTrack() : 0;
    mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
    mpv_render_context_free(m_render);
    m_render = nullptr;
    m_player.setVideoOutput(TvPlayer::VideoOutput::Awaited);
}

void TvVideoWidget::contextGoing()
{
    makeCurrent();
    releaseRenderer();
    doneCurrent();
}

void TvVideoWidget::initializeGL()
{
    // The context goes when the widget moves to another window; the renderer
    // must go with it, while the context is still current.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TvVideoWidget::contextGoing, Qt::UniqueConnection);
    if (!m_player.isReady() || m_render)
        return;
    mpv_opengl_init_params glInit{&procAddress, nullptr};
    const char *api = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&m_render, m_player.handle(), params) < 0) {
        qWarning("TV player: no OpenGL renderer");
        m_render = nullptr;
        m_player.setVideoOutput(TvPlayer::VideoOutput::None);
        return;
    }
    mpv_render_context_set_update_callback(
        m_render,
        [](void *widget) {
            QMetaObject::invokeMethod(static_cast<TvVideoWidget *>(widget), &TvVideoWidget::onFrameReady,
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

void TvVideoWidget::onFrameReady()
{
    if (m_render && (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME)) {
        m_framePending = true;
        update();
    }
}

void TvVideoWidget::paintGL()
{
    if (!m_render) {
        QOpenGLFunctions *gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{int(defaultFramebufferObject()), int(width() * ratio), int(height() * ratio), 0};
    int flipY = 1;
    mpv_render_param params[]
        = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo}, {MPV_RENDER_PARAM_FLIP_Y, &flipY}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_render, params);
    if (m_framePending && m_hasVideo) {
        m_framePending = false;
        if (++m_frames == 1)
            Q_EMIT firstFrameDrawn();
    }
}

void TvVideoWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    QOpenGLWidget::mouseDoubleClickEvent(event);
}

} // namespace kes
