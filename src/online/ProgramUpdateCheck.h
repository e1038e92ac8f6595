#pragma once

#include "net/TransferOptions.h"
#include "online/ProgramUpdateOffer.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <optional>

namespace kes {

class TransferTask;

// The check for a newer build of the program: the description file
// update.xml is downloaded from the product web site into the Kes folder and
// read (ProgramUpdateOffer); a newer build is offered when the running build
// number is smaller than the offered one. Build numbers are the version's
// major, minor and patch numbers written one after another (9.2.0 → 920,
// 9.10.0 → 9100) and compared as numbers, not as dotted versions.
//
// start() runs the download on a worker thread, so no caller ever waits for
// the web site; finished() comes on the thread that owns the check. The
// description file is left in place: the callers decide when it goes.
class ProgramUpdateCheck : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        DownloadFailed, // no connection, no site, no file
        NoOffer,        // the file does not read, or the running build is unknown
        UpToDate,
        Newer
    };
    struct Result {
        Outcome outcome = Outcome::DownloadFailed;
        ProgramUpdateOffer offer; // what the file offers, when it reads
        int runningBuild = 0;
    };

    // "9.2.0" → 920; nothing for a text that is not a version.
    static std::optional<int> buildNumber(const QString &version);
    // The running program's version and build number.
    static QString runningVersion();
    static std::optional<int> runningBuildNumber();
    // Reads a downloaded description against the running build number.
    static Result evaluate(const QString &descriptionPath, std::optional<int> runningBuild);
    // The whole check, blocking: download, then evaluate.
    static Result run(const QUrl &url, const TransferOptions &options, const QString &descriptionPath,
                      std::optional<int> runningBuild, const std::atomic_bool *cancel = nullptr);

    explicit ProgramUpdateCheck(QObject *parent = nullptr);
    ~ProgramUpdateCheck() override;

    // Starts run() on a worker; false while a check runs.
    bool start(const QUrl &url, const TransferOptions &options, const QString &descriptionPath,
               std::optional<int> runningBuild);
    bool isRunning() const;

Q_SIGNALS:
    void finished(const kes::ProgramUpdateCheck::Result &result);

private:
    TransferTask *m_task = nullptr;
};

} // namespace kes
