#pragma once

#include "net/TransferTask.h"

#include <QObject>
#include <QString>

namespace kes {

class HeldNews;
class Settings;
class StationTable;

// The catalogue update: the whole station table is replaced by the product
// FTP server's rd.cds and the user's favourites are merged back by name.
//
// The favourites go to shoucang.cds first; the download runs on a worker
// thread into rd.cds of the Documents folder and must be a station table with
// stations before it replaces the table (an empty file, a web page or a file
// cut short changes nothing). Offline, or when the server fails, the table
// stays as it was and the favourites are only marked again. The installed
// version (setting `db`) becomes the last news check's server version only
// when the new catalogue was loaded.
//
// The window follows through signals: it hides while the update runs, selects
// the nodes asked for (which sets the table's view; without a window the view
// stays as it is) and comes back at the end. User-interface thread only.
class CatalogueUpdate : public QObject {
    Q_OBJECT
public:
    static inline const QString RemotePath = QStringLiteral("wwwroot/download/cn/rd.cds");
    static inline const QString FavouritesFile = QStringLiteral("shoucang.cds");
    static constexpr int FavouritesCapacity = 1000;
    static inline const QString FailedText = QStringLiteral("更新失败，请检查是否联网或稍后再试！");

    CatalogueUpdate(StationTable &stations, Settings &settings, HeldNews &news, QObject *parent = nullptr);

    // Runs the update; nothing when one is running already.
    void run();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void windowHideRequested();
    // Shows the window again in its previous state, in front, all stations listed.
    void windowRestoreRequested();
    void goToNodeRequested(const QString &text);
    // The update ended; `updated`: a new catalogue was loaded.
    void finished(bool updated);

private:
    bool saveFavourites();
    void startDownload();
    bool installDownload(const QString &path);
    void finish(bool updated);

    StationTable &m_stations;
    Settings &m_settings;
    HeldNews &m_news;
    TransferTask m_task;
    bool m_running = false;
};

} // namespace kes
