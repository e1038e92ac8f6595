/*
 * Moves the station table's current row for the TV page and classifies each result as a Move,
 * which message turns into the text shown to the user.
 */
#include "tv/TvNavigator.h"

#include "catalogue/StationTable.h"
#include "playback/TransportRules.h"

namespace kes {

TvNavigator::TvNavigator(StationTable &table, QRandomGenerator *random)
    : m_table(table)
    , m_random(random ? random : QRandomGenerator::global())
{
}

TvNavigator::Move TvNavigator::landed() const
{
    return m_table.text(Field::VideoKind) == Vocab::kTvStation ? Move::Moved : Move::NotTv;
}

TvNavigator::Move TvNavigator::previous()
{
    // The 1-based record number is checked before moving, so a refused move leaves the row where
    // it was.
    if (!TransportRules::hasPrevious(m_table.recNo()))
        return Move::AtFirst;
    m_table.prior();
    return landed();
}

TvNavigator::Move TvNavigator::next()
{
    if (!TransportRules::hasNext(m_table.recNo(), m_table.count()))
        return Move::AtLast;
    m_table.next();
    return landed();
}

TvNavigator::Move TvNavigator::random()
{
    // The filter is cleared before the case setting and the TV filter are applied, so the view
    // ends up holding only TV rows.
    m_table.setFilter(QString());
    m_table.setCaseInsensitive(true);
    m_table.setFilter(tvFilter());
    m_table.setFiltered(true);
    m_table.first();
    // Every row of the view can be drawn, the last one included.
    const std::optional<int> recNo = TransportRules::randomRecordNumber(m_table.count(), *m_random);
    if (!recNo)
        return Move::Nothing;
    m_table.setRecNo(*recNo);
    return Move::Moved;
}

QString TvNavigator::message(Move move, bool forward)
{
    if (move == Move::AtFirst)
        return QStringLiteral("已经是第一个电视台！");
    // Reaching a non-TV row going forward tells the user that the last TV station was reached;
    // going back, nothing is said.
    if (move == Move::NotTv && forward)
        return QStringLiteral("已经是最后一个电视台！");
    return QString();
}

} // namespace kes
