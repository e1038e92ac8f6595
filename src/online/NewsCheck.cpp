/*
 * Fetches the database news file from the product site on a worker thread and reports it only when
 * it parses. start() wires a shared result slot between the worker and the finished handler;
 * fetch() is the blocking download-parse-delete step that the worker runs.
 */
#include "online/NewsCheck.h"

#include "net/Download.h"
#include "net/Services.h"
#include "platform/Paths.h"

#include <QFile>

#include <memory>

namespace kes {

NewsCheck::NewsCheck(QObject *parent)
    : QObject(parent)
{
}

bool NewsCheck::start()
{
    if (m_task.isRunning())
        return false;
    // The worker writes this slot and the handler reads it after the task ends; both lambdas share
    // ownership of it.
    auto result = std::make_shared<std::optional<DatabaseNews>>();
    // The previous check's handler is dropped so each check emits at most one arrived().
    disconnect(&m_task, &TransferTask::finished, this, nullptr);
    connect(&m_task, &TransferTask::finished, this, [this, result] {
        if (*result)
            Q_EMIT arrived(**result);
    });
    const Services services = Services::load();
    return m_task.start([services, result](const TransferTask::Context &context) {
        *result = fetch(services, context.cancelFlag());
        // The returned text only marks failure; the handler looks at the result, not at the error.
        return *result ? QString() : QStringLiteral("no news");
    });
}

std::optional<DatabaseNews> NewsCheck::fetch(const Services &services, const std::atomic_bool *cancel)
{
    const QString path = Paths::kesFile(FileName);
    // Any leftover file is removed first, so a failed download can never let a stale file be
    // parsed.
    QFile::remove(path);
    const QUrl url = services.siteUrl(QStringLiteral("/") + FileName);
    if (!url.isValid())
        return std::nullopt;
    TransferOptions options = services.webOptions();
    // Caps the download at MaxBytes so a wrong answer cannot fill the disk.
    options.maxBytes = MaxBytes;
    if (!Download::fetch(url, path, options, {}, cancel).ok)
        return std::nullopt;
    std::optional<DatabaseNews> news = DatabaseNews::parseFile(path);
    QFile::remove(path);
    return news;
}

} // namespace kes
