/*
 * Runs the playlist import and export commands: it asks the Prompter for a path, reads or writes
 * through PlaylistFiles, stores imports through UserStations::add and reports each outcome to the
 * user. Failures show a warning and return false.
 */
#include "collections/PlaylistTransfer.h"

#include "catalogue/StationTable.h"
#include "collections/UserStations.h"
#include "platform/Prompter.h"

namespace kes {

namespace {

// A warning box with one OK button, titled with the program's name.
void warn(const QString &text)
{
    Prompter::current().show({text, QStringLiteral("Kestrune"), Prompter::Icon::Warning, Prompter::Buttons::Ok, false});
}

} // namespace

bool PlaylistTransfer::importChosen(StationTable &table)
{
    const QString path = Prompter::current().openFileName(QString(), QString(), PlaylistFiles::importFilter());
    // An empty path is a cancelled dialog: false with no message.
    return !path.isEmpty() && importFile(table, path);
}

bool PlaylistTransfer::importFile(StationTable &table, const QString &path)
{
    const Playlist::ReadResult read = PlaylistFiles::readFile(path);
    if (!read.ok) {
        warn(QStringLiteral("播放列表导入失败：") + read.error);
        return false;
    }
    const UserStations::Added added = UserStations::add(table, read.entries);
    if (!added.ok) {
        warn(QStringLiteral("播放列表导入失败，电台数据无法保存：") + added.error);
        return false;
    }
    // The success text is shown even when every entry already existed; the return value is then
    // false.
    QString text
        = QStringLiteral("播放列表导入成功,共导入了") + QString::number(added.added) + QStringLiteral("个电台！");
    if (added.alreadyThere > 0)
        text += QStringLiteral("\n已有的自定义电台") + QString::number(added.alreadyThere)
                + QStringLiteral("个未重复导入。");
    if (read.skipped > 0)
        text += QStringLiteral("\n无法使用的条目") + QString::number(read.skipped) + QStringLiteral("个已跳过。");
    Prompter::current().inform(text);
    return added.added > 0;
}

bool PlaylistTransfer::exportChosen(const StationTable &table, PlaylistFiles::Selection selection,
                                    const QString &groupName)
{
    const QList<Playlist::Entry> entries = PlaylistFiles::entriesOf(table, selection, groupName);
    // Checked before the save dialog, so nothing is asked when the selection is empty.
    if (entries.isEmpty()) {
        Prompter::current().inform(QStringLiteral("没有可导出的电台。"));
        return false;
    }
    QString path = Prompter::current().saveFileName(QString(), QString(), PlaylistFiles::exportFilter());
    if (path.isEmpty())
        return false;
    // A name that isPlaylistPath rejects gets .m3u appended, e.g. "radio" becomes "radio.m3u", so
    // writeFile has an extension to pick the format from.
    if (!Playlist::isPlaylistPath(path))
        path += QStringLiteral(".m3u");
    QString error;
    if (!PlaylistFiles::writeFile(path, entries, &error)) {
        warn(QStringLiteral("播放列表导出失败：") + error);
        return false;
    }
    Prompter::current().inform(QStringLiteral("播放列表导出成功,共导出了") + QString::number(entries.size())
                               + QStringLiteral("个电台！"));
    return true;
}

} // namespace kes
