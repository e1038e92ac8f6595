#pragma once

#include "net/TransferTask.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace kes {

class Services;
class Settings;

// The e-reader page's magazine sync: the latest issue of a magazine, in the
// chosen e-book format, copied from the product FTP server's "wwwroot/mobi"
// into the e-reader's folder (or the custom folder) of the e-reader settings.
// The transfers run on a worker; the page's changes are signals delivered on
// the thread that owns this object (the UI thread), and every message goes
// through the Prompter and the Notifier.
class MagazineSync : public QObject {
    Q_OBJECT
public:
    explicit MagazineSync(Settings &settings, QObject *parent = nullptr);
    ~MagazineSync() override;

    // "Economist", "NewYorker"; ".mobi" (default), ".epub".
    static QStringList magazines();
    static QStringList formats();

    // Where the sync writes `magazine` + `format`: the target folder of the
    // e-reader settings (reader drive and folder, or the custom folder).
    static QString targetFile(const Settings &settings, const QString &magazine, const QString &format);
    // The status line while copying.
    static QString statusText(const Settings &settings);
    static QString missingFolderMessage();
    static QString failureMessage();

    // Starts the sync of one magazine; false (nothing happens) while one runs
    // or for a magazine or format not offered.
    bool start(const QString &magazine, const QString &format);
    bool isRunning() const;

    // The endpoints, read at each start (tests give their own).
    std::function<Services()> services;
    // Opens the copied file in the desktop's program for it.
    std::function<void(const QUrl &file)> openFile;

Q_SIGNALS:
    void syncPanelShown(bool shown);
    void headerEnabled(bool enabled);
    void picturesShown(bool shown);
    void statusChanged(const QString &text);
    // The progress bar: the file's announced size, then the bytes so far.
    void progressMaximumChanged(int maximum);
    void progressChanged(int value);
    void finished(bool ok);

private:
    struct Run;
    void connected(const QString &error);
    void downloaded(const QString &error);
    void fail(const QString &reason);
    void end(bool ok);

    Settings &m_settings;
    TransferTask *m_task = nullptr;
    std::shared_ptr<Run> m_run;
};

} // namespace kes
