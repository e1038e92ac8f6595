#include "app/TvVideoCanvas.h"

#include "app/TvVideoRenderer.h"

#include <QOpenGLContext>

namespace kes {

TvVideoCanvas::TvVideoCanvas(TvVideoRenderer &renderer, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_renderer(renderer)
{
    connect(&renderer, &TvVideoRenderer::frameRequested, this, qOverload<>(&QWidget::update));
}

TvVideoCanvas::~TvVideoCanvas()
{
    releaseRenderer();
    // The base class destroys the context after this object is gone: its
    // signal must no longer reach this object's slot.
    if (QOpenGLContext *current = context())
        disconnect(current, nullptr, this, nullptr);
}

void TvVideoCanvas::releaseRenderer()
{
    makeCurrent();
    m_renderer.release();
    doneCurrent();
}

void TvVideoCanvas::initializeGL()
{
    // The context goes when the widget moves to another window; the renderer
    // must go with it, while the context is still current.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TvVideoCanvas::releaseRenderer, Qt::UniqueConnection);
    m_renderer.attach();
}

void TvVideoCanvas::paintGL()
{
    // A player made ready after the context was.
    m_renderer.attach();
    m_renderer.paint(int(defaultFramebufferObject()), size() * devicePixelRatioF());
}

} // namespace kes
