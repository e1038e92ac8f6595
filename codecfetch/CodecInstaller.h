#pragma once

#include "net/TransferTask.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace kes {

class Services;

// The installer's work without widgets: end the programs that hold the
// codecs, download the archive named in services.ini beside the codec folder,
// unpack it into the folder, and delete the archive again when done.
class CodecInstaller : public QObject {
    Q_OBJECT
public:
    explicit CodecInstaller(const Services &services, QObject *parent = nullptr);
    ~CodecInstaller() override; // deletes the archive

    // Ends the player's processes of this user, then downloads and unpacks on
    // a worker thread. Reports progress, then succeeded() or failed() once.
    void start();

    QString folder() const { return m_folder; }
    QString archivePath() const { return m_archive; }

    // Executable names of the programs ended before installing (the player's
    // own; the codec vendor's launcher has no counterpart on this platform).
    static QStringList programsToEnd() { return {QStringLiteral("kestrune")}; }
    // Ends this user's processes whose executable name is exactly one of
    // programsToEnd(); returns how many were ended.
    static int endPrograms();

Q_SIGNALS:
    void progress(qint64 total, qint64 received);
    void succeeded();
    void failed(const QString &detail);

private:
    QString m_folder;
    QString m_address;
    QString m_archive;
    TransferTask m_task;
};

} // namespace kes
