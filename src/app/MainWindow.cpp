#include "app/MainWindow.h"

#include "app/AppIcons.h"
#include "app/AppSession.h"
#include "app/GridMenu.h"
#include "app/MediaControlsBinding.h"
#include "app/PlainText.h"
#include "app/SearchBar.h"
#include "app/SpectrumView.h"
#include "app/StationGrid.h"
#include "app/TopStrip.h"
#include "app/TrayMenu.h"
#include "app/TreeNodeDelegate.h"
#include "catalogue/NodeRules.h"
#include "catalogue/SearchController.h"
#include "playback/PlaybackCommands.h"

#include "app/GlobalHotkeyBinding.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "settings/HotkeyCode.h"
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kes {

namespace {

// Geometry of the full layout (client coordinates).
constexpr int TopStripHeight = 70;
constexpr int LeftColumnWidth = 185;
constexpr int CentreWidth = 531;
constexpr int BodyHeight = MainWindow::ClientHeight - TopStripHeight;
constexpr int GridTop = TopStripHeight + SearchBar::StripHeight;

QWidget *placed(QWidget *widget, int x, int y, int w, int h)
{
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

MainWindow::MainWindow(AppSession &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
{
    setWindowTitle(QStringLiteral("Kestrune"));
    setWindowIcon(AppIcons::windowIcon());
    // Fixed border, minimise only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    m_pages = new QStackedWidget(this);
    m_pages->setMinimumSize(ClientWidth, CompactHeight);
    m_pages->resize(ClientWidth, ClientHeight);
    auto *browser = new QWidget;
    browser->setObjectName(QStringLiteral("Default"));
    m_pages->addWidget(browser);
    // Pages "1".."4" (listening page, reading room, e-reader, TV page) are
    // filled by their parts; every change of page runs the page-change handling.
    for (const char *name : {"1", "2", "3", "4"}) {
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        m_pages->addWidget(page);
    }
    connect(m_pages, &QStackedWidget::currentChanged, this, &MainWindow::onPageChanged);
    setCentralWidget(m_pages);
    setAcceptDrops(true);
    setFixedSize(ClientWidth, ClientHeight);

    buildTopStrip(browser);
    buildLeftColumn(browser);
    buildCentre(browser);
    buildTray();
    buildShortcuts();
    buildSuggestionMenus();
    bindCatalogue();
    bindGrid();
    // Key preview: the window sees keys before the focused control.
    qApp->installEventFilter(this);
    bindPlayback();
    bindScheduler();
    bindCollections();
    bindSettings();
    bindImports();
    bindCloud();
    bindSuggestions();
    bindProgressLine();
    bindTv();
    bindReading();
    bindHotkeys();
    bindMail();
    bindQrCode();
    addHotkeyAndProxyPages();
    addInitialisePageAndBackupGroups();
    bindNews();
    bindProgramUpdate();
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
}

void MainWindow::buildTopStrip(QWidget *page)
{
    m_top = new TopStrip(page);
    m_top->setGeometry(0, 0, ClientWidth, TopStripHeight);
    m_statusPanel = m_top->statusPanel;
    m_statusLabel = m_top->loadingLabel;
    m_statusLabel->setText(QStringLiteral("正在加载数据，请稍后..."));

    m_compactButton = m_top->compactButton;
    m_compactButton->setToolTip(QStringLiteral("切换到简洁模式"));
    m_compactButton->setFocusPolicy(Qt::NoFocus);
    m_compactButton->installEventFilter(this);
    connect(m_compactButton, &QToolButton::clicked, this, &MainWindow::compactButtonClicked);
}

// The speed items carry the current hotkeys' texts.
void MainWindow::refreshSpeedMenu()
{
    const Settings &settings = m_session.settings();
    const SoundControl::SpeedMenuTexts texts
        = SoundControl::speedMenuTexts(HotkeyCode::text(settings.intValue(SettingKey::NormalSpeedHotkey)),
                                       HotkeyCode::text(settings.intValue(SettingKey::FasterHotkey)),
                                       HotkeyCode::text(settings.intValue(SettingKey::SlowerHotkey)));
    m_top->normalSpeedAction->setText(texts.normal);
    m_top->fasterAction->setText(texts.faster);
    m_top->slowerAction->setText(texts.slower);
}

void MainWindow::bindPlayback()
{
    PlaybackController &playback = m_session.playback();
    PlaybackCommands &commands = m_session.commands();
    connect(m_grid, &QAbstractItemView::clicked, this, [&playback] { playback.selectionChanged(); });
    connect(m_top->playButton, &QToolButton::clicked, &commands, &PlaybackCommands::togglePlay);
    connect(&playback, &PlaybackController::playButtonChanged, this,
            [this](const TransportRules::PlayButtonView &view) {
                m_top->showPlaying(view.tag != 0, view.hint);
                if (view.tag == 0)
                    m_top->spectrum->stop();
            });
    connect(&playback, &PlaybackController::windowTitleChanged, this, &QWidget::setWindowTitle);
    connect(&m_session, &AppSession::windowTitleChanged, this, &QWidget::setWindowTitle);
    connect(&playback, &PlaybackController::statusHintChanged, this, [this](const QString &hint) {
        m_top->statusLine->setToolTip(PlainText::toolTip(hint));
        m_statusLabel->setText(hint);
    });
    connect(&playback, &PlaybackController::titleLineChanged, this, [this](const QString &title) {
        m_top->titleLine->setText(title);
        m_top->titleLine->setToolTip(PlainText::toolTip(title));
    });
    connect(&playback, &PlaybackController::statusPageShown, this, [this] {
        m_statusPanel->setCurrentIndex(1);
        m_top->titleLine->setVisible(!m_session.settings().boolValue(SettingKey::HideSongTitle));
        m_top->clockPicture->setVisible(!m_session.settings().boolValue(SettingKey::HideWorldClock));
    });
    connect(&playback, &PlaybackController::spectrumReset, this, [this] { m_top->spectrum->resetBuffer(); });
    connect(&playback, &PlaybackController::statusChanged, this, [this](const NowPlaying::Status &status) {
        if (status.statusLine)
            m_top->statusLine->setText(*status.statusLine);
        if (status.trayHint)
            m_tray->setToolTip(PlainText::toolTip(*status.trayHint));
        if (status.trayPicture)
            m_tray->setIcon(AppIcons::picture(*status.trayPicture));
        m_top->elapsedLabel->setText(status.elapsed);
        m_top->clockPicture->setToolTip(status.clockHint);
        if (status.enableSpectrum)
            m_top->spectrum->start();
    });
    const bool audioReady = m_session.audioReady();
    const QStyle::StandardPixmap picture = audioReady ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical;
    m_top->addOnPicture->setPixmap(style()->standardIcon(picture).pixmap(16, 16));
    m_top->addOnPicture->setToolTip(PlayerStatus::pluginHint(audioReady));

    // Play-by-name shows the station grid with every station.
    connect(&commands, &PlaybackCommands::allStationsRequested, this, [this] {
        m_pages->setCurrentIndex(0);
        m_searchBar->clearBox();
    });

    // Volume, mute and speed act on the current stream at once.
    m_top->volumeBar->setValue(commands.volumePosition());
    connect(m_top->volumeBar, &QSlider::valueChanged, &commands, &PlaybackCommands::setVolumePosition);
    connect(&commands, &PlaybackCommands::volumePositionChanged, this, [this](int position) {
        m_session.startupState().volume = position;
        const QSignalBlocker blocker(m_top->volumeBar);
        m_top->volumeBar->setValue(position);
    });
    connect(m_top->muteButton, &QToolButton::clicked, &commands, &PlaybackCommands::toggleMute);
    connect(&playback, &PlaybackController::muteChanged, this,
            [this](const SoundControl::MuteView &view) { m_top->showMuted(view.muted, view.buttonHint); });
    connect(m_top->normalSpeedAction, &QAction::triggered, &commands, &PlaybackCommands::normalSpeed);
    connect(m_top->fasterAction, &QAction::triggered, &commands, &PlaybackCommands::faster);
    connect(m_top->slowerAction, &QAction::triggered, &commands, &PlaybackCommands::slower);
    connect(m_top->speedMenu, &QMenu::aboutToShow, this, &MainWindow::refreshSpeedMenu);
    refreshSpeedMenu();

    SpectrumView *spectrum = m_top->spectrum;
    spectrum->fftSource = [&playback](float *out) { return playback.spectrumData(out); };
    spectrum->themeIndex = [this] { return m_session.startupState().theme; };
    spectrum->penColour = [this] {
        const Settings &settings = m_session.settings();
        // The colour taken at the last load of the settings.
        return SpectrumRenderer::penColor(settings.boolValue(SettingKey::DefaultSpectrumColour),
                                          settings.spectrumColour());
    };
    spectrum->spectrumOff = [this] { return m_session.settings().boolValue(SettingKey::SpectrumOff); };
    bindRecorder();
    bindMediaControls();
}

void MainWindow::bindMediaControls()
{
    m_mediaControls = new MediaControlsBinding(
        m_session.commands(), [this] { restoreFromTray(); }, this);
    m_mediaControls->start(QDBusConnection::sessionBus());
}

void MainWindow::bindRecorder()
{
    PlaybackCommands &commands = m_session.commands();
    m_top->recordButton->setCheckable(false);
    connect(m_top->recordButton, &QToolButton::clicked, &commands, &PlaybackCommands::record);
    connect(&commands, &PlaybackCommands::recorderChanged, this, &MainWindow::showRecorderState);
    m_recordBlink.setInterval(Recorder::BlinkMs);
    connect(&m_recordBlink, &QTimer::timeout, this,
            [this] { m_top->recordingPicture->setVisible(!m_top->recordingPicture->isVisible()); });
    showRecorderState();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QStringList items;
    for (const QUrl &url : event->mimeData()->urls())
        items.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    event->acceptProposedAction();
    openItems(items);
}

void MainWindow::showRecorderState()
{
    const Recorder &recorder = m_session.commands().recorder();
    const Recorder::Indicators view = recorder.indicators();
    m_top->recordButton->setToolTip(view.buttonHint);
    m_top->recordButton->setText(view.recording ? QStringLiteral("停录") : QStringLiteral("录音"));
    if (view.blinking) {
        m_top->recordingPicture->show();
        m_recordBlink.start();
    } else {
        m_recordBlink.stop();
        m_top->recordingPicture->hide();
    }
    if (const std::optional<int> picture = recorder.trayPicture())
        m_tray->setIcon(AppIcons::picture(*picture));
}

void MainWindow::buildLeftColumn(QWidget *page)
{
    m_tree = new QTreeView(page);
    m_tree->setObjectName(QStringLiteral("categoryTree"));
    placed(m_tree, 2, TopStripHeight, LeftColumnWidth - 4, BodyHeight - 2);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setIndentation(14);
}

void MainWindow::buildCentre(QWidget *page)
{
    m_search = new SearchController(m_session.stations(), this);
    m_search->goToAllStations = [this] {
        // The search's own move to "所有电台" keeps the text being typed.
        m_searchNavigating = true;
        goToNode(NodeTexts::AllStations);
        m_searchNavigating = false;
    };
    m_search->runSelectionHandling = [this] { m_session.playback().selectionChanged(); };
    m_searchBar = new SearchBar(*m_search, buildToolbar(), page);
    placed(m_searchBar, LeftColumnWidth, TopStripHeight, CentreWidth, SearchBar::StripHeight);

    m_gridPages = new QStackedWidget(page);
    placed(m_gridPages, LeftColumnWidth, GridTop, CentreWidth, MainWindow::ClientHeight - GridTop - 2);
    m_grid = new StationGrid;
    m_grid->setObjectName(QStringLiteral("stationGrid"));
    m_gridPages->addWidget(m_grid);
    m_gridMenu = new GridMenu(m_session.commands(), m_session.stations(), this);
    connect(m_gridMenu, &GridMenu::startupCategoryChosen, &m_session, &AppSession::chooseStartupCategory);
}

QWidget *MainWindow::buildToolbar()
{
    m_toolbar = new QWidget;
    auto *row = new QHBoxLayout(m_toolbar);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    // "切换至收藏夹": selects "收藏夹"; its drop-down goes to other nodes.
    m_goToFavouritesButton = new QToolButton;
    m_goToFavouritesButton->setObjectName(QStringLiteral("favouritesButton"));
    m_goToFavouritesButton->setIcon(AppIcons::picture(5));
    m_goToFavouritesButton->setToolTip(QStringLiteral("切换至收藏夹 Ctrl + T"));
    m_goToFavouritesButton->setAutoRaise(true);
    m_goToFavouritesButton->setFocusPolicy(Qt::NoFocus);
    m_goToFavouritesButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *shortcuts = new QMenu(m_goToFavouritesButton);
    for (const QString &caption : NodeRules::shortcutMenuItems()) {
        if (caption.isEmpty())
            shortcuts->addSeparator();
        else
            shortcuts->addAction(caption, this, [this, caption] { goToNode(caption); });
    }
    m_goToFavouritesButton->setMenu(shortcuts);
    connect(m_goToFavouritesButton, &QToolButton::clicked, this, [this] { goToNode(NodeTexts::Favourites); });
    row->addWidget(m_goToFavouritesButton);
    // The blind box: its hint names the genre of the settings (set on entry).
    m_blindBoxButton = new QToolButton;
    m_blindBoxButton->setObjectName(QStringLiteral("blindBoxButton"));
    m_blindBoxButton->setIcon(AppIcons::picture(16));
    m_blindBoxButton->setAutoRaise(true);
    m_blindBoxButton->setFocusPolicy(Qt::NoFocus);
    m_blindBoxButton->installEventFilter(this);
    connect(m_blindBoxButton, &QToolButton::clicked, &m_session.commands(), &PlaybackCommands::blindBox);
    // Each change of the genre setting (and each settings load) renews the hint.
    m_session.settings().onChange(SettingKey::BlindBoxGenre, m_blindBoxButton, [this] { showBlindBoxGenre(); });
    row->addWidget(m_blindBoxButton);
    row->addStretch(1);
    return m_toolbar;
}

void MainWindow::buildTray()
{
    m_tray = new QSystemTrayIcon(AppIcons::picture(3), this);
    m_tray->setToolTip(QStringLiteral("Kestrune"));
    m_trayMenu = new TrayMenu(m_session.commands(), *m_gridMenu, m_session.settings(), this);
    connect(m_trayMenu, &TrayMenu::exitChosen, this, &MainWindow::exitCommand);
    // Any press first shows every station, before the menu opens.
    connect(m_trayMenu, &QMenu::aboutToShow, this, [this] { goToNode(NodeTexts::AllStations); });
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { onTrayActivated(int(reason)); });
    m_tray->setVisible(true);
}

void MainWindow::buildShortcuts()
{
    auto *searchMode = new QAction(this);
    searchMode->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    connect(searchMode, &QAction::triggered, m_searchBar, &SearchBar::toggleMode);
    addAction(searchMode);
    auto *favourites = new QAction(this);
    favourites->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(favourites, &QAction::triggered, this, [this] { goToNode(NodeTexts::Favourites); });
    addAction(favourites);
}

void MainWindow::buildSuggestionMenus()
{
    m_moreMenu = new QMenu(this);
    QAction *category = m_moreMenu->addAction(QString(), this, [this] {
        goToNode(m_session.tree().indexAtPosition(0).data().toString());
        m_session.showRememberedCategory();
    });
    QAction *country = m_moreMenu->addAction(QString(), this, [this] {
        goToNode(m_session.tree().indexAtPosition(0).data().toString());
        m_session.showRememberedCountry();
    });
    connect(m_moreMenu, &QMenu::aboutToShow, this, [this, category, country] {
        category->setText(PlainText::menuText(m_session.rememberedCategory()));
        country->setText(PlainText::menuText(m_session.rememberedCountry()));
    });

    m_interestMenu = new QMenu(this);
    for (int item = 0; item < 2; ++item) {
        QAction *action = m_interestMenu->addAction(QString());
        connect(action, &QAction::triggered, this, [this, action] {
            if (!action->data().toString().isEmpty())
                m_session.commands().playByName(action->data().toString());
        });
    }
    connect(m_interestMenu, &QMenu::aboutToShow, this, &MainWindow::prepareInterestMenu);
}

void MainWindow::bindSuggestions()
{
    // "◥" and "◤" pop their menus up where the mouse is.
    connect(m_top->moreCategoriesButton, &QToolButton::clicked, this, [this] { m_moreMenu->popup(QCursor::pos()); });
    connect(m_top->suggestionsButton, &QToolButton::clicked, this, [this] { m_interestMenu->popup(QCursor::pos()); });
    // Both menus offer more of the station that started last; with the
    // guess-you-like setting on, "◤" shows from the first such station on.
    PlaybackController &playback = m_session.playback();
    connect(&playback, &PlaybackController::stationStarted, this, [this, &playback] {
        const Selection &selection = playback.selection();
        m_session.rememberStation(selection.category, selection.country);
        if (m_session.settings().boolValue(SettingKey::GuessYouLike) && !selection.isTvVideo())
            m_top->suggestionsButton->show();
    });
}

// While a play request connects and buffers, the status line shows how far it
// got; the one-second refresh (connected earlier, so this runs after it) shows
// the stream's state only once the stream plays.
void MainWindow::bindProgressLine()
{
    PlaybackController &playback = m_session.playback();
    connect(&playback.player(), &Player::status, this, [this](const PlayerStatus &status) {
        if (const std::optional<QString> line = NowPlaying::progressLine(status)) {
            m_progressLine = line;
            m_top->statusLine->setText(*line);
        } else if (status.code == PlayerStatus::OpenFailed) {
            m_progressLine.reset();
            m_top->statusLine->setText(NowPlaying::stateText(StreamState::Stopped));
        }
    });
    connect(&playback, &PlaybackController::statusChanged, this, [this](const NowPlaying::Status &status) {
        if (!m_progressLine)
            return;
        if (NowPlaying::endsProgress(status.state))
            m_progressLine.reset();
        else if (status.statusLine)
            m_top->statusLine->setText(*m_progressLine);
    });
    connect(&playback, &PlaybackController::playButtonChanged, this,
            [this](const TransportRules::PlayButtonView &view) {
                if (view.tag == 0)
                    m_progressLine.reset();
            });
}

void MainWindow::prepareInterestMenu()
{
    const QStringList suggestions = m_session.interestSuggestions();
    if (suggestions.size() < 2)
        return; // the items keep their previous captions
    const QList<QAction *> items = m_interestMenu->actions();
    for (int item = 0; item < 2 && item < items.size(); ++item) {
        items.at(item)->setText(PlainText::menuText(suggestions.at(item)));
        items.at(item)->setData(suggestions.at(item));
    }
}

// The tooltips that carry station names and song titles, in the form that
// shows them literally. Connected after the playback side's own handlers, so
// these run last and replace the texts those set.
void MainWindow::bindCatalogue()
{
    m_tree->setModel(&m_session.tree());
    m_tree->setItemDelegate(new TreeNodeDelegate(m_tree));
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onTreeNodeSelected(current); });
    // A press of any mouse button over a node selects it (right clicks too).
    connect(m_tree, &QTreeView::pressed, this, [this](const QModelIndex &index) {
        if (index.isValid())
            m_tree->setCurrentIndex(index);
    });

    StationTableModel &gridModel = m_session.gridModel();
    m_grid->setModel(&gridModel);
    for (int column = 0; column < gridModel.columnCount(); ++column)
        m_grid->setColumnWidth(column, gridModel.columnWidth(column));
    // Title click sorts by the column's field.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const auto &columns = m_session.gridModel().columns();
        if (column >= 0 && column < columns.size())
            m_session.stations().setSortField(fieldName(columns.at(column).field));
    });
    // The grid's current row is the table's cursor.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() + 1 != m_session.stations().recNo())
                    m_session.stations().setRecNo(current.row() + 1);
            });
    connect(&m_session.stations(), &StationTable::currentChanged, this, [this](int recNo) {
        const QModelIndex index = m_session.gridModel().index(recNo - 1, 0);
        if (index.isValid() && m_grid->currentIndex().row() != index.row())
            m_grid->selectionModel()->setCurrentIndex(index,
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });

    connect(&m_session, &AppSession::goToNodeRequested, this, &MainWindow::goToNode);
    m_statusLabel->setText(m_session.statusText());
    connect(&m_session, &AppSession::statusTextChanged, m_statusLabel, &QLabel::setText);
    connect(&m_session, &AppSession::quitRequested, this, [this] {
        m_closing = true;
        m_tray->hide();
        QApplication::quit();
    });
}

void MainWindow::bindGrid()
{
    connect(m_grid, &StationGrid::playRequested, &m_session.commands(), &PlaybackCommands::playSelected);
    // Any key with Shift held ticks the TV-mode setting (not saved).
    connect(m_grid, &StationGrid::shiftKeyPressed, this,
            [this] { m_session.settings().setValue(SettingKey::TvModeEnabled, true); });
    // A right press always lets the grid menu open.
    connect(m_grid, &StationGrid::rightButtonPressed, this, [this] { m_gridMenuAutoOpen = true; });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_gridMenuAutoOpen)
            m_gridMenu->popup(m_grid->viewport()->mapToGlobal(pos));
    });
}

void MainWindow::goToNode(const QString &text)
{
    const QModelIndex index = m_session.tree().findFirst(text);
    if (!index.isValid())
        return;
    m_tree->setCurrentIndex(index);
    m_tree->expand(index);
}

void MainWindow::onTreeNodeSelected(const QModelIndex &index)
{
    if (!m_searchNavigating)
        m_searchBar->clearBox();
    const NodeSelection selection = m_session.selectNode(index);
    if (selection.page == NodeSelection::Page::StationGrid || selection.page == NodeSelection::Page::PlanGrid)
        m_pages->setCurrentIndex(0);
    else
        showReadingNode(selection.page);
    if (selection.runSelectionHandling)
        m_session.playback().selectionChanged();
    if (selection.localProvinceView)
        m_session.localProvinceView();
    enableForNode(selection.page != NodeSelection::Page::PlanGrid);
    showPlanList(selection.page == NodeSelection::Page::PlanGrid);
    if (selection.resetHighlightedRow)
        m_grid->resetSelectedRow();
}

void MainWindow::enableForNode(bool enabled)
{
    // The plan list disables playing, recording, the main toolbar and searching.
    m_toolbar->setEnabled(enabled);
    m_searchBar->setSearchEnabled(enabled);
    m_top->playButton->setEnabled(enabled);
    m_top->recordButton->setEnabled(enabled);
    m_top->volumeBar->setEnabled(enabled);
}

void MainWindow::onTrayActivated(int reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        trayPressed(Qt::LeftButton);
    else if (reason == QSystemTrayIcon::Context)
        trayPressed(Qt::RightButton);
    else if (reason == QSystemTrayIcon::MiddleClick)
        trayPressed(Qt::MiddleButton);
}

void MainWindow::trayPressed(Qt::MouseButton button)
{
    goToNode(NodeTexts::AllStations);
    if (button == Qt::LeftButton)
        restoreFromTray();
}

void MainWindow::setOnTop(bool onTop)
{
    if (m_onTop == onTop)
        return;
    m_onTop = onTop;
    const bool wasVisible = isVisible();
    // Changing the flag re-creates the native window. Given the client area's
    // place, the new one appears where the old one was; left to itself, the
    // window manager would put its client area where the frame was.
    const QRect clientArea = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    setGeometry(clientArea);
    if (wasVisible)
        show();
}

void MainWindow::compactButtonClicked()
{
    // Decided by the topmost flag, not by the layout: with stay-on-top already
    // on, the first click returns to the full, normal window.
    if (!m_onTop) {
        setOnTop(true);
        m_compact = true;
        setFixedSize(ClientWidth, CompactHeight);
        m_compactButton->setText(QStringLiteral("▼"));
        // Only the top strip shows: the keys (space, 1..8) go through the grid,
        // never through a tree or search box out of sight.
        m_grid->setFocus();
    } else {
        setOnTop(false);
        m_compact = false;
        setFixedSize(ClientWidth, ClientHeight);
        m_compactButton->setText(QStringLiteral("▲"));
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_blindBoxButton && event->type() == QEvent::Enter) {
        showBlindBoxGenre();
    } else if (watched == m_compactButton && event->type() == QEvent::Enter) {
        m_compactButton->setToolTip(m_compact ? QStringLiteral("切换到完整模式") : QStringLiteral("切换到简洁模式"));
    } else if (event->type() == QEvent::KeyPress) {
        // A key the window handled goes no further.
        if (previewKey(watched, static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::previewKey(QObject *watched, QKeyEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return false;
    // Only once per key: when it reaches the control with the focus.
    QWidget *focused = focusWidget();
    if (widget != (focused ? focused : this))
        return false;
    // No preview while the tree or the search box has the focus, nor on the TV page.
    if (focused == m_tree || focused == m_searchBar->box() || m_pages->currentIndex() == 4)
        return false;
    const QString text = event->text();
    if (text == QStringLiteral(" ")) {
        m_session.commands().togglePlay();
        return true;
    }
    if (text.size() == 1 && text.at(0) >= QLatin1Char('1') && text.at(0) <= QLatin1Char('8')) {
        m_session.commands().playPreset(text.at(0).unicode() - '1');
        return true;
    }
    return false;
}

void MainWindow::onPageChanged(int page)
{
    // The tray's playback entries belong to the station browser.
    m_trayMenu->setPlaybackEntriesVisible(page == 0);
    tvPageChanged(page);
}

void MainWindow::restoreFromTray()
{
    const bool firstShow = m_firstShowPending;
    m_tray->setVisible(true);
    if (m_pages->currentIndex() == 4)
        m_pages->setCurrentIndex(0);
    show();
    setWindowState(m_savedState & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // Bringing the window back from the tray is a show; the first one ran in showEvent.
    if (!firstShow)
        runShowSequence();
}

void MainWindow::handOver(const QStringList &arguments)
{
    restoreFromTray();
    openItems(arguments);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Later show events (un-minimising, the compact layout's new native
    // window) only repaint: the sequence runs again when the tray brings the
    // window back.
    if (m_firstShowPending)
        runShowSequence();
}

void MainWindow::runShowSequence()
{
    // The tree has the focus and its second node (the favourites' root group in
    // the shipped tree) is expanded. In the compact layout the tree is out of
    // sight, and the grid takes the focus so that the window keys still work.
    if (m_compact)
        m_grid->setFocus();
    else
        m_tree->setFocus();
    const QModelIndex second = m_session.tree().indexAtPosition(1);
    if (second.isValid())
        m_tree->expand(second);
    m_session.loadSettingsForShow();
    applyFavouritesCollapse();
    showBlindBoxGenre();
    if (m_firstShowPending) {
        m_firstShowPending = false;
        m_hotkeys->registerAll();
        // The PG18+ list is fetched afresh on a worker; its rows come later.
        m_session.pg18().refresh();
        checkForProgramUpdateAtStart();
        m_session.startUpBlock();
    }
    checkNews();
    // The selection state follows the current row (the start-up category item
    // names its category).
    m_session.playback().selectionChanged();
}

void MainWindow::showBlindBoxGenre()
{
    m_blindBoxButton->setToolTip(m_session.settings().genreText());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // Without a notification area a hidden window could never be brought back:
    // closing it is then the exit command, question included.
    if (!notificationAreaAvailable()) {
        if (m_session.exitCommand()) {
            m_closing = true;
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    // Closing only hides the window to the tray; the exit command ends the program.
    m_savedState = windowState();
    hide();
    event->ignore();
}

void MainWindow::endWithoutSaving()
{
    m_closing = true;
    m_session.endWithoutSaving();
}

void MainWindow::exitCommand()
{
    if (m_session.exitCommand()) {
        m_closing = true;
        close();
    }
}

} // namespace kes
