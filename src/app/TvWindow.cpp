#include "app/TvWindow.h"

#include "app/AppIcons.h"
#include "app/TvPlayerView.h"
#include "tv/TvPlayer.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace kes {

TvWindow::TvWindow(TvController &tv, const TvController::WindowFields &fields, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_tv(tv)
    , m_fields(fields)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcons::windowIcon());
    setWindowTitle(QStringLiteral("Kestrune TV"));
    setMinimumSize(552, 300);
    resize(normalSize());
    m_player = new TvPlayer(this);
    tv.adopt(m_player);
    // A window left open when the program's TV commands go goes with them.
    connect(&tv, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A window of its own, without web views: the video in a native window.
    m_view = new TvPlayerView(*m_player, TvVideoWidget::Drawing::Native);
    layout->addWidget(m_view);
}

TvWindow::~TvWindow()
{
    // The player's video goes before the player.
    delete m_view;
}

void TvWindow::start()
{
    m_tv.playInWindow(*m_player, m_fields);
}

void TvWindow::applySize(int mode, int width, int height)
{
    // The window state alone: a hidden window stays hidden.
    if (mode == 1) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMaximized);
    resize(mode == 2 && width > 0 && height > 0 ? QSize(width, height) : normalSize());
}

void TvWindow::closeEvent(QCloseEvent *event)
{
    m_player->stop();
    Q_EMIT closing();
    QWidget::closeEvent(event);
}

} // namespace kes
