/*
 * Finds or downloads the user manual. The configured file name is checked first, then looked up in
 * the installation folders or turned into a site address. fetch() downloads it on a TransferTask
 * and reports finished(target, error).
 */
#include "online/UserManual.h"

#include "net/Download.h"
#include "net/Services.h"
#include "net/TransferTask.h"
#include "platform/Paths.h"

#include <QFileInfo>

namespace kes {

namespace {

constexpr qint64 MaxManualBytes = 256LL * 1024 * 1024;

} // namespace

QString UserManual::fileName(const Services &services)
{
    QString name = services.value(QStringLiteral("manual"), QStringLiteral("file")).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Kestrune.pdf");
    // A name with a path separator, or "." or "..", becomes empty, and installedCopy() and
    // address() then give nothing.
    const bool plain = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                       && name != QLatin1String(".") && name != QLatin1String("..");
    return plain ? name : QString();
}

QString UserManual::installedCopy(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    // The installation folder is checked before the seed folder, and the first regular file wins.
    for (const QString &folder : {Paths::installDir(), Paths::seedDir()}) {
        const QString path = folder + QLatin1Char('/') + fileName;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QString UserManual::savedCopy(const QString &fileName)
{
    return Paths::userFile(fileName);
}

QUrl UserManual::address(const Services &services, const QString &fileName)
{
    if (fileName.isEmpty())
        return QUrl();
    // The name is percent-encoded, so "User Guide.pdf" is requested as "/User%20Guide.pdf".
    return services.siteUrl(QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(fileName)));
}

UserManual::UserManual(QObject *parent)
    : QObject(parent)
    , m_task(new TransferTask(this))
{
}

UserManual::~UserManual() = default;

bool UserManual::fetch(const QUrl &url, const TransferOptions &options, const QString &target)
{
    // This check comes before the reconnection, so a running download keeps its own target.
    if (m_task->isRunning())
        return false;
    // Dropping the previous lambda leaves exactly one connection, carrying this call's target.
    disconnect(m_task, &TransferTask::finished, this, nullptr);
    connect(m_task, &TransferTask::finished, this,
            [this, target](const QString &error) { Q_EMIT finished(target, error); });
    TransferOptions bounded = options;
    // The caller's size limit is replaced by 256 MiB.
    bounded.maxBytes = MaxManualBytes;
    return m_task->start([url, bounded, target](const TransferTask::Context &context) {
        return Download::fetch(url, target, bounded, {}, context.cancelFlag()).error;
    });
}

bool UserManual::isRunning() const
{
    return m_task->isRunning();
}

} // namespace kes
