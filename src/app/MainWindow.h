#pragma once

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;
class QTreeView;

namespace kes {

class AppSession;
class StationGrid;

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
    QStackedWidget *mainPages() const { return m_pages; }

    // Ends the program without saving (the desktop session is ending).
    void endWithoutSaving();
    // The tray menu's exit command.
    void exitCommand();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTopStrip(QWidget *page);
    void buildLeftColumn(QWidget *page);
    void buildCentre(QWidget *page);
    void buildTray();
    void bindCatalogue();
    void goToNode(const QString &text);
    void onTreeNodeSelected(const QModelIndex &index);
    void onTrayActivated(int reason);
    void restoreFromTray();

    AppSession &m_session;
    QStackedWidget *m_pages = nullptr;       // main page set "Default", "1".."4"
    QStackedWidget *m_statusPanel = nullptr; // pages "Default" and "1"
    QLabel *m_statusLabel = nullptr;
    QTreeView *m_tree = nullptr;
    StationGrid *m_grid = nullptr;
    QStackedWidget *m_gridPages = nullptr;   // station grid, plan grid
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    Qt::WindowStates m_savedState = Qt::WindowNoState;
    bool m_closing = false;
    bool m_firstShowPending = true;
};

} // namespace kes
