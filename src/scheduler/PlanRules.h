#pragma once

#include "catalogue/Station.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace kes {

// The values a plan's fields hold.
namespace PlanVocab {
inline const QString TimedPlay = QStringLiteral("定时播放");
inline const QString PlayAndRecord = QStringLiteral("播放并录音");
inline const QString ShutDown = QStringLiteral("关机");
inline const QString Sleep = QStringLiteral("睡眠");
inline const QString ExitProgram = QStringLiteral("退出程序");
inline const QString ClearPlans = QStringLiteral("清空记录");
inline const QString EveryDay = QStringLiteral("每天");
} // namespace PlanVocab

// When plans and the sleep timer are due, and the texts they show. Pure
// functions of the station fields and the times handed in.
class PlanRules {
public:
    // How late a start may be and still happen (the machine was busy or
    // suspended): a plan whose start passed longer ago waits for its next day.
    static constexpr qint64 MaxLatenessMs = 60 * 1000;

    static QStringList planKinds() { return {PlanVocab::TimedPlay, PlanVocab::PlayAndRecord}; }
    static QStringList completionActions()
    {
        return {PlanVocab::ShutDown, PlanVocab::Sleep, PlanVocab::ExitProgram, PlanVocab::ClearPlans};
    }
    // "星期一" … "星期日", Monday first (the editor's list and the stored values).
    static QStringList weekdays();
    static QString weekdayName(int dayOfWeek); // Qt's 1 (Monday) .. 7 (Sunday)
    // The date form of "周期": "yyyy-mm-dd".
    static QString dateCycle(QDate date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

    // Does "周期" let a plan run on this date: empty every day, a weekday name
    // on that weekday, a date on that date only.
    static bool cycleMatches(const QString &cycle, QDate date);

    // "间隔": whole seconds from start to end as times of day; an end before
    // the start lies on the next day (23:50 → 00:05 is 15 minutes).
    static int intervalSeconds(QTime start, QTime end);

    // The time of day of a "开始时间" value, to the second.
    static QTime timeOfDay(CdsDateTime value);

    // The moment a daily time `at` falls after `previous` and not after
    // `now`, on a day `cycle` allows and at most MaxLatenessMs before now.
    static std::optional<QDateTime> occurrence(QTime at, const QString &cycle, const QDateTime &previous,
                                               const QDateTime &now);
    // The row's plan start in that window; none for a row without a plan.
    static std::optional<QDateTime> dueStart(const Station &row, const QDateTime &previous, const QDateTime &now);

    // The sleep timer: target "hhmmss" N minutes from now, and the hints.
    static QList<int> sleepMinutes() { return {20, 30, 60, 75, 90}; }
    static QString sleepMenuText(int minutes) { return QString::number(minutes) + QStringLiteral("分钟后关机"); }
    static QString sleepTarget(const QDateTime &now, int minutes);
    static QTime sleepTargetTime(const QString &target); // invalid for a malformed target
    static QString sleepArmedHint(const QString &target);
    static QString sleepIdleHint() { return QStringLiteral("设置关机时间"); }

    // The tray balloons of a plan's start.
    static QString startBalloon(const QString &planKind, const QString &station)
    {
        return planKind + QLatin1Char(' ') + station;
    }
    static QString timedPlayOfflineBalloon() { return QStringLiteral("定时播放启动出错，请检查系统是否联网。"); }
    static QString recordOfflineBalloon() { return QStringLiteral("定时录音启动出错，请检查系统是否联网。"); }
};

} // namespace kes
