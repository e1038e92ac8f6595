#pragma once

#include "net/TransferOptions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>

namespace kes {

class TransferTask;

// Replaces the program file by the new build from the product's FTP server.
// The new file is downloaded into a temporary file beside the program and
// checked against the SHA-256 the description file carries; only then is the
// old file kept under its build-number name ("kestrune" → "kestrune.920")
// and the new one renamed into place, with its execute bits set. Until that
// moment nothing of the installation has changed, and a failure after it
// puts the old file back: the program the user has stays in place and
// runnable whatever happens. An installation folder the user cannot write
// (a system package) is reported as such before anything is fetched.
//
// start() runs the replacement on a worker thread, one at a time; progress()
// and finished() come on the thread that owns the installer.
class ProgramUpdateInstaller : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Installed,
        ReadOnly, // the installation folder cannot be written
        Failed
    };
    struct Job {
        QString programPath; // the program file to replace
        QUrl source;         // the new program file
        TransferOptions options;
        QByteArray sha256; // the digest the new file must have
        int runningBuild = 0;
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString error; // what went wrong, for the log
    };

    // Whether the folder of `programPath` can take the new file.
    static bool canReplace(const QString &programPath);
    // Where the old program file is kept: "<folder>/<name>.<build>".
    static QString keptPath(const QString &programPath, int runningBuild);
    // The temporary file the new build is downloaded into.
    static QString downloadPath(const QString &programPath);
    // The replacement, blocking.
    static Result replace(const Job &job, const TransferProgress &progress = {},
                          const std::atomic_bool *cancel = nullptr);

    explicit ProgramUpdateInstaller(QObject *parent = nullptr);
    ~ProgramUpdateInstaller() override;

    // Starts replace() on a worker; false while a replacement runs.
    bool start(const Job &job);
    bool isRunning() const;

Q_SIGNALS:
    // Announced size (-1 unknown) and bytes so far.
    void progress(qint64 total, qint64 received);
    void finished(const kes::ProgramUpdateInstaller::Result &result);

private:
    TransferTask *m_task = nullptr;
};

} // namespace kes
