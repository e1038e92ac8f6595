#pragma once

#include "catalogue/Station.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

namespace kes {

class StationTable;

// The plans in the station table: saving one into the current row, deleting
// it, clearing them all, and the runner copy that the plan runner reads, which
// each of these refreshes. A row carries at most one plan: "计划类型" not
// empty makes it one.
class PlanBook {
public:
    // The editor's values, as they are written into the row.
    struct Entry {
        QString stationName;
        QString cycle; // empty (every day), a weekday name, or "yyyy-mm-dd"
        QTime start;
        QTime end;
        QString kind;   // "定时播放" or "播放并录音"
        QString action; // completion action, empty for none
    };

    PlanBook(StationTable &stations, StationTable &runnerCopy);

    // Writes the plan into the station table's current row (nothing when the
    // view is empty), commits, refreshes the runner copy and reloads the table.
    // False (after telling the user) when the table cannot be saved.
    bool save(const Entry &entry);
    // Adds the plan as a new row of its own (a meditation plan), with the
    // given texts in its other fields; nothing is added when the view is
    // empty, but the table is committed all the same.
    bool add(const Entry &entry, const QList<std::pair<Field, QString>> &texts);
    // Asks "是否删除此条计划？"; on OK clears the current row's plan kind and
    // commits as save() does. Returns whether it was deleted.
    bool removeCurrent();
    // Clears the plan kind of every row; commits, reloads, refreshes the copy.
    bool clearAll();
    // The runner copy becomes a full copy of the station table's rows.
    void refreshRunnerCopy();

    // The "电台任务" view's filter.
    static QString planFilter() { return QStringLiteral("计划类型 <> ''"); }

private:
    bool commit();
    void writeEntry(const Entry &entry);

    StationTable &m_stations;
    StationTable &m_runnerCopy;
};

} // namespace kes
