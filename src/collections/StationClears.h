#pragma once

#include <QString>

namespace kes {

class StationTable;

// Clears of whole station categories that are not the user's own marks: the
// settings window's "清空PG18+电台内容". The rows go, the table is written back
// and read again, and the user is told. User-interface thread only.
class StationClears {
public:
    explicit StationClears(StationTable &stations);

    // Deletes every row whose "电台类别" is "PG18+" and says so; false when
    // saving failed.
    bool clearPg18();
    // The same without the message (the PG18+ refresh at start).
    bool removePg18();

private:
    bool removeCategory(const QString &category);

    StationTable &m_stations;
};

} // namespace kes
