#pragma once

#include "catalogue/Station.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kes {

// The station-table file (rd.cds and the other *.cds files): a client-dataset
// binary data packet with the 20 station columns.
//
// Reading maps the file's columns to the station fields by name, so files with
// other column sets load: missing fields stay null, unknown columns are ignored,
// and a known field stored with another type is converted when that makes sense
// (any value into a text field; integers and booleans into 间隔; dates, times and
// day counts into the date-time fields) and ignored otherwise.
//
// Writing always produces the standard layout; saving is atomic (temporary file
// beside the target, flushed, then renamed over it), so a crash never leaves a
// half-written catalogue.
class CdsFormat {
public:
    struct LoadResult {
        bool ok = false;
        QString error;
        std::vector<Station> rows;
        int mergedChangeLogRecords = 0; // change-log records folded into rows or dropped
    };

    // The capacity loaded rows come with: room for a quarter more, so that a
    // station table can take rows added later without moving the loaded ones.
    static std::size_t roomFor(std::size_t rows) { return rows + rows / 4 + 64; }

    static LoadResult decode(const QByteArray &packet);
    static LoadResult load(const QString &path);

    static QByteArray encode(const std::vector<Station> &rows);
    // False with a message in *error when the file could not be written; the
    // previous file is then untouched.
    static bool save(const QString &path, const std::vector<Station> &rows, QString *error);
};

} // namespace kes
