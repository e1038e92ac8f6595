#pragma once

#include <QDate>
#include <QString>

namespace kes {

// What the program keeps between two runs besides the catalogue and the
// settings: Kes/ll.dat, section "ll".
struct StartupState {
    QString locationService; // "local": address of the location-lookup service
    QString lastRunDay;      // "time": "MMdd" of the last run
    QString lastStation;     // "lastnumber": name of the station played last
    int volume = 35;         // "loud1": volume bar position 5..40
    int theme = 0;           // "theme": theme box index

    // Reads the file; every missing key keeps the value it has in `current`,
    // except the day, which defaults to today.
    static StartupState load(const QString &path, const StartupState &current, const QDate &today);
    // Writes the keys in the file's order with today's day. False when the file
    // cannot be written.
    bool save(const QString &path, const QDate &today) const;

    static QString dayText(const QDate &date) { return date.toString(QStringLiteral("MMdd")); }
    // The listened-today marks are cleared when the last run sorts before today
    // (plain text order: "1231" after "0101" does not clear).
    bool lastRunBefore(const QDate &today) const { return lastRunDay < dayText(today); }
};

} // namespace kes
