/*
 * Pure scheduling arithmetic. cycleMatches decides the day, occurrence finds a start inside the
 * window between two runner ticks, and the sleep-timer helpers round-trip a target time through an
 * HHmmss string.
 */
#include "scheduler/PlanRules.h"

namespace kes {

QStringList PlanRules::weekdays()
{
    return {QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"), QStringLiteral("星期四"),
            QStringLiteral("星期五"), QStringLiteral("星期六"), QStringLiteral("星期日")};
}

QString PlanRules::weekdayName(int dayOfWeek)
{
    // Numbers out of range, including 0 from an invalid date, give an empty name, so a non-empty
    // cycle never matches them.
    return weekdays().value(dayOfWeek - 1);
}

bool PlanRules::cycleMatches(const QString &cycle, QDate date)
{
    // The names are compared as the editor stores them, whatever language the
    // desktop runs in.
    return cycle.isEmpty() || cycle == weekdayName(date.dayOfWeek()) || cycle == dateCycle(date);
}

int PlanRules::intervalSeconds(QTime start, QTime end)
{
    constexpr int Day = 24 * 60 * 60;
    const int seconds = start.secsTo(end);
    // Example: 23:50 to 00:05 gives -85500 seconds, and adding 86400 gives 900. Equal times give
    // 0, not a full day.
    return seconds < 0 ? seconds + Day : seconds;
}

QTime PlanRules::timeOfDay(CdsDateTime value)
{
    // Integer division truncates to whole seconds before the conversion.
    return QTime::fromMSecsSinceStartOfDay(int(value.msOfDay() / 1000 * 1000));
}

std::optional<QDateTime> PlanRules::occurrence(QTime at, const QString &cycle, const QDateTime &previous,
                                               const QDateTime &now)
{
    if (!at.isValid() || !(previous < now))
        return std::nullopt;
    // Only the last minute counts, however long ago the previous tick was.
    const QDateTime from = std::max(previous, now.addMSecs(-MaxLatenessMs - 1));
    // Walks every date from the window's start to now, so a window spanning midnight checks both
    // days; the earliest match wins.
    for (QDate day = from.date(); day <= now.date(); day = day.addDays(1)) {
        const QDateTime candidate(day, at);
        if (candidate > from && candidate <= now && cycleMatches(cycle, day))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QDateTime> PlanRules::dueStart(const Station &row, const QDateTime &previous, const QDateTime &now)
{
    const std::optional<CdsDateTime> start = row.dateTime(Field::StartTime);
    if (row.text(Field::PlanKind).isEmpty() || !start)
        return std::nullopt;
    return occurrence(timeOfDay(*start), row.text(Field::Cycle), previous, now);
}

QString PlanRules::sleepTarget(const QDateTime &now, int minutes)
{
    return now.addSecs(qint64(minutes) * 60).time().toString(QStringLiteral("HHmmss"));
}

QTime PlanRules::sleepTargetTime(const QString &target)
{
    return QTime::fromString(target, QStringLiteral("HHmmss"));
}

QString PlanRules::sleepArmedHint(const QString &target)
{
    return QStringLiteral("系统将在 ") + sleepTargetTime(target).toString(QStringLiteral("HH:mm:ss"))
           + QStringLiteral(" 关机，再次点击取消。");
}

} // namespace kes
