/*
 * Reads playlist files from disk for import and writes exports. readFile seeds the visited set
 * with the top file's canonical path and hands it to readInto, which parses through Playlist::read
 * and descends into local playlist files named as entries, sharing one visited set across the
 * recursion. entriesOf filters table rows into entries, and writeFile picks the format from the
 * extension and saves through QSaveFile.
 */
#include "collections/PlaylistFiles.h"

#include "catalogue/StationTable.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace kes {

namespace {

// Deepest descent: the top list reads at depth 0, so lists up to eight levels below it are read
// and any list named at depth 8 is skipped and counted.
constexpr int MaxNesting = 8;

void readInto(const QString &path, int depth, QSet<QString> &visited, Playlist::ReadResult &total)
{
    QFile file(path);
    // Checked before opening. The result passed in is fresh at every level, so an error at any
    // step here leaves its ok false.
    if (file.size() > Playlist::MaxBytes) {
        total.error = QStringLiteral("播放列表文件过大：") + path;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        total.error = QStringLiteral("无法读取播放列表：") + path + QStringLiteral("\n") + file.errorString();
        return;
    }
    const Playlist::ReadResult read = Playlist::read(file.readAll(), QUrl::fromLocalFile(path));
    if (!read.ok) {
        total.error = read.error;
        return;
    }
    total.ok = true;
    total.skipped += read.skipped;
    for (const Playlist::Entry &entry : read.entries) {
        // A local playlist inside the list: its entries, each list once.
        if (QFileInfo(entry.address).isFile() && Playlist::isPlaylistPath(entry.address)) {
            // Canonical path, so two spellings of one file, or a link to it, share one visited
            // entry; a list that names itself or an ancestor is skipped and counted.
            const QString nested = QFileInfo(entry.address).canonicalFilePath();
            if (depth >= MaxNesting || visited.contains(nested)) {
                ++total.skipped;
                continue;
            }
            visited.insert(nested);
            Playlist::ReadResult inner;
            readInto(nested, depth + 1, visited, inner);
            // Nested entries are appended without the MaxEntries check, and readFile trims the
            // total. A nested list that fails to read counts as one skipped entry, and its error
            // text is dropped.
            total.entries += inner.entries;
            total.skipped += inner.skipped + (inner.ok ? 0 : 1);
        } else if (total.entries.size() < Playlist::MaxEntries) {
            total.entries.append(entry);
        } else {
            ++total.skipped;
        }
    }
}

} // namespace

Playlist::ReadResult PlaylistFiles::readFile(const QString &path)
{
    Playlist::ReadResult result;
    QSet<QString> visited{QFileInfo(path).canonicalFilePath()};
    readInto(path, 0, visited, result);
    // Nested lists can push the count past MaxEntries; the excess is cut here.
    if (result.entries.size() > Playlist::MaxEntries)
        result.entries.resize(Playlist::MaxEntries);
    return result;
}

QList<Playlist::Entry> PlaylistFiles::entriesOf(const StationTable &table, Selection selection,
                                                const QString &groupName)
{
    QList<Playlist::Entry> entries;
    for (const Station &row : table.rows()) {
        bool wanted = false;
        switch (selection) {
        case Selection::Favourites: wanted = row.text(Field::Favourite) == Vocab::kFavouriteMark; break;
        // An empty groupName selects nothing.
        case Selection::Group: wanted = !groupName.isEmpty() && row.text(Field::Group) == groupName; break;
        case Selection::UserDefined: wanted = row.text(Field::Category) == Vocab::kUserDefined; break;
        }
        // Rows whose address is blank after trimming are left out; name and address go out as
        // stored.
        if (wanted && !row.text(Field::Address).trimmed().isEmpty())
            entries.append({row.text(Field::Name), row.text(Field::Address)});
    }
    return entries;
}

bool PlaylistFiles::writeFile(const QString &path, const QList<Playlist::Entry> &entries, QString *error)
{
    Playlist::Format format;
    if (!Playlist::formatForPath(path, &format)) {
        *error = QStringLiteral("请选择 .m3u、.pls 或 .xspf 格式。");
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file unchanged; the failing step's errorString is reported.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Playlist::write(format, entries)) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString PlaylistFiles::exportFilter()
{
    return QStringLiteral("M3U 播放列表 (*.m3u);;PLS 播放列表 (*.pls);;XSPF 播放列表 (*.xspf)");
}

QString PlaylistFiles::importFilter()
{
    return QStringLiteral("播放列表 (*.m3u *.m3u8 *.pls *.xspf)");
}

} // namespace kes
