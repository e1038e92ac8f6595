#pragma once

#include "collections/ImportByName.h"
#include "net/TransferTask.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace kes {

class Settings;
class StationTable;

// The user's own cloud copy of the favourites: every favourite or grouped
// station uploaded as shoucang.cds into the user's folder on the product's FTP
// server ("wwwroot/uSeR/cn/" + mailbox), and downloaded from there and merged
// back by name. The folder must exist on the server: it is never created.
//
// The transfers run on a worker; the station table is read before and merged
// after them on the thread that owns this object (the UI thread). started()
// and finished() tell the dialog when to hide and when to close.
class CloudFavourites : public QObject {
    Q_OBJECT
public:
    CloudFavourites(StationTable &table, Settings &settings, QObject *parent = nullptr);
    ~CloudFavourites() override;

    // Selects the first tree node with this text (the main window sets it).
    std::function<void(const QString &nodeText)> goToNode;

    // The rows of the cloud copy: marked "★" or filed in a group.
    static std::vector<Station> cloudRows(const StationTable &table);
    // The merge of a downloaded copy.
    static ImportByName::Parameters downloadParameters();
    // The local copy in the user data folder.
    static QString localCopy();

    // The dialog's opening: selects "收藏夹" and returns its greeting.
    QString open();
    // Start the transfer; false when it did not start (its message shown).
    bool upload();
    bool download();
    bool isBusy() const { return m_task.isRunning(); }

Q_SIGNALS:
    // A transfer started: the dialog hides and the busy cursor shows.
    void started();
    // Announced length (-1 unknown) and bytes moved.
    void progress(qint64 total, qint64 done);
    // The transfer and its merge ended, with its message or balloon shown.
    void finished(bool ok);

private:
    // The mailbox when it may name the folder; otherwise the warning is shown.
    bool checkedMailbox(QString *mailbox);
    void uploaded(const QString &error, int rows);
    void downloaded(const QString &error);

    StationTable &m_table;
    Settings &m_settings;
    TransferTask m_task;
    std::function<void(const QString &error)> m_whenDone; // the running transfer's ending
};

} // namespace kes
