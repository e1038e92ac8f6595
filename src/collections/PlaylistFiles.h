#pragma once

#include "collections/Playlist.h"

#include <QString>

namespace kes {

class StationTable;

// Playlist files on disk: reading one (with the local playlists it names, each
// once) for the import, and writing the favourites, a group or the
// user-defined stations for other players.
class PlaylistFiles {
public:
    enum class Selection {
        Favourites,
        Group,
        UserDefined
    };

    static Playlist::ReadResult readFile(const QString &path);
    // The rows of the selection in table order (group: 电台分组 equals groupName).
    static QList<Playlist::Entry> entriesOf(const StationTable &table, Selection selection,
                                            const QString &groupName = {});
    // Writes in the format of the file name's extension (.m3u, .m3u8, .pls,
    // .xspf); false with *error when it cannot.
    static bool writeFile(const QString &path, const QList<Playlist::Entry> &entries, QString *error);
    // The save dialog's filter for exports.
    static QString exportFilter();
    static QString importFilter();
};

} // namespace kes
