#pragma once

#include <QRandomGenerator>
#include <QString>

namespace kes {

class StationTable;

// Moves the station table's current row for the commands that choose the
// next station: previous, next, random play, the blind box and play-by-name.
// The caller then runs the selection handling and plays the row.
class StationNavigator {
public:
    explicit StationNavigator(StationTable &table, QRandomGenerator *random = nullptr);

    enum class Move {
        Moved,
        AtFirst,
        AtLast,
        Nothing
    };

    // Previous: refused on the first row (the stream keeps playing).
    Move previous();
    // Next: refused on the last row (the caller has already stopped the stream).
    Move next();
    // The refusal message of a move ("已经是第一个电台！" / "已经是最后一个电台！"),
    // shown through the Prompter; nothing for other moves.
    static void report(Move move);

    // Random play: all rows shown, then a uniformly drawn row, unless the view
    // is empty or its first row is a TV station.
    Move randomPlay();
    // The blind box: a random row of the genre of setting index `genre`,
    // domestic or foreign. The genre's filter stays on the view afterwards.
    Move blindBox(int genre);
    // Play-by-name: the first row of the view named exactly `name`; the
    // current row stays when there is none (and is played instead).
    bool locate(const QString &name);

private:
    Move pickRandom();

    StationTable &m_table;
    QRandomGenerator *m_random;
};

} // namespace kes
