/*
 * Installs a newer program file in place of the running one. replace() downloads it beside the
 * program under a hidden name, checks its SHA-256 against the job and gives it execute bits. It
 * then renames the old file to a build-numbered kept name and moves the new one in, putting the
 * old one back if that step fails. start() runs replace() on a TransferTask worker, forwards its
 * progress and emits finished with the result.
 */
#include "online/ProgramUpdateInstaller.h"

#include "net/Download.h"
#include "net/TransferTask.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace kes {

namespace {

constexpr qint64 MaxProgramBytes = 512LL * 1024 * 1024;

// Returns an empty array when the file cannot be opened or read; that never equals a job checksum,
// which replace() requires to be 32 bytes.
QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

// The old file's permissions with every execute bit its read bits allow.
QFileDevice::Permissions executablePermissions(const QString &programPath)
{
    // With no old file, owner rw plus group and other read becomes rwxr-xr-x once the execute bits
    // are added below.
    QFileDevice::Permissions permissions = QFileDevice::ReadGroup | QFileDevice::ReadOther; // rwxr-xr-x when new
    if (QFileInfo::exists(programPath))
        permissions = QFile::permissions(programPath);
    permissions |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                   | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // Execute follows read per class: an old rw-r----- becomes rwxr-x---.
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    return permissions;
}

ProgramUpdateInstaller::Result failed(const QString &error)
{
    return {ProgramUpdateInstaller::Outcome::Failed, error};
}

} // namespace

bool ProgramUpdateInstaller::canReplace(const QString &programPath)
{
    // Both renames create entries in the folder, so the folder must be writable; the program file
    // itself need not be.
    const QFileInfo folder(QFileInfo(programPath).absolutePath());
    return folder.isDir() && folder.isWritable();
}

QString ProgramUpdateInstaller::keptPath(const QString &programPath, int runningBuild)
{
    const QFileInfo program(programPath);
    // "/opt/kes/kestrune" at build 920 is kept as "/opt/kes/kestrune.920"; completeBaseName drops
    // only the last suffix, so "kestrune.exe" gives "kestrune.920".
    QString kept = program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QLatin1Char('.')
                   + QString::number(runningBuild);
    // A program already running from a kept copy keeps its own name free.
    if (kept == program.absoluteFilePath())
        kept += QStringLiteral(".old");
    return kept;
}

QString ProgramUpdateInstaller::downloadPath(const QString &programPath)
{
    const QFileInfo program(programPath);
    // "kestrune" downloads to ".kestrune.new" in the same folder, so putting it in place is a
    // rename within that folder.
    return program.absolutePath() + QStringLiteral("/.") + program.fileName() + QStringLiteral(".new");
}

ProgramUpdateInstaller::Result ProgramUpdateInstaller::replace(const Job &job, const TransferProgress &progress,
                                                               const std::atomic_bool *cancel)
{
    if (!canReplace(job.programPath))
        return {Outcome::ReadOnly, QStringLiteral("the installation folder cannot be written")};
    // Without a 32-byte digest nothing is downloaded and the install fails.
    if (job.sha256.size() != 32)
        return failed(QStringLiteral("no checksum for the new program file"));

    // The absolute path makes keptPath()'s comparison with the program's own path hold whatever
    // form the caller gave.
    const QString programPath = QFileInfo(job.programPath).absoluteFilePath();
    const QString newPath = downloadPath(programPath);
    TransferOptions options = job.options;
    options.maxBytes = MaxProgramBytes;
    const Download::Result download = Download::fetch(job.source, newPath, options, progress, cancel);
    if (!download.ok)
        return failed(download.error);

    // Each later failure removes the downloaded file before reporting.
    auto discard = [&newPath](const QString &error) {
        QFile::remove(newPath);
        return failed(error);
    };
    if (sha256Of(newPath) != job.sha256)
        return discard(QStringLiteral("the new program file does not match its checksum"));
    if (!QFile::setPermissions(newPath, executablePermissions(programPath)))
        return discard(QStringLiteral("the new program file cannot be made executable"));

    // The old file is kept under its build-number name, then the new one
    // takes its place; a failed second step puts the old one back.
    const bool hadProgram = QFileInfo::exists(programPath);
    const QString kept = keptPath(programPath, job.runningBuild);
    if (hadProgram) {
        // A kept copy from an earlier update is removed first, since QFile::rename does not
        // overwrite an existing file.
        if (QFileInfo::exists(kept) && !QFile::remove(kept))
            return discard(QStringLiteral("an older kept program file cannot be replaced"));
        if (!QFile::rename(programPath, kept))
            return discard(QStringLiteral("the program file cannot be renamed"));
    }
    if (!QFile::rename(newPath, programPath)) {
        // The old file is put back; whether that rename succeeds is not checked.
        if (hadProgram)
            QFile::rename(kept, programPath);
        return discard(QStringLiteral("the new program file cannot be put in place"));
    }
    return {Outcome::Installed, QString()};
}

ProgramUpdateInstaller::ProgramUpdateInstaller(QObject *parent)
    : QObject(parent)
    , m_task(new TransferTask(this))
{
    // The worker's progress is forwarded unchanged as this object's progress signal.
    connect(m_task, &TransferTask::progress, this, &ProgramUpdateInstaller::progress);
}

ProgramUpdateInstaller::~ProgramUpdateInstaller() = default;

bool ProgramUpdateInstaller::start(const Job &job)
{
    if (m_task->isRunning())
        return false;
    // Written by the worker, read here once it has ended.
    auto result = std::make_shared<Result>();
    disconnect(m_task, &TransferTask::finished, this, nullptr);
    connect(m_task, &TransferTask::finished, this, [this, result] { Q_EMIT finished(*result); });
    // The job is copied into the worker; the progress lambda holds the context by reference and is
    // used only inside this call.
    return m_task->start([job, result](const TransferTask::Context &context) {
        *result = replace(job, [&context](qint64 total, qint64 done) { context.progress(total, done); },
                          context.cancelFlag());
        // Empty on Installed; otherwise the failure text becomes the task's error as well.
        return result->error;
    });
}

bool ProgramUpdateInstaller::isRunning() const
{
    return m_task->isRunning();
}

} // namespace kes
