#include "app/TvPlayerView.h"

#include "app/TvVideoWidget.h"
#include "tv/TvPlayer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

namespace kes {

namespace {
constexpr int BarHeight = 30;
constexpr int BarHideMs = 2500;
} // namespace

TvPlayerView::TvPlayerView(TvPlayer &player, QWidget *parent)
    : QWidget(parent)
    , m_player(player)
{
    setFocusPolicy(Qt::StrongFocus);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // Station addresses and libmpv's messages come from outside: plain text.
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_status->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 14px;"));

    m_bar = new QWidget(this);
    m_bar->setAutoFillBackground(true);
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Window, QColor(32, 32, 32));
    barPalette.setColor(QPalette::WindowText, Qt::white);
    barPalette.setColor(QPalette::ButtonText, Qt::white);
    m_bar->setPalette(barPalette);
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(6, 2, 6, 2);
    m_pause = new QToolButton(m_bar);
    m_pause->setObjectName(QStringLiteral("tvPauseButton"));
    m_pause->setAutoRaise(true);
    m_pause->setFocusPolicy(Qt::NoFocus);
    connect(m_pause, &QToolButton::clicked, &player, &TvPlayer::togglePause);
    row->addWidget(m_pause);
    auto *volumeLabel = new QLabel(QStringLiteral("音量"), m_bar);
    row->addWidget(volumeLabel);
    m_volume = new QSlider(Qt::Horizontal, m_bar);
    m_volume->setObjectName(QStringLiteral("tvVolume"));
    m_volume->setRange(0, 100);
    m_volume->setValue(player.volume());
    m_volume->setFixedWidth(110);
    m_volume->setFocusPolicy(Qt::NoFocus);
    m_volume->setToolTip(QStringLiteral("音量"));
    connect(m_volume, &QSlider::valueChanged, &player, &TvPlayer::setVolume);
    row->addWidget(m_volume);
    row->addStretch(1);
    auto *fullScreen = new QToolButton(m_bar);
    fullScreen->setText(QStringLiteral("全屏"));
    fullScreen->setToolTip(QStringLiteral("全屏/退出全屏 (双击画面)"));
    fullScreen->setAutoRaise(true);
    fullScreen->setFocusPolicy(Qt::NoFocus);
    connect(fullScreen, &QToolButton::clicked, this, [this] { setFullScreenView(!m_fullScreen); });
    row->addWidget(fullScreen);

    m_barTimer.setSingleShot(true);
    m_barTimer.setInterval(BarHideMs);
    connect(&m_barTimer, &QTimer::timeout, this, [this] {
        if (m_fullScreen)
            m_bar->hide();
    });
    connect(&player, &TvPlayer::stateChanged, this, &TvPlayerView::showState);
    showState();
}

// The video surface comes with the first show: an OpenGL widget turns its
// whole window into an OpenGL one, which a desktop without OpenGL cannot draw.
void TvPlayerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_video || m_videoUnsupported)
        return;
    if (!TvVideoWidget::isSupported()) {
        m_videoUnsupported = true;
        m_player.setVideoOutput(TvPlayer::VideoOutput::None);
        showState();
        return;
    }
    m_video = new TvVideoWidget(m_player, this);
    m_video->setMouseTracking(true);
    m_video->installEventFilter(this);
    connect(m_video, &TvVideoWidget::doubleClicked, this, [this] { setFullScreenView(!m_fullScreen); });
    connect(m_video, &TvVideoWidget::firstFrameDrawn, this, &TvPlayerView::showState);
    m_video->show();
    showState();
}

void TvPlayerView::showState()
{
    const TvPlayer::State state = m_player.state();
    m_pause->setText(state == TvPlayer::State::Paused ? QStringLiteral("播放") : QStringLiteral("暂停"));
    m_pause->setToolTip(state == TvPlayer::State::Paused ? QStringLiteral("继续播放") : QStringLiteral("暂停"));
    m_pause->setEnabled(m_player.isActive());
    QString text = TvPlayer::stateText(state, m_player.bufferingPercent(), m_player.errorText());
    if (m_videoUnsupported)
        text = QStringLiteral("此桌面不支持 OpenGL，无法显示画面");
    else if (state == TvPlayer::State::Playing && (!m_video || m_video->framesDrawn() == 0))
        text = QStringLiteral("正在加载画面...");
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    place();
}

void TvPlayerView::place()
{
    if (m_video)
        m_video->setGeometry(rect());
    const int barTop = height() - BarHeight;
    m_bar->setGeometry(0, barTop, width(), BarHeight);
    m_status->setGeometry(10, 0, width() - 20, barTop);
    m_status->raise();
    m_bar->raise();
}

void TvPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void TvPlayerView::setFullScreenView(bool on)
{
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    // The view leaves its window for a full-screen window of its own and
    // comes back to its place in the layout.
    if (on) {
        setWindowFlag(Qt::Window, true);
        showFullScreen();
        m_barTimer.start();
    } else {
        setWindowFlag(Qt::Window, false);
        showNormal();
        show();
        m_barTimer.stop();
        m_bar->show();
    }
    setFocus();
}

void TvPlayerView::revealBar()
{
    m_bar->show();
    if (m_fullScreen)
        m_barTimer.start();
}

void TvPlayerView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_fullScreen)
        setFullScreenView(false);
    else if (event->key() == Qt::Key_F11)
        setFullScreenView(!m_fullScreen);
    else
        QWidget::keyPressEvent(event);
}

bool TvPlayerView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_video && event->type() == QEvent::MouseMove)
        revealBar();
    return QWidget::eventFilter(watched, event);
}

} // namespace kes
