#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kes {

class StationTable;

// Files dropped on the main window: station-table files go to the import
// preview, media files become stations of their own and play, anything else
// is refused with a message (the other files are still handled).
class DroppedFiles {
public:
    struct Action {
        enum class Kind {
            Import,
            Play
        } kind;
        QString value; // Import: the file's path; Play: the station name to play
    };

    // Handles the files in order. Media files are appended to the table and
    // committed at once; the returned actions are for the caller to run in
    // order (the import preview, play-by-name).
    static QList<Action> handle(StationTable &table, const QStringList &paths);

    // Appends the station row of a media file and commits; false (with the
    // table's error) when the commit failed.
    static bool appendMediaStation(StationTable &table, const QString &path);
};

} // namespace kes
