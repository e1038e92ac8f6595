#pragma once

#include "net/TransferTask.h"
#include "online/DatabaseNews.h"

#include <QObject>

#include <atomic>
#include <optional>

namespace kes {

class Services;

// The database news check: "/cn1.xml" of the product web site fetched on a
// worker thread into cn1.xml of the Kes folder, read and deleted again. Only a
// news file that could be read is reported; every failure (no site, no
// answer, an error status, a broken or incomplete file) ends the check
// silently. Never blocks the thread that starts it.
class NewsCheck : public QObject {
    Q_OBJECT
public:
    static inline const QString FileName = QStringLiteral("cn1.xml");
    static constexpr qint64 MaxBytes = 1 << 20; // a news file is a few hundred bytes

    explicit NewsCheck(QObject *parent = nullptr);

    // Starts a check on a worker thread (services.ini read now); false when
    // one still runs, which then stands for this one.
    bool start();
    bool isRunning() const { return m_task.isRunning(); }

    // The blocking check itself, for a worker thread.
    static std::optional<DatabaseNews> fetch(const Services &services, const std::atomic_bool *cancel = nullptr);

Q_SIGNALS:
    // A news file was read; delivered in the thread that started the check.
    void arrived(const DatabaseNews &news);

private:
    TransferTask m_task;
};

} // namespace kes
