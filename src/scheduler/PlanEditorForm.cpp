/*
 * Holds the plan editor's state as plain values. forNew seeds a form from a row and the clock, and
 * forPlan lays the row's stored plan over that. The setters keep the period and completion fields
 * consistent. entry turns the form into the PlanBook::Entry that gets saved.
 */
#include "scheduler/PlanEditorForm.h"

#include "catalogue/Station.h"
#include "scheduler/PlanRules.h"

namespace kes {

namespace {
QTime wholeSeconds(QTime time)
{
    // Drops milliseconds, so 10:15:30.742 becomes 10:15:30.
    return QTime(time.hour(), time.minute(), time.second());
}
} // namespace

PlanEditorForm PlanEditorForm::forNew(const Station &row, const QDateTime &now)
{
    PlanEditorForm form;
    form.stationName = row.text(Field::Name);
    form.kind = PlanVocab::TimedPlay;
    // A TV station row cannot take a play-and-record plan; setKind enforces this.
    form.recordingAllowed = row.text(Field::VideoKind) != Vocab::kTvStation;
    form.start = wholeSeconds(now.time());
    form.end = form.start;
    return form;
}

PlanEditorForm PlanEditorForm::forPlan(const Station &row, const QDateTime &now)
{
    PlanEditorForm form = forNew(row, now);
    form.modifying = true;
    // An unknown stored kind leaves the timed-play default.
    if (PlanRules::planKinds().contains(row.text(Field::PlanKind)))
        form.kind = row.text(Field::PlanKind);
    if (const auto start = row.dateTime(Field::StartTime))
        form.start = PlanRules::timeOfDay(*start);
    if (const auto end = row.dateTime(Field::EndTime))
        form.end = PlanRules::timeOfDay(*end);
    const QString cycle = row.text(Field::Cycle);
    if (cycle.isEmpty()) {
        form.period = Period::EveryDay;
    } else if (cycle.contains(QStringLiteral("星期"))) {
        form.period = Period::Weekday;
        form.weekday = cycle;
    } else {
        form.period = Period::Date;
        form.date = QDate::fromString(cycle, QStringLiteral("yyyy-MM-dd"));
        if (!form.date.isValid())
            form.date = now.date();
    }
    if (!row.text(Field::FinishAction).isEmpty()) {
        form.completionOn = true;
        form.action = row.text(Field::FinishAction);
    }
    return form;
}

QString PlanEditorForm::completionCaption() const
{
    return kind == PlanVocab::PlayAndRecord ? QStringLiteral("录音完成后自动") : QStringLiteral("播放完成后自动");
}

void PlanEditorForm::setKind(const QString &planKind)
{
    // The request is ignored rather than corrected, so the previous kind stays.
    if (planKind == PlanVocab::PlayAndRecord && !recordingAllowed)
        return;
    kind = planKind;
}

void PlanEditorForm::setPeriod(Period choice, QDate today)
{
    period = choice;
    switch (choice) {
    case Period::EveryDay:
        date = {};
        weekday.clear();
        break;
    case Period::Date:
        weekday.clear();
        if (!date.isValid())
            date = today;
        break;
    case Period::Weekday:
        date = {};
        // Resets to Monday every time this choice is made, even if a weekday was already set.
        weekday = PlanRules::weekdays().constFirst();
        break;
    }
}

void PlanEditorForm::setCompletion(bool on)
{
    completionOn = on;
    action = on ? PlanVocab::ShutDown : QString();
}

QString PlanEditorForm::cycleText() const
{
    switch (period) {
    case Period::Date: return PlanRules::dateCycle(date);
    case Period::Weekday: return weekday;
    case Period::EveryDay: break;
    }
    return {};
}

PlanBook::Entry PlanEditorForm::entry() const
{
    // The action is blanked whenever completion is off, whatever the field still holds.
    return {stationName, cycleText(), start, end, kind, completionOn ? action : QString()};
}

} // namespace kes
