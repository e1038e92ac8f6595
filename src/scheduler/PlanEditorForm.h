#pragma once

#include "scheduler/PlanBook.h"

#include <QDateTime>
#include <QStringList>

namespace kes {

class Station;

// The plan editor's values and rules, without widgets: what it starts with
// for a new plan or fills from a plan being modified, what each choice
// enables, and the entry the save button writes.
class PlanEditorForm {
public:
    enum class Period {
        EveryDay,
        Date,
        Weekday
    };

    QString stationName;
    QString kind;                 // "定时播放" (default) or "播放并录音"
    bool recordingAllowed = true; // not for a TV station
    Period period = Period::EveryDay;
    QDate date;      // valid only with Period::Date
    QString weekday; // empty unless Period::Weekday
    QTime start;
    QTime end;
    bool completionOn = false;
    QString action; // empty unless completionOn
    bool modifying = false;

    // A new plan for the row: its name, the start picker at now.
    static PlanEditorForm forNew(const Station &row, const QDateTime &now);
    // Puts the row's plan in the editor (modify mode).
    static PlanEditorForm forPlan(const Station &row, const QDateTime &now);

    // The completion check box's caption follows the plan kind.
    QString completionCaption() const;
    QString saveCaption() const { return modifying ? QStringLiteral("修改") : QStringLiteral("增加"); }

    void setKind(const QString &planKind);
    // "每天" clears both other inputs; the date choice keeps its date (today
    // when none); the weekday choice selects "星期一".
    void setPeriod(Period choice, QDate today);
    // Ticking selects "关机"; clearing stores no action.
    void setCompletion(bool on);
    // The quick buttons "15", "30", "60": the end picker at now + minutes.
    void endAfter(int minutes, const QDateTime &now) { end = now.addSecs(qint64(minutes) * 60).time(); }

    // "周期" as stored: the date "yyyy-mm-dd", the weekday name, or empty.
    QString cycleText() const;
    PlanBook::Entry entry() const;

    // The plan-runner switch's caption, the background-recording switch's
    // caption and hint.
    static QString runnerSwitchCaption(bool on)
    {
        return on ? QStringLiteral("开启定时功能") : QStringLiteral("关闭定时功能");
    }
    static QString backgroundCaption(bool on) { return on ? QStringLiteral("后台录音") : QStringLiteral("正常录音"); }
    static QString backgroundHint(bool on)
    {
        return on ? QStringLiteral("后台录音(不影响当前其他音频软件的播放)") : QStringLiteral("正常录音");
    }
};

} // namespace kes
