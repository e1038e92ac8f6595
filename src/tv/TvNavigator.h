#pragma once

#include <QRandomGenerator>
#include <QString>

namespace kes {

class StationTable;

// The TV page's moves over the station table: previous, next and random
// over TV stations. The caller runs the selection handling and shows the row.
class TvNavigator {
public:
    explicit TvNavigator(StationTable &table, QRandomGenerator *random = nullptr);

    enum class Move {
        Moved,   // a TV row is current
        NotTv,   // moved, but the row reached is no TV station
        AtFirst, // refused on the first row
        AtLast,  // refused on the last row (nothing is said)
        Nothing  // no TV station to choose from
    };

    Move previous();
    Move next();
    // Every TV station (the filter "视频类型='电视台'" stays on the view), then
    // one of them drawn uniformly.
    Move random();

    // What the user is told after a move, empty when nothing is said.
    static QString message(Move move, bool forward);
    static QString tvFilter() { return QStringLiteral("视频类型='电视台'"); }

private:
    Move landed() const;

    StationTable &m_table;
    QRandomGenerator *m_random;
};

} // namespace kes
