/*
 * Derives the codec folder and archive address from services, then installs the codecs. The
 * archive path is codecs.zip in the folder's parent directory. start() ends the player's
 * processes, then hands the download and extraction to a TransferTask. The task's finished signal
 * is turned into succeeded() or failed(). The destructor cancels the task and deletes the archive.
 */
#include "CodecInstaller.h"

#include "net/CodecPack.h"
#include "net/Download.h"
#include "net/Services.h"
#include "net/ZipExtractor.h"
#include "platform/Processes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace kes {

CodecInstaller::CodecInstaller(const Services &services, QObject *parent)
    : QObject(parent)
    , m_folder(CodecPack::folder(services))
    , m_address(CodecPack::archiveAddress(services))
{
    // absolutePath() is the folder's parent, so "/home/u/.kes/codecs" gives
    // "/home/u/.kes/codecs.zip". An empty folder leaves no archive path, and then the destructor
    // deletes nothing.
    if (!m_folder.isEmpty())
        m_archive = QFileInfo(m_folder).absolutePath() + QStringLiteral("/codecs.zip");
    connect(&m_task, &TransferTask::progress, this, &CodecInstaller::progress);
    connect(&m_task, &TransferTask::finished, this, [this](const QString &error) {
        // The task reports success as an empty error string.
        if (error.isEmpty())
            Q_EMIT succeeded();
        else
            Q_EMIT failed(error);
    });
}

CodecInstaller::~CodecInstaller()
{
    // Cancelling is requested before the archive is removed.
    m_task.cancel();
    if (!m_archive.isEmpty())
        QFile::remove(m_archive);
}

int CodecInstaller::endPrograms()
{
    QList<qint64> ended;
    const QStringList names = programsToEnd();
    for (const ProcessInfo &process : Processes::listOwn()) {
        // A pid is recorded only if its name matches exactly, case included, and ending it
        // succeeded.
        if (names.contains(process.name, Qt::CaseSensitive) && Processes::end(process.pid))
            ended.append(process.pid);
    }
    // They hold the codec files open: give them a moment to go before writing.
    const QDeadlineTimer deadline(5000);
    for (qint64 pid : ended) {
        // The process's /proc entry disappears once it exits. The single deadline covers all pids,
        // so the whole wait is bounded by about 5 seconds.
        while (QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(pid)) && !deadline.hasExpired())
            QThread::msleep(50);
    }
    return int(ended.size());
}

void CodecInstaller::start()
{
    if (m_folder.isEmpty() || m_address.isEmpty()) {
        // Reported from the event loop, like every other outcome.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT failed(QStringLiteral("services.ini names no codec folder or no codec archive")); },
            Qt::QueuedConnection);
        return;
    }
    // The count of ended programs is not needed here.
    endPrograms();
    // Copies are captured by value, so the worker never reads this object's members.
    const QUrl address(m_address);
    const QString archive = m_archive;
    const QString folder = m_folder;
    m_task.start([address, archive, folder](const TransferTask::Context &context) {
        Download::Options options;
        options.expectZip = true; // an empty body or an error page is no archive
        const Download::Result download = Download::fetch(
            address, archive, options, [&context](qint64 total, qint64 received) { context.progress(total, received); },
            context.cancelFlag());
        // When the download fails, extraction is skipped and the download's error becomes the
        // result.
        if (!download.ok)
            return download.error;
        // Extraction uses the default limits. Its error string, empty on success, is the task's
        // result.
        return ZipExtractor::extract(archive, folder, ZipExtractor::Limits(), context.cancelFlag()).error;
    });
}

} // namespace kes
