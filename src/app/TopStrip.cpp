/*
 * Builds the main window's top strip from fixed pixel positions and exposes every control as a
 * public pointer for the window to bind. The status panel is a two-page stack: index 0 ("Default")
 * holds the loading text, and index 1 ("1") holds the status line, title, spectrum and category
 * buttons. The constructor and its two build helpers only create and place widgets. showPlaying()
 * and showMuted() later swap the icons, texts and hints as the playback state changes.
 */
#include "app/TopStrip.h"

#include "app/AppIcons.h"
#include "app/SpectrumView.h"

#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>

namespace kes {

namespace {

// Every large button is 46 × 60 at y = 5, with a 30-pixel icon above its text.
QToolButton *bigButton(QWidget *parent, int x, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setGeometry(x, 5, 46, 60);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(30, 30));
    button->setAutoRaise(true);
    return button;
}

} // namespace

void TopStrip::buildSpeedMenu()
{
    // The speed menu must exist before the constructor hands it to the play button, because
    // speedMenu is null until this runs.
    speedMenu = new QMenu(this);
    // Faster and slower sit in a submenu; normal speed is a direct item of the drop-down.
    QMenu *adjust = speedMenu->addMenu(QStringLiteral("播放速度调整"));
    fasterAction = adjust->addAction(QStringLiteral("加快语速"));
    slowerAction = adjust->addAction(QStringLiteral("降低语速"));
    normalSpeedAction = speedMenu->addAction(QStringLiteral("正常语速"));
}

TopStrip::TopStrip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("topStrip"));

    playButton = bigButton(this, 4, QStringLiteral("播放"));
    playButton->setObjectName(QStringLiteral("playButton"));
    playButton->setIcon(AppIcons::picture(6));
    buildSpeedMenu();
    playButton->setMenu(speedMenu);
    playButton->setPopupMode(QToolButton::MenuButtonPopup);
    // The geometry is set again after bigButton's 46-pixel width, making the button 58 wide. In
    // MenuButtonPopup mode, a click plays and the side arrow opens the speed menu.
    playButton->setGeometry(4, 5, 58, 60);

    recordButton = bigButton(this, 66, QStringLiteral("录音"));
    recordButton->setObjectName(QStringLiteral("recordButton"));
    recordButton->setIcon(AppIcons::picture(8));
    // Checkable, so the button can stay pressed while recording.
    recordButton->setCheckable(true);

    // The panel fills x 150 to 500, between the record button (66 to 112) and the controls from x
    // 506 on.
    buildStatusPanel();

    muteButton = new QToolButton(this);
    muteButton->setObjectName(QStringLiteral("muteButton"));
    muteButton->setGeometry(506, 8, 26, 26);
    muteButton->setAutoRaise(true);
    muteButton->setToolTip(QStringLiteral("声音"));
    muteButton->setIcon(AppIcons::picture(3));

    volumeBar = new QSlider(Qt::Horizontal, this);
    volumeBar->setObjectName(QStringLiteral("volumeBar"));
    volumeBar->setGeometry(534, 10, 118, 22);
    // The volume runs only from 5 to 40 and starts at 35.
    volumeBar->setRange(5, 40);
    volumeBar->setValue(35);
    volumeBar->setToolTip(QStringLiteral("音量"));

    recordingPicture = new QLabel(this);
    recordingPicture->setGeometry(658, 10, 22, 22);
    recordingPicture->setPixmap(AppIcons::picture(8).pixmap(18, 18));
    recordingPicture->setToolTip(QStringLiteral("正在录音"));
    // Hidden until the window shows it.
    recordingPicture->hide();

    compactButton = new QToolButton(this);
    compactButton->setObjectName(QStringLiteral("compactButton"));
    compactButton->setGeometry(688, 8, 26, 26);
    compactButton->setText(QStringLiteral("▲"));
    compactButton->setToolTip(QStringLiteral("完整模式/简洁模式"));
    compactButton->setAutoRaise(true);

    // The time label sits under the mute, volume, picture and compact controls and spans their
    // width: 506 + 208 = 714, the compact button's right edge (688 + 26).
    elapsedLabel = new QLabel(QStringLiteral("00:00:00"), this);
    elapsedLabel->setObjectName(QStringLiteral("elapsedLabel"));
    elapsedLabel->setGeometry(506, 40, 208, 22);
    elapsedLabel->setAlignment(Qt::AlignCenter);
    QFont mono = elapsedLabel->font();
    // Three points larger than the inherited font, and bold.
    mono.setPointSize(mono.pointSize() + 3);
    mono.setBold(true);
    elapsedLabel->setFont(mono);
}

void TopStrip::buildStatusPanel()
{
    statusPanel = new QStackedWidget(this);
    statusPanel->setObjectName(QStringLiteral("statusPanel"));
    statusPanel->setGeometry(150, 1, 350, 68);
    // The panel is 68 high; the pages below are laid out inside its 350 × 68 box.
    statusPanel->setFrameShape(QFrame::StyledPanel);

    auto *defaultPage = new QWidget;
    defaultPage->setObjectName(QStringLiteral("Default"));
    loadingLabel = new QLabel(defaultPage);
    loadingLabel->setObjectName(QStringLiteral("statusLabel"));
    loadingLabel->setGeometry(8, 24, 334, 20);
    loadingLabel->setAlignment(Qt::AlignCenter);
    // The labels show station names and song titles: never as rich text.
    loadingLabel->setTextFormat(Qt::PlainText);
    addOnPicture = new QLabel(defaultPage);
    addOnPicture->setObjectName(QStringLiteral("addOnPicture"));
    addOnPicture->setGeometry(326, 48, 16, 16);
    // Pages are added in this order, so "Default" is index 0 and "1" is index 1.
    statusPanel->addWidget(defaultPage);

    auto *playingPage = new QWidget;
    playingPage->setObjectName(QStringLiteral("1"));
    statusLine = new QLabel(playingPage);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLine->setGeometry(4, 2, 296, 18);
    statusLine->setTextFormat(Qt::PlainText);
    // The two small buttons sit right of the 296-wide status line, at x 304 and 324, each 18 wide.
    moreCategoriesButton = new QToolButton(playingPage);
    moreCategoriesButton->setGeometry(304, 2, 18, 18);
    moreCategoriesButton->setText(QStringLiteral("◥"));
    moreCategoriesButton->setToolTip(QStringLiteral("更多类别"));
    moreCategoriesButton->setAutoRaise(true);
    suggestionsButton = new QToolButton(playingPage);
    suggestionsButton->setGeometry(324, 2, 18, 18);
    suggestionsButton->setText(QStringLiteral("◤"));
    suggestionsButton->setToolTip(QStringLiteral("你可能感兴趣的电台"));
    suggestionsButton->setAutoRaise(true);
    // The suggestions button starts hidden.
    suggestionsButton->hide();

    titleLine = new QLabel(playingPage);
    titleLine->setObjectName(QStringLiteral("titleLine"));
    titleLine->setGeometry(4, 24, 300, 22);
    titleLine->setTextFormat(Qt::PlainText);
    QFont bold = titleLine->font();
    bold.setBold(true);
    titleLine->setFont(bold);
    clockPicture = new QLabel(playingPage);
    clockPicture->setGeometry(316, 25, 20, 20);
    clockPicture->setPixmap(AppIcons::picture(13).pixmap(18, 18));

    // The spectrum takes y 50 to 65; a one-pixel black line at y 65 closes the page under it.
    spectrum = new SpectrumView(playingPage);
    spectrum->setObjectName(QStringLiteral("spectrum"));
    spectrum->setGeometry(1, 50, 346, 15);
    auto *line = new QFrame(playingPage);
    line->setGeometry(0, 65, 348, 1);
    line->setStyleSheet(QStringLiteral("background: black;"));
    statusPanel->addWidget(playingPage);
}

void TopStrip::showPlaying(bool playing, const QString &hint)
{
    // Picture 7 while playing and 6 while stopped; the text names the action a click performs.
    playButton->setIcon(AppIcons::picture(playing ? 7 : 6));
    playButton->setText(playing ? QStringLiteral("停止") : QStringLiteral("播放"));
    playButton->setToolTip(hint);
}

void TopStrip::showMuted(bool muted, const QString &hint)
{
    // Only the icon and hint change; the button has no text.
    muteButton->setIcon(AppIcons::picture(muted ? 2 : 3));
    muteButton->setToolTip(hint);
}

} // namespace kes
