// The main window's TV parts: the TV page (page "4") and its page-change
// handling, TV windows, the TV mode button, the listen-to-TV toggle, the
// grid menu's add-to-list item and TV plans.

#include "app/AppIcons.h"
#include "app/AppSession.h"
#include "app/GridMenu.h"
#include "app/MainWindow.h"
#include "app/MediaControlsBinding.h"
#include "app/SearchBar.h"
#include "app/StationGrid.h"
#include "app/TrayMenu.h"
#include "app/TvPage.h"
#include "app/TvPlayerView.h"
#include "app/TvWindow.h"
#include "platform/Paths.h"
#include "platform/ProgramRestart.h"
#include "platform/Prompter.h"
#include "playback/TransportRules.h"
#include "tv/TvPlayer.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>


namespace kes {

namespace {

constexpr int TvPageIndex = 4;
constexpr int TvModeBarHeight = 26;

QString offlineWarning()
{
    return QStringLiteral("播放错误，请查看系统是否已联网。");
}

} // namespace

void MainWindow::bindTv()
{
    StationTable &stations = m_session.stations();
    m_tv = new TvController(stations, m_session.settings(), m_session.commands(), this);
    m_tv->saveSession = [this] { m_session.saveState(); };
    m_tv->restart = [this] {
        hide();
        ProgramRestart::startAndEnd(QCoreApplication::applicationFilePath(), Paths::installDir());
    };

    // The settings window's size choice acts on an open TV window at once.
    for (SettingKey key : {SettingKey::TvWindowSize, SettingKey::TvWindowWidth, SettingKey::TvWindowHeight})
        m_session.settings().onChange(key, this, [this] { applyTvWindowSize(); });

    m_tvPage = new TvPage(*m_tv);
    auto *pageLayout = new QVBoxLayout(m_pages->widget(TvPageIndex));
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_tvPage);
    connect(m_tvPage, &TvPage::onTopToggled, this, &MainWindow::setOnTop);

    connect(m_tv, &TvController::pageRequested, this, [this] {
        // A page already shown does not change: it is shown again directly.
        if (m_pages->currentIndex() == TvPageIndex)
            m_tv->showCurrentInPage();
        else
            m_pages->setCurrentIndex(TvPageIndex);
    });
    connect(m_tv, &TvController::windowRequested, this, &MainWindow::openTvWindow);
    connect(m_tv, &TvController::codecPackIncomplete, this, [this] {
        hide();
        setWindowState(windowState() | Qt::WindowMinimized);
    });
    connect(m_tv, &TvController::captionChanged, this, &QWidget::setWindowTitle);
    connect(m_tv, &TvController::stationGridRequested, this, [this] {
        // The grid shows every station from the first node on; the TV page stays.
        m_gridPages->setCurrentIndex(0);
        const QSignalBlocker blocker(m_tree->selectionModel());
        m_tree->setCurrentIndex(m_session.tree().indexAtPosition(0));
        m_tree->viewport()->update();
    });
    m_mediaControls->bindTv(*m_tv);

    buildTvButtons();

    // TV plans: the window comes back and the plan's station starts as play
    // selected starts it; its countdown runs again once a TV player opens it.
    PlanRunner &runner = m_session.scheduler().runner();
    connect(&runner, &PlanRunner::tvPlanStarted, this, [this](const QString &name) {
        restoreFromTray();
        m_session.stations().locate(name);
        m_session.commands().playSelected();
    });
    connect(m_tv, &TvController::started, &runner, &PlanRunner::rearmTvCompletion);
    connect(&runner, &PlanRunner::tvWindowCloseRequested, this, [this] {
        if (m_tvWindow)
            m_tvWindow->close();
    });

    // A TV window is made at start as for every TV start, and never shown:
    // until the first TV start it is the one a TV plan's end closes.
    createTvWindow({});
}

void MainWindow::buildTvButtons()
{
    // The TV mode button sits under the category tree.
    QRect treeArea = m_tree->geometry();
    treeArea.setHeight(treeArea.height() - TvModeBarHeight);
    m_tree->setGeometry(treeArea);
    m_tvModeButton = new QToolButton(m_tree->parentWidget());
    m_tvModeButton->setObjectName(QStringLiteral("tvModeButton"));
    m_tvModeButton->setAutoRaise(true);
    m_tvModeButton->setFocusPolicy(Qt::NoFocus);
    m_tvModeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tvModeButton->setGeometry(treeArea.left(), treeArea.bottom() + 2, treeArea.width(), TvModeBarHeight - 2);
    connect(m_tvModeButton, &QToolButton::clicked, this, &MainWindow::tvModeButtonClicked);
    Settings &settings = m_session.settings();
    settings.onChange(SettingKey::TvModeEnabled, m_tvModeButton, [this] { showTvModeButton(); });
    showTvModeButton();

    // The listen-to-TV toggle joins the lower toolbar.
    m_listenToTvButton = new QToolButton;
    m_listenToTvButton->setObjectName(QStringLiteral("listenToTvButton"));
    m_listenToTvButton->setIcon(AppIcons::picture(11));
    m_listenToTvButton->setToolTip(QStringLiteral("开启/关闭听电视模式(测试中)"));
    m_listenToTvButton->setCheckable(true);
    m_listenToTvButton->setAutoRaise(true);
    m_listenToTvButton->setFocusPolicy(Qt::NoFocus);
    connect(m_listenToTvButton, &QToolButton::toggled, m_tv, &TvController::setListeningToTv);
    connect(m_tv, &TvController::listeningToTvChanged, m_listenToTvButton, &QToolButton::setChecked);
    if (auto *row = qobject_cast<QHBoxLayout *>(m_toolbar->layout()))
        row->insertWidget(row->count() - 1, m_listenToTvButton);

    // The grid menu offers TV rows to the recommended list.
    m_addToTvListItem = m_gridMenu->addAction(QStringLiteral("添加到<电视台模式>下的推荐列表中"), m_tv,
                                              &TvController::addCurrentToList);
    connect(m_gridMenu, &QMenu::aboutToShow, this, [this] {
        m_addToTvListItem->setEnabled(m_session.stations().text(Field::VideoKind) == Vocab::kTvStation);
    });
    m_addToTvListItem->setEnabled(false);
}

TvWindow *MainWindow::tvWindow() const
{
    return m_tvWindow;
}

void MainWindow::showTvModeButton()
{
    // The mark is the setting: 1 in TV mode, 0 otherwise.
    const bool on = m_session.settings().boolValue(SettingKey::TvModeEnabled);
    m_tvModeButton->setProperty("mark", on ? 1 : 0);
    m_tvModeButton->setIcon(AppIcons::picture(on ? 45 : 46));
    const QString hint = on ? QStringLiteral("电视台模式") : QStringLiteral("非电视台模式");
    m_tvModeButton->setToolTip(hint);
    m_tvModeButton->setText(hint);
}

void MainWindow::tvModeButtonClicked()
{
    const int mark = m_tvModeButton->property("mark").toInt();
    if (mark == 0 || mark == 1)
        m_tv->toggleTvMode();
}

void MainWindow::tvPageChanged(int page)
{
    if (page != TvPageIndex) {
        m_tv->pagePlayer().stop();
        m_trayMenu->recordItem()->setEnabled(true);
        return;
    }
    // The recommended list is read anew each time; an unreadable file leaves
    // the items the drop-down had.
    if (const std::optional<QStringList> items = m_tv->list().load())
        m_tvPage->setRecommended(*items);
    if (!TransportRules::isOnline()) {
        Prompter::current().show(
            {offlineWarning(), QStringLiteral("Kestrune"), Prompter::Icon::Warning, Prompter::Buttons::Ok, false});
        return;
    }
    m_trayMenu->recordItem()->setEnabled(false);
    m_tv->showCurrentInPage();
    m_tvPage->playerView()->setFocus();
}

void MainWindow::createTvWindow(const TvController::WindowFields &fields)
{
    m_tvWindow = new TvWindow(*m_tv, fields);
    connect(m_tvWindow, &TvWindow::closing, this, &MainWindow::tvWindowClosed);
    m_tv->windowCreated();
}

void MainWindow::openTvWindow(const TvController::WindowFields &fields)
{
    m_session.settings().load();
    createTvWindow(fields);
    TvWindow *window = m_tvWindow;
    m_tv->windowShown(fields);
    window->setWindowTitle(QStringLiteral("Kestrune TV - ") + fields.stationName);
    m_tray->setIcon(AppIcons::picture(6));
    m_trayMenu->setTvWindowShown(true);
    if (const QScreen *screen = this->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    // The stream opens while the window and its video surface are being made.
    const bool online = TransportRules::isOnline();
    if (online)
        window->start();
    window->show();
    applyTvWindowSize();
    if (!online) {
        Prompter::current().show(
            {offlineWarning(), QStringLiteral("Kestrune"), Prompter::Icon::Warning, Prompter::Buttons::Ok, false});
    }
}

void MainWindow::tvWindowClosed()
{
    m_trayMenu->setTvWindowShown(false);
    m_tv->windowClosed();
    m_tray->setIcon(AppIcons::picture(3));
    PlaybackCommands &commands = m_session.commands();
    if (commands.isRecording())
        commands.record();
}

void MainWindow::applyTvWindowSize()
{
    if (!m_tvWindow)
        return;
    const Settings &settings = m_session.settings();
    m_tvWindow->applySize(settings.intValue(SettingKey::TvWindowSize),
                          settings.value(SettingKey::TvWindowWidth).toString().toInt(),
                          settings.value(SettingKey::TvWindowHeight).toString().toInt());
}

} // namespace kes
