/*
 * Removes every row of one category from the station table, commits, reloads, and reports a failed
 * save as an error.
 */
#include "collections/StationClears.h"

#include "catalogue/Station.h"
#include "catalogue/StationTable.h"
#include "platform/Prompter.h"

#include <vector>

namespace kes {

StationClears::StationClears(StationTable &stations)
    : m_stations(stations)
{
}

bool StationClears::removeCategory(const QString &category)
{
    // The rows are replaced between disableControls and enableControls; when no row matches, the
    // unchanged rows are still committed.
    m_stations.disableControls();
    std::vector<Station> rows = m_stations.rows();
    std::erase_if(rows, [&category](const Station &row) { return row.text(Field::Category) == category; });
    m_stations.setRows(std::move(rows));
    m_stations.enableControls();
    if (m_stations.commitAndReload())
        return true;
    Prompter::current().error(QStringLiteral("电台数据保存失败：") + m_stations.errorString(),
                              QStringLiteral("Kestrune"), true);
    return false;
}

bool StationClears::removePg18()
{
    return removeCategory(Vocab::kPg18);
}

bool StationClears::clearPg18()
{
    // The message appears only after a successful save.
    if (!removePg18())
        return false;
    Prompter::current().inform(QStringLiteral("PG18+电台列表已清空！"), QStringLiteral("Kestrune"), true);
    return true;
}

} // namespace kes
