#include "tv/ListenToTv.h"

#include "catalogue/StationTable.h"

namespace kes {

void ListenToTv::turnOn(const StationTable &table)
{
    m_snapshot = table.rows();
}

bool ListenToTv::turnOff(StationTable &table)
{
    if (!m_snapshot)
        return true;
    // A rewrite left in edit must not be posted over the restored data.
    if (table.state() != StationTable::State::Browse)
        table.cancel();
    table.setRows(std::move(*m_snapshot));
    m_snapshot.reset();
    return table.commitAndReload();
}

} // namespace kes
