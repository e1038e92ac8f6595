/*
 * Finds the e-reader among the mounted volumes, stores its root as the drive setting, saves and
 * reloads the e-reader settings, and copies the local e-book folder onto the reader.
 * mountedVolumes() feeds findReader(), which detect() uses. saveChoice() and localSync() both go
 * through saveAndReload(), and localSync() then hands its two folders to the recursive
 * copyDirectory(). The user is told outcomes through the Prompter or a balloon, while failure
 * details go only to the log.
 */
#include "settings/KindleSync.h"

#include "platform/Prompter.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace kes {

QList<KindleSync::Volume> KindleSync::mountedVolumes()
{
    QList<Volume> volumes;
    // Volumes that are not valid or not ready are left out, so an unreadable drive can never be
    // picked as the reader.
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
        if (storage.isValid() && storage.isReady())
            volumes.append({storage.rootPath(), storage.name()});
    }
    return volumes;
}

QString KindleSync::findReader(const QList<Volume> &volumes)
{
    for (const Volume &volume : volumes) {
        // The label must equal readerLabel() exactly, case included; when several volumes match,
        // the first in the list wins.
        if (volume.label == readerLabel())
            return volume.root;
    }
    return QString();
}

bool KindleSync::detect(Settings &settings, const QList<Volume> &volumes)
{
    const QString root = findReader(volumes);
    if (root.isEmpty()) {
        Prompter::current().inform(QStringLiteral("未找到 Kindle 阅读器，请手工连接。"));
        return false;
    }
    settings.setValue(SettingKey::KindleDrive, root);
    Notifier::current().balloon(QStringLiteral("Kestrune"), QStringLiteral("Kindle 阅读器连接成功！"));
    return true;
}

bool KindleSync::saveAndReload(Settings &settings)
{
    // When saving fails the settings are not reloaded, so the values in memory stay the unsaved
    // ones and the caller gets false.
    if (!settings.saveKindle()) {
        qWarning("Kestrune: e-reader settings not saved: %s", qPrintable(settings.errorString()));
        return false;
    }
    settings.loadKindle();
    return true;
}

bool KindleSync::saveChoice(Settings &settings)
{
    const QString target = settings.kindleSyncTarget();
    // An empty target, or one that is not an existing folder, skips saving and only tells the user
    // what to set again.
    if (!target.isEmpty() && QFileInfo(target).isDir())
        return saveAndReload(settings);
    // A stored value of 2 picks the message asking for the custom folder; any other value asks to
    // reconnect the reader.
    const bool custom = settings.intValue(SettingKey::KindleSys) == 2;
    Prompter::current().inform(custom ? QStringLiteral("请重新设置自定义保存目录！")
                                      : QStringLiteral("未找到Kindle阅读器,请重新连接！"));
    return false;
}

bool KindleSync::localSync(Settings &settings)
{
    saveAndReload(settings);
    const QString local = settings.stringValue(SettingKey::KindleLocal);
    const QString target = settings.kindleSyncTarget();
    if (local.isEmpty() || target.isEmpty()) {
        Prompter::current().show({QStringLiteral("未找到同步目录,请检查 Kindle 是否已同电脑连接或者同步目录是否存在！"),
                                  QStringLiteral("Kestrune"), Prompter::Icon::Warning});
        return false;
    }
    QString error;
    // A missing local folder and a failed copy share one path: the reason goes to the log and the
    // user sees a single error message.
    if (!QFileInfo(local).isDir()) {
        error = QStringLiteral("no folder %1").arg(local);
    } else if (copyDirectory(local, target, &error)) {
        Prompter::current().inform(QStringLiteral("本地同步已完成！"));
        return true;
    }
    qWarning("Kestrune: local sync failed: %s", qPrintable(error));
    Prompter::current().error(QStringLiteral("本地同步出错，请检查是否已连接 Kindle 或者目录是否正确。"));
    return false;
}

bool KindleSync::copyDirectory(const QString &source, const QString &destination, QString *error)
{
    // Stores the reason when the caller gave a place for it and returns false, so each failure
    // below is one return statement.
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(destination))
        return fail(QStringLiteral("cannot create %1").arg(destination));
    const QDir from(source);
    // Hidden and system entries are copied too, and NoDotAndDotDot keeps the walk out of the
    // folder itself and its parent. Sorting by name fixes the order, so the file at which a
    // failure stops is repeatable.
    const QFileInfoList entries
        = from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString target = destination + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (entry.isSymLink())
                continue;
            // The first failure anywhere below stops the whole copy; files already copied stay in
            // the destination.
            if (!copyDirectory(entry.filePath(), target, error))
                return false;
            continue;
        }
        // A folder standing where a file should go is reported, not removed.
        if (QFileInfo(target).isDir())
            return fail(QStringLiteral("%1 is a folder").arg(target));
        // QFile::copy does not overwrite, so an existing file is removed first; a file that cannot
        // be removed ends the copy.
        if (QFileInfo::exists(target) && !QFile::remove(target))
            return fail(QStringLiteral("cannot replace %1").arg(target));
        if (!QFile::copy(entry.filePath(), target))
            return fail(QStringLiteral("cannot copy %1 to %2").arg(entry.filePath(), target));
    }
    return true;
}

} // namespace kes
