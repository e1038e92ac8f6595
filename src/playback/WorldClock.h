#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kes {

// The local time of a station's country, for the world-clock picture. The
// computer's clock is taken to be Beijing time; each country adds its hours.
class WorldClock {
public:
    struct Country {
        QString name;
        double hours; // hours to add to the computer's clock
    };
    // The 70 countries, in list order.
    static const QList<Country> &countries();
    static std::optional<double> offsetOf(const QString &country);

    // "<country>当地时间: hh:mm" for a listed country, else "北京时间: hh:mm".
    // The shift is plain clock arithmetic (wrapping at midnight), unaffected
    // by daylight-saving changes of the computer's own zone.
    static QString hint(const QString &country, const QDateTime &now);
};

} // namespace kes
