/*
 * Adds the theme row, the care-mode magnifier strip and the stay-on-top button to the main
 * window's pages and ties them to the session. The constructor builds the widgets, then restores
 * the theme kept in the startup state without firing the box's change signal. Choosing a theme,
 * from the box or the night button, loads its style sheet into the whole application. Only when
 * that succeeds is the index stored in the startup state. Care mode widens the window and runs a
 * timer; each tick copies the screen area around the pointer, enlarged, into the magnifier label.
 */
#include "app/AppearanceBinding.h"

#include "app/AppIcons.h"
#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "settings/Appearance.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>

// Q_INIT_RESOURCE has to be used outside any namespace, hence this file-level helper. It registers
// the resources compiled from app.qrc.
static void initialiseThemeResources()
{
    Q_INIT_RESOURCE(app);
}

namespace kes {

namespace {

// Heights in pixels: the strip above the magnifier picture, and the row taken from the bottom of
// the category tree.
constexpr int TopStripHeight = 70;
constexpr int ThemeRowHeight = 26;

// Builds a flat, unfocusable tool button with a picture from AppIcons. Callers set its parent and
// geometry.
QToolButton *toolButton(const QString &name, int picture, const QString &hint)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(AppIcons::picture(picture));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

AppearanceBinding::AppearanceBinding(MainWindow &window, AppSession &session, QToolButton *careButton)
    : QObject(&window)
    , m_window(window)
    , m_session(session)
    , m_careButton(careButton)
{
    initialiseThemeResources();
    // Page 0 gets the theme row and the care strip; page 4 gets the on-top button. The builders
    // must run before the theme restore below, which uses m_themeBox.
    QWidget *browser = window.mainPages()->widget(0);
    buildThemeRow(browser);
    buildCareStrip(browser);
    buildOnTopButton(window.mainPages()->widget(4));

    m_careButton->setCheckable(true);
    connect(m_careButton, &QToolButton::toggled, this, &AppearanceBinding::setCareMode);
    m_magnifierTimer.setInterval(Appearance::MagnifierIntervalMs);
    connect(&m_magnifierTimer, &QTimer::timeout, this, &AppearanceBinding::magnify);

    // The stored theme comes back as if chosen; a stored index outside the
    // table leaves the box without a choice and the look as it is.
    const int stored = session.startupState().theme;
    {
        // Signals are blocked so setting the index does not call chooseTheme; applyStyle is called
        // directly instead. Example: a stored 2 selects item 2 and applies its sheet. An invalid
        // stored value gives index -1 and leaves the sheet unchanged.
        const QSignalBlocker blocker(m_themeBox);
        m_themeBox->setCurrentIndex(Appearance::isTheme(stored) ? stored : -1);
    }
    if (Appearance::isTheme(stored))
        applyStyle(stored);
}

void AppearanceBinding::buildThemeRow(QWidget *page)
{
    // The tree gives up 26 pixels at its bottom, and the row starts 2 pixels below the tree's new
    // bottom. Its widgets sit at offsets 0, 24, 124 and 152 from the tree's left edge.
    QTreeView *tree = m_window.categoryTree();
    QRect treeArea = tree->geometry();
    treeArea.setHeight(treeArea.height() - ThemeRowHeight);
    tree->setGeometry(treeArea);
    const int top = treeArea.bottom() + 2;

    auto *picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("themePicture"));
    picture->setPixmap(AppIcons::picture(48).pixmap(20, 20));
    picture->setToolTip(QStringLiteral("主题选择"));
    picture->setGeometry(treeArea.left(), top + 2, 22, 22);

    m_themeBox = new QComboBox(page);
    m_themeBox->setObjectName(QStringLiteral("themeBox"));
    for (const Appearance::Theme &theme : Appearance::themes())
        m_themeBox->addItem(theme.item);
    m_themeBox->setCurrentIndex(0);
    m_themeBox->setFocusPolicy(Qt::NoFocus);
    m_themeBox->setGeometry(treeArea.left() + 24, top, 98, ThemeRowHeight - 2);
    connect(m_themeBox, &QComboBox::currentIndexChanged, this, &AppearanceBinding::chooseTheme);

    m_nightButton = toolButton(QStringLiteral("nightButton"), 49, QStringLiteral("月夜模式"));
    m_nightButton->setParent(page);
    m_nightButton->setGeometry(treeArea.left() + 124, top, 26, ThemeRowHeight - 2);
    connect(m_nightButton, &QToolButton::clicked, this, &AppearanceBinding::nightMode);

    // Shows the TV-mode setting; the settings window switches it.
    m_tvModeButton = toolButton(QStringLiteral("tvModeButton"), 46, QString());
    m_tvModeButton->setParent(page);
    m_tvModeButton->setGeometry(treeArea.left() + 152, top, 26, ThemeRowHeight - 2);
    showTvMode();
    // The callback is registered with the button as its context, so the button's picture and hint
    // follow every change of the setting.
    m_session.settings().onChange(SettingKey::TvModeEnabled, m_tvModeButton, [this] { showTvMode(); });
}

void AppearanceBinding::buildCareStrip(QWidget *page)
{
    // Right of the normal client area: seen only while care mode widens it.
    const int left = MainWindow::ClientWidth;
    auto *caption = new QLabel(QStringLiteral("比例"), page);
    caption->setGeometry(left + 8, 8, 40, 20);
    auto *low = new QLabel(QStringLiteral("2 X"), page);
    low->setGeometry(left + 50, 30, 30, 20);
    m_ratio = new QSlider(Qt::Horizontal, page);
    m_ratio->setObjectName(QStringLiteral("magnifierRatio"));
    // The slider has steps 1 to 3, with the labels 2 X and 6 X at its ends. The raw value is
    // passed to Appearance::magnifierSource as the ratio.
    m_ratio->setRange(1, 3);
    m_ratio->setValue(1);
    m_ratio->setPageStep(1);
    m_ratio->setTickPosition(QSlider::TicksBelow);
    m_ratio->setFocusPolicy(Qt::NoFocus);
    m_ratio->setGeometry(left + 50, 8, 120, 22);
    auto *high = new QLabel(QStringLiteral("6 X"), page);
    high->setGeometry(left + 150, 30, 30, 20);
    m_closeCareButton = new QToolButton(page);
    m_closeCareButton->setObjectName(QStringLiteral("closeCareButton"));
    m_closeCareButton->setText(QStringLiteral("关闭关怀模式"));
    m_closeCareButton->setFocusPolicy(Qt::NoFocus);
    m_closeCareButton->setGeometry(left + 200, 16, 110, 28);
    connect(m_closeCareButton, &QToolButton::clicked, this, &AppearanceBinding::closeCareMode);

    m_magnifier = new QLabel(page);
    m_magnifier->setObjectName(QStringLiteral("magnifier"));
    // The label takes the fixed size of MagnifierPicture and sits just below the top strip.
    // magnify scales each shot to this size.
    m_magnifier->setGeometry(left, TopStripHeight, Appearance::MagnifierPicture.width(),
                             Appearance::MagnifierPicture.height());
    m_magnifier->setScaledContents(false);
}

void AppearanceBinding::buildOnTopButton(QWidget *tvPage)
{
    m_onTopButton = toolButton(QStringLiteral("onTopButton"), 46, QStringLiteral("置顶"));
    m_onTopButton->setParent(tvPage);
    m_onTopButton->setCheckable(true);
    m_onTopButton->setGeometry(4, 4, 28, 28);
    connect(m_onTopButton, &QToolButton::clicked, this, &AppearanceBinding::toggleOnTop);
}

bool AppearanceBinding::applyStyle(int index)
{
    // Returns false, changing nothing, for an index outside the theme table or a sheet file that
    // cannot be read. An empty path is a theme without a sheet, and its empty sheet clears any
    // sheet already applied.
    if (!Appearance::isTheme(index))
        return false;
    const QString path = Appearance::themes().at(index).styleSheet;
    QString sheet;
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("Kestrune: theme %s cannot be read; the look stays", qPrintable(path));
            return false;
        }
        sheet = QString::fromUtf8(file.readAll());
    }
    qApp->setStyleSheet(sheet);
    return true;
}

void AppearanceBinding::chooseTheme(int index)
{
    if (!applyStyle(index))
        return;
    // The index is stored only after the sheet has applied, so a theme that failed is not
    // remembered, even though the box shows it.
    m_session.startupState().theme = index;
}

void AppearanceBinding::nightMode()
{
    if (!applyStyle(Appearance::NightTheme))
        return;
    m_session.startupState().theme = Appearance::NightTheme;
    // The box moves to the night theme with signals blocked, so chooseTheme does not apply the
    // same sheet a second time.
    const QSignalBlocker blocker(m_themeBox);
    m_themeBox->setCurrentIndex(Appearance::NightTheme);
}

void AppearanceBinding::showTvMode()
{
    const bool on = m_session.settings().boolValue(SettingKey::TvModeEnabled);
    m_tvModeButton->setIcon(AppIcons::picture(on ? 45 : 46));
    m_tvModeButton->setToolTip(on ? QStringLiteral("电视台模式") : QStringLiteral("非电视台模式"));
}

void AppearanceBinding::setClientWidth(int width)
{
    // Only the width changes; the window stays fixed-size at the new width.
    m_window.setFixedSize(width, m_window.height());
}

void AppearanceBinding::setCareMode(bool on)
{
    if (on) {
        setClientWidth(Appearance::CareModeWidth);
        m_magnifierTimer.start();
    } else {
        // The off width depends on the current theme. The second argument is false here and true
        // when care mode is closed from closeCareMode.
        setClientWidth(Appearance::careModeOffWidth(m_themeBox->currentIndex(), false));
        m_magnifierTimer.stop();
    }
}

void AppearanceBinding::closeCareMode()
{
    // Does nothing unless care mode is on. The care button is unchecked with signals blocked so
    // setCareMode does not run; the width and the timer are set here instead.
    if (!isCareMode())
        return;
    setClientWidth(Appearance::careModeOffWidth(m_themeBox->currentIndex(), true));
    {
        const QSignalBlocker blocker(m_careButton);
        m_careButton->setChecked(false);
    }
    m_magnifierTimer.stop();
}

void AppearanceBinding::magnify()
{
    // Each tick is skipped while the window is minimized or hidden, and while the pointer is over
    // the magnifier itself, which would otherwise capture its own picture.
    if (m_window.isMinimized() || !m_window.isVisible())
        return;
    const QPoint pointer = QCursor::pos();
    const QRect picture(m_magnifier->mapToGlobal(QPoint(0, 0)), m_magnifier->size());
    if (picture.contains(pointer))
        return;
    QScreen *screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRect source = Appearance::magnifierSource(pointer, m_ratio->value(), area);
    // grabWindow takes coordinates relative to the screen.
    const QPixmap shot
        = screen->grabWindow(0, source.x() - area.x(), source.y() - area.y(), source.width(), source.height());
    // A failed grab leaves the last picture in place.
    if (shot.isNull())
        return;
    // The shot is stretched to the label's size without keeping its aspect ratio, using fast
    // scaling.
    m_magnifier->setPixmap(shot.scaled(m_magnifier->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void AppearanceBinding::toggleOnTop()
{
    // The window's own state is toggled, then showOnTop matches the button's check, picture and
    // hint to it.
    m_window.setOnTop(!m_window.isOnTop());
    showOnTop();
}

void AppearanceBinding::showOnTop()
{
    const bool onTop = m_window.isOnTop();
    m_onTopButton->setChecked(onTop);
    m_onTopButton->setIcon(AppIcons::picture(onTop ? 47 : 46));
    m_onTopButton->setToolTip(onTop ? QStringLiteral("取消置顶") : QStringLiteral("置顶"));
}

} // namespace kes
