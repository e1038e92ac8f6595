#pragma once

#include "collections/PlaylistFiles.h"

#include <QString>

namespace kes {

class StationTable;

// The playlist commands: import a playlist file as user-defined stations,
// export the favourites, a group or the user-defined stations. They ask for
// files and report through the Prompter.
class PlaylistTransfer {
public:
    // Asks for a playlist file and imports it; false when nothing was added.
    static bool importChosen(StationTable &table);
    static bool importFile(StationTable &table, const QString &path);
    // Asks for a file name (the extension picks the format, .m3u when none).
    static bool exportChosen(const StationTable &table, PlaylistFiles::Selection selection,
                             const QString &groupName = {});
};

} // namespace kes
