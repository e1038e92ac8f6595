#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kes {

QString Paths::userDataDir()
{
    const QByteArray overridden = qgetenv("KESTRUNE_DATA_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(overridden));
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Kestrune");
}

QString Paths::kesDir()
{
    return userDataDir() + QStringLiteral("/Kes");
}

QString Paths::installDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString Paths::seedDir()
{
    const QString install = installDir();
    if (QFileInfo::exists(install + QStringLiteral("/rd.cds")))
        return install;
    const QString shared = QDir::cleanPath(install + QStringLiteral("/../share/kestrune"));
    if (QFileInfo::exists(shared))
        return shared;
    return install;
}

QString Paths::documentsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool Paths::ensureUserFolders()
{
    return QDir().mkpath(kesDir());
}

} // namespace kes
