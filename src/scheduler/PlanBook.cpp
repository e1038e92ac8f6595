/*
 * Edits plan fields in the live station table and keeps the runner copy in step. Every change ends
 * in commit, which posts the edit, copies all rows to the runner copy, then writes and reloads the
 * table, showing an error box if the write fails. Deleting or clearing a plan only empties the
 * row's plan kind; the row itself stays.
 */
#include "scheduler/PlanBook.h"

#include "catalogue/StationTable.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "scheduler/PlanRules.h"

namespace kes {

PlanBook::PlanBook(StationTable &stations, StationTable &runnerCopy)
    : m_stations(stations)
    , m_runnerCopy(runnerCopy)
{
}

void PlanBook::refreshRunnerCopy()
{
    m_runnerCopy.copyDataFrom(m_stations);
}

bool PlanBook::commit()
{
    // The copy is taken from the posted rows, before the table is read back.
    m_stations.post();
    // Refreshed before the write, so the runner already sees the new plans even when saving fails.
    refreshRunnerCopy();
    if (m_stations.commitAndReload())
        return true;
    Prompter::current().error(QStringLiteral("计划保存失败，无法写入电台数据文件：\r\n") + m_stations.fileName()
                                  + QStringLiteral("\r\n") + m_stations.errorString(),
                              QStringLiteral("Kestrune"), true);
    return false;
}

void PlanBook::writeEntry(const Entry &entry)
{
    // The pickers hold today's date; only the time of day counts.
    const QDate today = Clock::current().today();
    m_stations.setText(Field::Name, entry.stationName);
    m_stations.setText(Field::Cycle, entry.cycle);
    m_stations.setValue(Field::StartTime, QDateTime(today, entry.start));
    m_stations.setValue(Field::EndTime, QDateTime(today, entry.end));
    m_stations.setText(Field::PlanKind, entry.kind);
    // Stored beside the times so the run length can be read straight from the row; for example,
    // 23:50 to 00:05 stores 900.
    m_stations.setValue(Field::Interval, PlanRules::intervalSeconds(entry.start, entry.end));
    m_stations.setText(Field::FinishAction, entry.action);
}

bool PlanBook::save(const Entry &entry)
{
    if (!m_stations.isEmpty())
        writeEntry(entry);
    return commit();
}

bool PlanBook::add(const Entry &entry, const QList<std::pair<Field, QString>> &texts)
{
    if (!m_stations.isEmpty()) {
        m_stations.append();
        writeEntry(entry);
        for (const auto &[field, text] : texts)
            m_stations.setText(field, text);
    }
    return commit();
}

bool PlanBook::removeCurrent()
{
    const Prompter::Answer answer
        = Prompter::current().show({QStringLiteral("是否删除此条计划？"), QStringLiteral("Kestrune"),
                                    Prompter::Icon::Question, Prompter::Buttons::OkCancel, true});
    if (answer != Prompter::Answer::Ok || m_stations.isEmpty())
        return false;
    // An empty plan kind drops the row from the plan filter and makes dueStart skip it.
    m_stations.setText(Field::PlanKind, QString());
    // The commit result is ignored: true means the user confirmed, not that the change was saved.
    commit();
    return true;
}

bool PlanBook::clearAll()
{
    m_stations.disableControls();
    // Edits a copy of all rows while controls are disabled, then writes them back in one step.
    std::vector<Station> rows = m_stations.rows();
    for (Station &row : rows) {
        if (!row.text(Field::PlanKind).isEmpty())
            row.setText(Field::PlanKind, QString());
    }
    m_stations.setRows(std::move(rows));
    m_stations.enableControls();
    return commit();
}

} // namespace kes
