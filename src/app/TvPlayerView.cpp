/*
 * Draws the TV player: a black surface with the video widget, a centred status box, and a control
 * bar along the bottom with pause, volume and full-screen buttons. The video widget is created on
 * first show. showState() runs on every player state change and on the first drawn frame, updating
 * the pause button and the status text. place() then lays out the video, bar and status box. In
 * full screen the view becomes its own window; there the bar hides 2.5 s after the last mouse move
 * over the video.
 */
#include "app/TvPlayerView.h"

#include "app/TvVideoWidget.h"
#include "tv/TvPlayer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace kes {

namespace {
// Height of the control bar, delay before it hides in full screen, and the status box's side
// margin, in pixels and milliseconds.
constexpr int BarHeight = 30;
constexpr int BarHideMs = 2500;
constexpr int StatusMargin = 10;
} // namespace

TvPlayerView::TvPlayerView(TvPlayer &player, TvVideoWidget::Drawing drawing, QWidget *parent)
    : QWidget(parent)
    , m_player(player)
    , m_drawing(drawing)
{
    // Strong focus lets the view receive F11 and Escape.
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
    // Mouse events pass through the status box to the video below it, so double clicks still reach
    // the video.
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_status->setStyleSheet(
        QStringLiteral("color: white; background: rgb(24, 24, 24); font-size: 14px; padding: 6px 12px;"));
    showOverVideo(m_status);

    m_bar = new QWidget(this);
    m_bar->setAutoFillBackground(true);
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Window, QColor(32, 32, 32));
    barPalette.setColor(QPalette::WindowText, Qt::white);
    barPalette.setColor(QPalette::ButtonText, Qt::white);
    m_bar->setPalette(barPalette);
    showOverVideo(m_bar);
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
    // The slider starts at the player's current volume; any move sets the player's volume.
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
        // The timer also runs out in normal view, but the bar hides only in full screen.
        if (m_fullScreen)
            m_bar->hide();
    });
    connect(&player, &TvPlayer::stateChanged, this, &TvPlayerView::showState);
    // Run once now so the pause button and status text are right before the first show.
    showState();
}

// Over a native video surface, a widget shows only as a native window of its
// own (without making the windows it sits in native).
void TvPlayerView::showOverVideo(QWidget *widget)
{
    if (m_drawing != TvVideoWidget::Drawing::Native)
        return;
    widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
    widget->setAttribute(Qt::WA_NativeWindow);
}

// The video comes with the first show, so that a view never shown costs no
// OpenGL; a desktop without OpenGL shows a message instead.
void TvPlayerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs only on the first show: after that, either a video widget exists or the desktop has
    // been found unsupported.
    if (m_video || m_videoUnsupported)
        return;
    if (!TvVideoWidget::isSupported()) {
        m_videoUnsupported = true;
        // Without OpenGL the player gets no video output, and showState shows the message in its
        // place.
        m_player.setVideoOutput(TvPlayer::VideoOutput::None);
        showState();
        return;
    }
    m_video = new TvVideoWidget(m_player, m_drawing, this);
    // Mouse tracking sends moves without a pressed button, so any move over the video reveals the
    // bar through the event filter.
    m_video->setMouseTracking(true);
    m_video->installEventFilter(this);
    connect(m_video, &TvVideoWidget::doubleClicked, this, [this] { setFullScreenView(!m_fullScreen); });
    connect(m_video, &TvVideoWidget::firstFrameDrawn, this, &TvPlayerView::showState);
    connect(m_video, &TvVideoWidget::surfaceShown, this, &TvPlayerView::place);
    m_video->show();
    showState();
}

void TvPlayerView::showState()
{
    const TvPlayer::State state = m_player.state();
    m_pause->setText(state == TvPlayer::State::Paused ? QStringLiteral("播放") : QStringLiteral("暂停"));
    m_pause->setToolTip(state == TvPlayer::State::Paused ? QStringLiteral("继续播放") : QStringLiteral("暂停"));
    // The button is usable only while the player is active.
    m_pause->setEnabled(m_player.isActive());
    QString text = TvPlayer::stateText(state, m_player.bufferingPercent(), m_player.errorText());
    if (m_videoUnsupported)
        text = QStringLiteral("此桌面不支持 OpenGL，无法显示画面");
    else if (state == TvPlayer::State::Playing && (!m_video || m_video->framesDrawn() == 0))
        text = QStringLiteral("正在加载画面...");
    m_status->setText(text);
    // An empty text hides the box entirely.
    m_status->setVisible(!text.isEmpty());
    place();
}

void TvPlayerView::place()
{
    if (m_video)
        m_video->setGeometry(rect());
    // Example: in a 640 × 360 view the bar is 0, 330, 640 × 30.
    const int barTop = height() - BarHeight;
    m_bar->setGeometry(0, barTop, width(), BarHeight);
    // A box around the text in the middle of the picture: it hides no more
    // of the video than it must.
    const int widest = std::max(0, width() - 2 * StatusMargin);
    const int boxWidth = std::min(widest, m_status->sizeHint().width());
    // Continuing the example: widest = 620; with a hint of 200 wide and 40 high, the box is at x =
    // (640 − 200) / 2 = 220, y = (330 − 40) / 2 = 145.
    const int boxHeight = std::min(std::max(0, barTop), m_status->heightForWidth(boxWidth));
    m_status->setGeometry((width() - boxWidth) / 2, (barTop - boxHeight) / 2, boxWidth, boxHeight);
    // The status box is raised first and the bar last, so the bar ends up on top.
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
    // Asking for the current state does nothing, so the bar timer is not restarted.
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    // The view leaves its window for a full-screen window of its own and
    // comes back to its place in the layout.
    if (on) {
        // The Window flag takes the view out of its parent's layout as a window of its own, and
        // the bar timer starts hiding the bar.
        setWindowFlag(Qt::Window, true);
        showFullScreen();
        m_barTimer.start();
    } else {
        setWindowFlag(Qt::Window, false);
        showNormal();
        // Changing the window flags hides the widget, so it is shown again as a child.
        show();
        m_barTimer.stop();
        // In normal view the bar stays shown.
        m_bar->show();
    }
    // Native windows were moved: the video may now lie over the bar.
    place();
    // Focus returns to the view, so Escape and F11 keep working after the switch.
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
    // Escape only leaves full screen; F11 toggles it both ways; all other keys go to the base
    // class.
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
    // Moves are only watched, never consumed, so the video widget still receives them.
    return QWidget::eventFilter(watched, event);
}

} // namespace kes
