#include "app/TvVideoWidget.h"

#include "app/TvVideoSurface.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QVBoxLayout>

namespace kes {

TvVideoWidget::TvVideoWidget(TvPlayer &player, QWidget *parent)
    : QWidget(parent)
    , m_surface(new TvVideoSurface(player))
{
    setMinimumSize(64, 48);
    // The container owns the surface from here on.
    QWidget *container = QWidget::createWindowContainer(m_surface, this);
    // The surface takes no input; the mouse over it comes to this widget.
    container->setAttribute(Qt::WA_TransparentForMouseEvents);
    container->setFocusPolicy(Qt::NoFocus);
    // A native window beside the ones shown over the video (same native
    // parent), so that raising those puts them above the video.
    container->setAttribute(Qt::WA_DontCreateNativeAncestors);
    container->setAttribute(Qt::WA_NativeWindow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
    connect(m_surface, &TvVideoSurface::firstFrameDrawn, this, &TvVideoWidget::firstFrameDrawn);
    connect(m_surface, &TvVideoSurface::frameSwapped, this, &TvVideoWidget::frameSwapped);
    connect(m_surface, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            Q_EMIT surfaceShown();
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

int TvVideoWidget::framesDrawn() const
{
    return m_surface->framesDrawn();
}

QImage TvVideoWidget::grabFramebuffer()
{
    return m_surface->grabFrame();
}

void TvVideoWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace kes
