/*
 * Computes the program's folders: user data (overridable through the environment) and its Kes
 * subfolder, the install folder and the seed folder; shellFolder() maps folder names to Qt
 * standard locations.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kes {

QString Paths::userDataDir()
{
    const QByteArray overridden = qgetenv("KESTRUNE_DATA_DIR");
    // A non-empty KESTRUNE_DATA_DIR replaces the standard folder completely after cleaning (for
    // example "/tmp/x/" becomes "/tmp/x"), and no "/Kestrune" is appended.
    if (!overridden.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(overridden));
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Kestrune");
}

QString Paths::kesDir()
{
    return userDataDir() + QStringLiteral("/Kes");
}

QString Paths::installDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object, the folder comes from the resolved /proc/self/exe link minus
    // its last part: /usr/bin/kestrune gives /usr/bin.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString Paths::seedDir()
{
    const QString install = installDir();
    // rd.cds beside the program marks the install folder itself as the seed folder. Otherwise
    // ../share/kestrune is used if it exists (for /usr/bin that is /usr/share/kestrune), else the
    // install folder.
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

QString Paths::shellFolder(const QString &name)
{
    static const struct {
        const char *name;
        QStandardPaths::StandardLocation location;
    } folders[] = {
        {"Personal", QStandardPaths::DocumentsLocation},
        {"Desktop", QStandardPaths::DesktopLocation},
        {"My Music", QStandardPaths::MusicLocation},
        {"My Pictures", QStandardPaths::PicturesLocation},
        {"My Video", QStandardPaths::MoviesLocation},
        {"AppData", QStandardPaths::GenericDataLocation},
        {"Local AppData", QStandardPaths::GenericDataLocation},
        {"Cache", QStandardPaths::GenericCacheLocation},
        {"Fonts", QStandardPaths::FontsLocation},
        {"Start Menu", QStandardPaths::ApplicationsLocation},
        {"Programs", QStandardPaths::ApplicationsLocation},
        {"Templates", QStandardPaths::TemplatesLocation},
        {"{374DE290-123F-4565-9164-39C4925E467B}", QStandardPaths::DownloadLocation},
    };
    // Several names can map to the same location; a name that is not in the table gives an empty
    // string.
    for (const auto &folder : folders) {
        // Registry value names are not case-sensitive.
        if (name.compare(QLatin1String(folder.name), Qt::CaseInsensitive) == 0)
            return QStandardPaths::writableLocation(folder.location);
    }
    return {};
}

bool Paths::ensureUserFolders()
{
    // mkpath also creates the user data folder above Kes, and it returns true when the folders
    // already exist.
    return QDir().mkpath(kesDir());
}

} // namespace kes
