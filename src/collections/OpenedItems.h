#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kes {

class StationTable;

// Files and addresses opened with the program (its command line, a later
// start's hand-over, the desktop's media controls) or dropped on its window,
// handled in order: playlists are imported as user-defined stations, network
// addresses become user-defined stations and play, and everything else is a
// dropped file (media files play, station-table files go to the preview).
class OpenedItems {
public:
    struct Action {
        enum class Kind {
            Play,
            Preview
        } kind;
        QString value; // Play: the station name; Preview: the file's path
    };

    // Local files are absolute paths or file: URLs.
    static QList<Action> handle(StationTable &table, const QStringList &items);
    // The network schemes taken as station addresses.
    static QStringList streamSchemes();
};

} // namespace kes
