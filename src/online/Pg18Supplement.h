#pragma once

#include "catalogue/Station.h"
#include "net/TransferTask.h"

#include <QObject>
#include <QString>

#include <vector>

namespace kes {

class StationTable;

// The PG18+ supplement: the stations of the category "PG18+", published as
// pg18.cds on the product FTP server, appended to the station table as they
// are (each download adds the whole list again) and removed as a whole. The
// transfer runs on a worker thread into pg18.cds of the Kes folder; the rows
// are appended on the user-interface thread when it completes.
class Pg18Supplement : public QObject {
    Q_OBJECT
public:
    static inline const QString RemotePath = QStringLiteral("wwwroot/download/cn/pg18.cds");
    static inline const QString FileName = QStringLiteral("pg18.cds");
    static inline const QString OfflineText = QStringLiteral("下载失败，请检查是否联网!");
    static inline const QString FailedText = QStringLiteral("下载失败，请检查是否联网或稍后再试！");

    explicit Pg18Supplement(StationTable &stations, QObject *parent = nullptr);

    // The tree menu's "下载 PG18+ 电台" and the empty PG18+ node: offline it
    // says so; any failure of the transfer is reported. Nothing while a
    // transfer runs.
    void download();
    // At the first show: the PG18+ rows removed, then the current list
    // fetched; silent on server errors, the offline message when offline.
    void refresh();
    // Every PG18+ row removed, the table saved and read again; false when
    // saving failed (which is reported).
    bool remove();
    bool isRunning() const { return m_task.isRunning(); }

Q_SIGNALS:
    void goToNodeRequested(const QString &text);
    // The window comes back if it was minimised (after a download from the menu).
    void windowRestoreRequested();
    // A transfer ended; `added`: the rows were appended and saved.
    void finished(bool added);

private:
    void fetch(bool quiet);
    void applyRows(bool quiet, const QString &error);

    StationTable &m_stations;
    std::vector<Station> m_rows; // filled by the worker, read after it finished
    TransferTask m_task;         // after m_rows: destroyed (and waited for) first
};

} // namespace kes
