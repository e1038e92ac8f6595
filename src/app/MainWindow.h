#pragma once

#include "collections/BackupPreview.h"
#include "tv/TvController.h"

#include <QTimer>

#include <memory>

#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;
class QTableView;
class QToolButton;
class QTreeView;

namespace kes {

class AddToGroupDialog;
class AppSession;
class CustomStationDialog;
class AppearanceBinding;
class SettingsDialog;
class GridMenu;
class GroupDialog;
class GlobalHotkeyBinding;
class MediaControlsBinding;
class PlanEditorDialog;
class StationTableModel;
class SearchBar;
class SearchController;
class StationGrid;
class TrayMenu;
class TopStrip;
class TvPage;
class TvWindow;

// The main window: a fixed 720 × 503 client area (720 × 75 compact) with the
// top strip, the category tree on the left and the station grid in the centre,
// plus the tray icon. It binds widgets to the AppSession, which holds the
// program's state and rules.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 720;
    static constexpr int ClientHeight = 503;
    static constexpr int CompactHeight = 75;

    explicit MainWindow(AppSession &session, QWidget *parent = nullptr);
    ~MainWindow() override;

    StationGrid *stationGrid() const { return m_grid; }
    QTreeView *categoryTree() const { return m_tree; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QLabel *statusLabel() const { return m_statusLabel; }
    TopStrip *topStrip() const { return m_top; }
    QStackedWidget *mainPages() const { return m_pages; }
    SearchBar *searchBar() const { return m_searchBar; }
    SearchController &search() const { return *m_search; }
    GridMenu *gridMenu() const { return m_gridMenu; }
    TrayMenu *trayMenu() const { return m_trayMenu; }
    QToolButton *compactButton() const { return m_compactButton; }
    // "切换至收藏夹": selects the favourites node (the favourite toggle is favouriteButton()).
    QToolButton *goToFavouritesButton() const { return m_goToFavouritesButton; }
    QToolButton *blindBoxButton() const { return m_blindBoxButton; }
    // More categories ("◥") and you may be interested ("◤"): the menus the
    // status panel's two buttons pop up.
    QMenu *moreCategoriesMenu() const { return m_moreMenu; }
    QMenu *interestMenu() const { return m_interestMenu; }
    // The taskbar's play/stop, record and mute buttons on the desktop's bus.
    MediaControlsBinding *mediaControls() const { return m_mediaControls; }
    // The ten global hotkeys (registered at the first show).
    GlobalHotkeyBinding *hotkeys() const { return m_hotkeys; }

    // The plan list (grid page "1"), its context menu, the grid menu's
    // "添加计划..." and the sleep-timer button.
    QTableView *planGrid() const { return m_planGrid; }
    QMenu *planMenu() const { return m_planMenu; }
    QAction *addPlanItem() const { return m_addPlanItem; }
    QToolButton *sleepButton() const { return m_sleepButton; }
    // The modify marker: set while the plan list is shown.
    bool isPlanListShown() const { return m_planListShown; }
    // A new plan editor on the current row (modify mode while the plan list
    // shows); openPlanEditor() shows it modally, centred.
    PlanEditorDialog *createPlanEditor();
    void openPlanEditor();

    // Favourites, groups and user-defined stations (MainWindowCollections.cpp):
    // the favourite toggle button with its drop-down, the tree's context menu,
    // the grid menu's items and the dialogs (created on the current node or row;
    // the open* commands show them modally).
    QToolButton *favouriteButton() const { return m_favouriteButton; }
    QMenu *favouriteMenu() const { return m_favouriteMenu; }
    QMenu *treeMenu() const { return m_treeMenu; }
    QAction *favouriteItem() const { return m_favouriteItem; }
    QAction *customStationItem() const { return m_customStationItem; }
    QMenu *customStationsMenu() const { return m_customStationsMenu; }
    QAction *convertItem() const { return m_convertItem; }
    void toggleFavourite();
    GroupDialog *createGroupDialog();
    AddToGroupDialog *createAddToGroupDialog();
    CustomStationDialog *createCustomStationEditor();
    void openGroupDialog();
    void openAddToGroupDialog();
    void openCustomStationEditor();

    // TV mode (MainWindowTv.cpp): the TV commands, the TV page (page "4"),
    // the latest TV window, the TV mode button under the tree, the
    // listen-to-TV toggle and the grid menu's add-to-list item.
    TvController &tv() const { return *m_tv; }
    TvPage *tvPage() const { return m_tvPage; }
    TvWindow *tvWindow() const;
    QToolButton *tvModeButton() const { return m_tvModeButton; }
    QToolButton *listenToTvButton() const { return m_listenToTvButton; }
    QAction *addToTvListItem() const { return m_addToTvListItem; }
    // The TV mode button's click: flips the TV mode setting and saves it.
    void tvModeButtonClicked();
    // The TV window size setting acts on the open TV window (the settings
    // dialog calls this when its choice changes).
    void applyTvWindowSize();

    // The settings window (created with this window, kept until exit) and
    // its opening on a page (SettingsDialog::Page; "基本" by default).
    SettingsDialog *settingsDialog() const { return m_settingsDialog; }
    void openSettings(int page = 0);
    QToolButton *settingsButton() const { return m_settingsButton; }
    // Themes, night mode, care mode and stay-on-top.
    AppearanceBinding *appearance() const { return m_appearance; }

    // Whether the window is topmost (the compact button and the stay-on-top
    // button share it).
    bool isOnTop() const { return m_onTop; }
    void setOnTop(bool onTop);
    // The compact button's command: compact layout when not on top, otherwise
    // back to the full layout.
    void compactButtonClicked();
    bool isCompact() const { return m_compact; }

    // Select and expand the first node with this text.
    void goToNode(const QString &text);
    // A press of a mouse button on the tray icon.
    void trayPressed(Qt::MouseButton button);

    // Whether the desktop has a notification area for the tray icon. Without
    // one the window is shown at start and its close button ends the program.
    std::function<bool()> notificationAreaAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

    // A later start of the program handed over: the window comes up as from
    // the tray, and the arguments are opened (openItems).
    void handOver(const QStringList &arguments);
    // Files (paths or file: URLs) and network addresses opened with the
    // program, handed over, opened through the media controls or dropped:
    // playlists are imported, addresses and media files play, station-table
    // files open the preview window.
    void openItems(const QStringList &items);
    // The preview window of backups, shown modally (dropped-file mode with a file).
    void openBackupPreview(BackupPreview::Mode mode, const QString &file = {});

    // Ends the program without saving (the desktop session is ending).
    void endWithoutSaving();
    // The tray menu's exit command.
    void exitCommand();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildTopStrip(QWidget *page);
    void buildLeftColumn(QWidget *page);
    void buildCentre(QWidget *page);
    void buildTray();
    void buildShortcuts();
    QWidget *buildToolbar();
    void buildSuggestionMenus();
    void bindSuggestions();
    void bindProgressLine();
    void bindCatalogue();
    void bindGrid();
    void refreshSpeedMenu();
    void bindPlayback();
    void bindRecorder();
    void bindMediaControls();
    void bindHotkeys();
    void bindImports();
    void prepareGroupExportMenu(QMenu *menu);
    void showRecorderState();
    void onTreeNodeSelected(const QModelIndex &index);
    void onPageChanged(int page);
    void enableForNode(bool enabled);
    bool previewKey(QObject *watched, QKeyEvent *event);
    void prepareInterestMenu();
    void onTrayActivated(int reason);
    void restoreFromTray();
    void bindScheduler();
    void bindCollections();
    void buildFavouriteButton();
    void buildCollectionItems();
    void buildTreeMenu();
    void bindStationDrag();
    void showFavouriteCaption(const QString &caption);
    void applyFavouritesCollapse();
    void bindSettings();
    void bindAppearanceColours();
    void addHotkeyAndProxyPages();
    void addInitialisePageAndBackupGroups();
    void buildPlanGrid();
    void buildSleepButton();
    void showPlanList(bool shown);
    void showSleepTimer();
    // The show sequence: at the first show and whenever the tray brings the
    // window back.
    void runShowSequence();
    // The blind box's hint: the genre it plays (the setting `rand`).
    void showBlindBoxGenre();
    void bindTv();
    void buildTvButtons();
    void showTvModeButton();
    void tvPageChanged(int page);
    void createTvWindow(const TvController::WindowFields &fields);
    void openTvWindow(const TvController::WindowFields &fields);
    void tvWindowClosed();
    void armTvPlanTimer();

    AppSession &m_session;
    QStackedWidget *m_pages = nullptr; // main page set "Default", "1".."4"
    TopStrip *m_top = nullptr;
    QStackedWidget *m_statusPanel = nullptr; // pages "Default" and "1"
    QLabel *m_statusLabel = nullptr;
    QTreeView *m_tree = nullptr;
    StationGrid *m_grid = nullptr;
    QStackedWidget *m_gridPages = nullptr; // station grid, plan grid
    QSystemTrayIcon *m_tray = nullptr;
    QTimer m_recordBlink;
    SearchController *m_search = nullptr;
    SearchBar *m_searchBar = nullptr;
    QWidget *m_toolbar = nullptr;
    QToolButton *m_goToFavouritesButton = nullptr;
    QToolButton *m_blindBoxButton = nullptr;
    GridMenu *m_gridMenu = nullptr;
    TrayMenu *m_trayMenu = nullptr;
    QToolButton *m_compactButton = nullptr;
    QMenu *m_moreMenu = nullptr;
    QMenu *m_interestMenu = nullptr;
    MediaControlsBinding *m_mediaControls = nullptr;
    GlobalHotkeyBinding *m_hotkeys = nullptr;
    QTableView *m_planGrid = nullptr;
    StationTableModel *m_planModel = nullptr;
    QMenu *m_planMenu = nullptr;
    QAction *m_addPlanItem = nullptr;
    QToolButton *m_sleepButton = nullptr;
    bool m_planListShown = false;
    QToolButton *m_favouriteButton = nullptr;
    QMenu *m_favouriteMenu = nullptr;
    QMenu *m_treeMenu = nullptr;
    QAction *m_favouriteItem = nullptr;
    QAction *m_customStationItem = nullptr;
    QMenu *m_customStationsMenu = nullptr;
    QAction *m_convertItem = nullptr;
    SettingsDialog *m_settingsDialog = nullptr;
    QToolButton *m_settingsButton = nullptr;
    AppearanceBinding *m_appearance = nullptr;
    bool m_onTop = false;
    bool m_compact = false;
    bool m_gridMenuAutoOpen = true;
    bool m_searchNavigating = false;
    Qt::WindowStates m_savedState = Qt::WindowNoState;
    bool m_closing = false;
    bool m_firstShowPending = true;
    TvController *m_tv = nullptr;
    TvPage *m_tvPage = nullptr;
    QPointer<TvWindow> m_tvWindow;
    QToolButton *m_tvModeButton = nullptr;
    QToolButton *m_listenToTvButton = nullptr;
    QAction *m_addToTvListItem = nullptr;
    // The status line's text while a play request connects and buffers.
    std::optional<QString> m_progressLine;
};

} // namespace kes
