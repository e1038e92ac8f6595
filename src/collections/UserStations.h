#pragma once

#include "collections/Playlist.h"

#include <QList>
#include <QString>

namespace kes {

class Station;
class StationTable;

// User-defined stations (电台类别 "用户自定义") made from addresses that come
// from outside: imported playlists and addresses opened with the program.
// Rows get the values the custom-station editor writes for an audio station.
class UserStations {
public:
    struct Added {
        bool ok = false;
        int added = 0;
        int alreadyThere = 0; // a user-defined row with that name and address exists
        QString error;
    };

    static Station row(const QString &name, const QString &address);
    // Appends the entries that are not user-defined stations yet, then commits
    // and reloads the table once. A failed commit leaves the table as it was.
    static Added add(StationTable &table, const QList<Playlist::Entry> &entries);
    // The station for one address (an existing user-defined row with that
    // address, or a new one); returns its name to play, empty on failure.
    static QString stationFor(StationTable &table, const QString &address, QString *error);
};

} // namespace kes
