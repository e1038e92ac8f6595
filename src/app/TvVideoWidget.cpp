#include "app/TvVideoWidget.h"

#include "app/TvVideoCanvas.h"
#include "app/TvVideoRenderer.h"
#include "app/TvVideoSurface.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QVBoxLayout>

namespace kes {

TvVideoWidget::TvVideoWidget(TvPlayer &player, Drawing drawing, QWidget *parent)
    : QWidget(parent)
    , m_renderer(new TvVideoRenderer(player, this))
{
    setMinimumSize(64, 48);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (drawing == Drawing::Native)
        holdSurface();
    else
        holdCanvas();
    connect(m_renderer, &TvVideoRenderer::firstFrameDrawn, this, &TvVideoWidget::firstFrameDrawn);
}

TvVideoWidget::~TvVideoWidget()
{
    // The drawing frees its renderer's OpenGL objects: it goes first.
    delete m_drawing;
}

void TvVideoWidget::holdSurface()
{
    m_surface = new TvVideoSurface(*m_renderer);
    // The container owns the surface from here on.
    QWidget *container = QWidget::createWindowContainer(m_surface, this);
    // The surface takes no input; the mouse over it comes to this widget.
    container->setAttribute(Qt::WA_TransparentForMouseEvents);
    container->setFocusPolicy(Qt::NoFocus);
    // A native window beside the ones shown over the video (same native
    // parent), so that raising those puts them above the video.
    container->setAttribute(Qt::WA_DontCreateNativeAncestors);
    container->setAttribute(Qt::WA_NativeWindow);
    layout()->addWidget(container);
    m_drawing = container;
    connect(m_surface, &QOpenGLWindow::frameSwapped, this, &TvVideoWidget::frameSwapped);
    connect(m_surface, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            Q_EMIT surfaceShown();
    });
}

void TvVideoWidget::holdCanvas()
{
    m_canvas = new TvVideoCanvas(*m_renderer, this);
    m_canvas->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout()->addWidget(m_canvas);
    m_drawing = m_canvas;
    connect(m_canvas, &QOpenGLWidget::frameSwapped, this, &TvVideoWidget::frameSwapped);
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

int TvVideoWidget::framesDrawn() const
{
    return m_renderer->framesDrawn();
}

QImage TvVideoWidget::grabFramebuffer()
{
    return m_surface ? m_surface->grabFrame() : m_canvas->grabFramebuffer();
}

void TvVideoWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace kes
