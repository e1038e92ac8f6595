#pragma once

#include "catalogue/Station.h"

#include <QList>
#include <QString>

namespace kes {

class StationTable;

// Merges a station-table file into the station table by station name.
//
// Every name of the file, in file order, is looked up in the table's current
// view: the first view row with exactly that 电台名称 (letter case included).
// A row found gets the found-action; a name not found becomes a new row copied
// from the file's first row of that name (the listed fields as texts, the rest
// null) with the listed marks. Rows hidden by the view's filter count as not
// found, so they are added again; a new row that matches the filter is found
// by later names of the file.
//
// The file's names are indexed and the view is read once, so the cost grows
// with the sum of the two sizes, not their product, and the large table is
// only read, never indexed or copied. The merge is worked out first and given to the
// table in one step, then committed and reloaded; when the commit fails the
// table is read back from its file, so a failed import leaves the table and
// rd.cds as they were.
class ImportByName {
public:
    enum class FoundAction {
        None,
        // 收藏 := ★; an "rtmp | m3u8" 电台类型 becomes 电视台; an empty
        // 电台类别 is taken from the file's row.
        Favourite,
        // 收藏 := ★ and nothing else.
        FavouriteOnly,
        // 收藏 := ★; an empty 电台分组 is taken from the file's row.
        FavouriteAndGroup,
    };

    struct Parameters {
        FoundAction found = FoundAction::None;
        QList<Field> copied;        // fields a new row takes from the file
        bool markFavourite = false; // new rows get 收藏 = ★
    };

    struct Result {
        bool loaded = false; // false: the file could not be read (error says why)
        bool ok = false;     // merged and committed
        int fileRows = 0;    // the count the messages show
        int added = 0;
        int changed = 0;
        QString error;
    };

    // Reads a backup file, refusing files that are not station tables.
    static bool loadFile(const QString &path, std::vector<Station> *rows, QString *error);
    // Merges the file into the table and commits.
    static Result run(StationTable &table, const QString &path, const Parameters &parameters);
    // The merge of rows already read, committed.
    static Result merge(StationTable &table, const std::vector<Station> &fileRows, const Parameters &parameters);

    // What a merge changes: table rows replaced (index into rows()) and rows added.
    struct Changes {
        std::vector<std::pair<int, Station>> replaced;
        std::vector<Station> added;
    };
    // The changes of merging the file into the table (the table is not
    // changed); *result gets the counts.
    static Changes changes(const StationTable &table, const std::vector<Station> &fileRows,
                           const Parameters &parameters, Result *result);
};

} // namespace kes
