#include "app/TvVideoSurface.h"

#include "app/TvVideoRenderer.h"

#include <QPlatformSurfaceEvent>

namespace kes {

TvVideoSurface::TvVideoSurface(TvVideoRenderer &renderer)
    // Every frame is drawn whole: no copy of the previous one is kept.
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate)
    , m_renderer(renderer)
{
    setFlag(Qt::WindowTransparentForInput);
    connect(&renderer, &TvVideoRenderer::frameRequested, this, qOverload<>(&QPaintDeviceWindow::update));
}

TvVideoSurface::~TvVideoSurface()
{
    releaseRenderer();
}

void TvVideoSurface::releaseRenderer()
{
    if (!m_renderer.isAttached())
        return;
    makeCurrent();
    m_renderer.release();
    doneCurrent();
}

// The renderer's OpenGL objects go while the surface they belong to is still
// there: once it is gone the context cannot be made current, and libmpv
// could free nothing. A surface made again gets a new renderer.
bool TvVideoSurface::event(QEvent *event)
{
    if (event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
               == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        releaseRenderer();
    return QOpenGLWindow::event(event);
}

void TvVideoSurface::initializeGL()
{
    m_renderer.attach();
}

QSize TvVideoSurface::pixelSize() const
{
    return size() * devicePixelRatio();
}

void TvVideoSurface::paintGL()
{
    // After its surface was made again (initializeGL comes only once), or a
    // player made ready after the context was.
    m_renderer.attach();
    m_renderer.paint(int(defaultFramebufferObject()), pixelSize());
}

QImage TvVideoSurface::grabFrame()
{
    if (!isValid())
        return {};
    // The back buffer holds nothing defined after a swap: draw it again.
    makeCurrent();
    m_renderer.draw(int(defaultFramebufferObject()), pixelSize());
    return grabFramebuffer();
}

} // namespace kes
