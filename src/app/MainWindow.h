#pragma once

#include "catalogue/NodeRules.h"
#include "collections/BackupPreview.h"
#include "online/ProgramUpdateCheck.h"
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
class QUrl;
class QWebEngineView;

namespace kes {

class AddToGroupDialog;
class CloudFavouritesDialog;
class AppSession;
class CustomStationDialog;
class DatabaseNews;
class NewsCheck;
class PressableLabel;
class AppearanceBinding;
class SettingsDialog;
class GridMenu;
class GroupDialog;
class GlobalHotkeyBinding;
class MailCommands;
class MediaControlsBinding;
class PlanEditorDialog;
class ProgramUpdateDialog;
class StationTableModel;
class SearchBar;
class SearchController;
class StationGrid;
class StationQrWindow;
class TrayMenu;
class TopStrip;
class TvPage;
class TvWindow;
class ListeningPage;
class MagazinesPage;
class EreaderPage;
class MagazineSync;
class UserManual;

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

    // The reading room (MainWindowReading.cpp): the listening page (page "1"),
    // the magazines page ("2") and the e-reader page ("3") with the magazine
    // sync; web pages and files of the reading room open through
    // openReadingRoomUrl (the desktop's browser unless a test sets its own).
    ListeningPage *listeningPage() const { return m_listeningPage; }
    MagazinesPage *magazinesPage() const { return m_magazinesPage; }
    EreaderPage *ereaderPage() const { return m_ereaderPage; }
    MagazineSync &magazineSync() const { return *m_magazineSync; }
    std::function<void(const QUrl &url)> openReadingRoomUrl;
    // "返回主界面": the station page with every station, caption "Kestrune".
    void backToStations();

    // The settings window (created with this window, kept until exit) and
    // its opening on a page (SettingsDialog::Page; "基本" by default).
    SettingsDialog *settingsDialog() const { return m_settingsDialog; }
    void openSettings(int page = 0);
    QToolButton *settingsButton() const { return m_settingsButton; }
    // "云端备份" and its dialog (created with this window).
    QToolButton *cloudButton() const { return m_cloudButton; }
    CloudFavouritesDialog *cloudDialog() const { return m_cloudDialog; }
    // Themes, night mode, care mode and stay-on-top.
    AppearanceBinding *appearance() const { return m_appearance; }

    // Mail to the support mailbox and the recommender's contact
    // (MainWindowMail.cpp): the commands, and the recommendation dialog on
    // the current row, shown modally.
    MailCommands &mail() const { return *m_mail; }
    void openRecommendationDialog();
    // The station QR code (MainWindowQr.cpp): the toolbar button and grid
    // item's command, and the window it shows modally (null after a message
    // when the current row has no code).
    QToolButton *qrButton() const { return m_qrButton; }
    void showStationQrCode();
    StationQrWindow *createStationQrWindow();
    // The program update (MainWindowUpdate.cpp): the tray menu's "更新" and
    // "关于 Kestrune" submenus with "程序更新..." and "Kestrune 用户手册...",
    // the checks (at the first show, from the menu, from the settings
    // window's "立即检查...") and the update window while it shows.
    enum class UpdateCheck {
        Automatic,
        Menu,
        SettingsWindow
    };
    QMenu *updateMenu() const { return m_updateMenu; }
    QMenu *aboutMenu() const { return m_aboutMenu; }
    QAction *programUpdateItem() const { return m_programUpdateItem; }
    QAction *userManualItem() const { return m_userManualItem; }
    ProgramUpdateCheck &updateCheck() const { return *m_updateCheck; }
    UserManual &userManual() const { return *m_userManual; }
    ProgramUpdateDialog *programUpdateWindow() const { return m_programUpdateWindow; }
    void checkForProgramUpdate(UpdateCheck trigger);
    void openUserManual();

    // Whether the window is topmost (the compact button and the stay-on-top
    // button share it).
    bool isOnTop() const { return m_onTop; }
    void setOnTop(bool onTop);
    // The compact button's command: compact layout when not on top, otherwise
    // back to the full layout.
    void compactButtonClicked();
    bool isCompact() const { return m_compact; }

    // Database news and catalogue update (MainWindowNews.cpp): the toolbar's
    // update button, the tray's "更新" submenu, the status panel's
    // recommender and recommendation labels (their presses are the
    // recommendation's), the settings' number label and the small web panel
    // (made by the first news that arrives).
    QToolButton *catalogueUpdateButton() const { return m_catalogueUpdateButton; }
    PressableLabel *recommenderLabel() const { return m_recommenderLabel; }
    PressableLabel *recommendationLabel() const { return m_recommendationLabel; }
    QLabel *peopleLabel() const { return m_peopleLabel; }
    QWebEngineView *newsPanel() const { return m_newsPanel; }
    NewsCheck &newsCheck() const { return *m_newsCheck; }
    // Starts the database news check on a worker; the news is applied when it arrives.
    void checkNews();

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
    void bindCloud();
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
    void bindMail();
    void bindQrCode();
    void bindReading();
    void bindReadingToolbars();
    void showReadingNode(NodeSelection::Page page);
    void openListening();
    void openMagazinesFromToolbar();
    void openEreaderFromToolbar();
    void showEreaderPage();
    void openEreaderSettings();
    void bindNews();
    void buildNewsControls();
    void applyNews(const DatabaseNews &news);
    void showCatalogueButton(bool newer);
    void bindProgramUpdate();
    void checkForProgramUpdateAtStart();
    void programUpdateChecked(const ProgramUpdateCheck::Result &result);
    void openProgramUpdateWindow(const ProgramUpdateCheck::Result &result, QWidget *opener);
    void userManualFetched(const QString &target, const QString &error);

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
    QToolButton *m_cloudButton = nullptr;
    CloudFavouritesDialog *m_cloudDialog = nullptr;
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
    MailCommands *m_mail = nullptr;
    QToolButton *m_qrButton = nullptr;
    QToolButton *m_catalogueUpdateButton = nullptr;
    QMenu *m_updateMenu = nullptr;
    PressableLabel *m_recommenderLabel = nullptr;
    PressableLabel *m_recommendationLabel = nullptr;
    QLabel *m_peopleLabel = nullptr;
    QWebEngineView *m_newsPanel = nullptr;
    NewsCheck *m_newsCheck = nullptr;
    ProgramUpdateCheck *m_updateCheck = nullptr;
    UpdateCheck m_updateTrigger = UpdateCheck::Automatic;
    UserManual *m_userManual = nullptr;
    QMenu *m_aboutMenu = nullptr;
    QAction *m_programUpdateItem = nullptr;
    QAction *m_userManualItem = nullptr;
    ProgramUpdateDialog *m_programUpdateWindow = nullptr;
    // The status line's text while a play request connects and buffers.
    std::optional<QString> m_progressLine;
    ListeningPage *m_listeningPage = nullptr;
    MagazinesPage *m_magazinesPage = nullptr;
    EreaderPage *m_ereaderPage = nullptr;
    MagazineSync *m_magazineSync = nullptr;
};

} // namespace kes
