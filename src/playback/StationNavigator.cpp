/*
 * Wraps the station table's row moves in checks that return a Move instead of moving past an end
 * or onto nothing; report turns the refusals into messages, and both random commands share
 * pickRandom after setting the filter.
 */
#include "playback/StationNavigator.h"

#include "catalogue/StationTable.h"
#include "platform/Prompter.h"
#include "playback/TransportRules.h"

namespace kes {

StationNavigator::StationNavigator(StationTable &table, QRandomGenerator *random)
    : m_table(table)
    , m_random(random ? random : QRandomGenerator::global())
{
}

StationNavigator::Move StationNavigator::previous()
{
    if (!TransportRules::hasPrevious(m_table.recNo()))
        return Move::AtFirst;
    m_table.prior();
    return Move::Moved;
}

StationNavigator::Move StationNavigator::next()
{
    if (!TransportRules::hasNext(m_table.recNo(), m_table.count()))
        return Move::AtLast;
    m_table.next();
    return Move::Moved;
}

void StationNavigator::report(Move move)
{
    if (move == Move::AtFirst)
        Prompter::current().inform(TransportRules::firstStationMessage(), QStringLiteral("Kestrune"), true);
    else if (move == Move::AtLast)
        Prompter::current().inform(TransportRules::lastStationMessage(), QStringLiteral("Kestrune"), true);
}

StationNavigator::Move StationNavigator::pickRandom()
{
    const std::optional<int> recNo = TransportRules::randomRecordNumber(m_table.count(), *m_random);
    // An empty view gives no number; otherwise the number is 1-based and lies in 1 .. count.
    if (!recNo)
        return Move::Nothing;
    m_table.setRecNo(*recNo);
    return Move::Moved;
}

StationNavigator::Move StationNavigator::randomPlay()
{
    m_table.setFilter(QString());
    m_table.setFiltered(true);
    m_table.first();
    // Only the first row after clearing the filter is checked; the randomly drawn row itself may
    // still be a TV station.
    if (m_table.isEmpty() || m_table.text(Field::VideoKind) == Vocab::kTvStation)
        return Move::Nothing;
    return pickRandom();
}

StationNavigator::Move StationNavigator::blindBox(int genre)
{
    const std::optional<TransportRules::BlindBoxGenre> entry = TransportRules::blindBoxGenre(genre);
    // An unknown index returns before the table's case setting or filter is touched.
    if (!entry)
        return Move::Nothing;
    m_table.setCaseInsensitive(true);
    m_table.setFilter(TransportRules::blindBoxFilter(*entry));
    m_table.setFiltered(true);
    m_table.first();
    return pickRandom();
}

bool StationNavigator::locate(const QString &name)
{
    return m_table.locate(name);
}

} // namespace kes
