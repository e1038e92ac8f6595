#pragma once

#include "net/TransferOptions.h"

#include <QObject>
#include <QString>
#include <QUrl>

namespace kes {

class Services;
class TransferTask;

// The user manual: one file that the desktop opens (services.ini
// [manual] file, "Kestrune.pdf" unless it names another), shipped beside the
// program or fetched from the product web site (its root address followed by
// "/" and the file name) into the user data folder under the same name.
// fetch() downloads on a worker thread; finished() comes on the owner's thread.
class UserManual : public QObject {
    Q_OBJECT
public:
    // The manual's file name; empty when services.ini names something that is
    // not a plain file name (it must never lead out of the folders it is
    // saved in or looked up in).
    static QString fileName(const Services &services);
    // The copy shipped with the installation; empty when there is none.
    static QString installedCopy(const QString &fileName);
    // Where a fetched copy is saved.
    static QString savedCopy(const QString &fileName);
    static QUrl address(const Services &services, const QString &fileName);

    explicit UserManual(QObject *parent = nullptr);
    ~UserManual() override;

    // Downloads `url` into `target`; false while a download runs.
    bool fetch(const QUrl &url, const TransferOptions &options, const QString &target);
    bool isRunning() const;

Q_SIGNALS:
    // The saved file, or the reason it could not be fetched (empty on success).
    void finished(const QString &target, const QString &error);

private:
    TransferTask *m_task = nullptr;
};

} // namespace kes
