/*
 * Drives scheduled plans from the runner copy of the station table. A one-second ticker looks for
 * a plan whose start fell since the last tick, starts it by its kind, and arms a completion
 * countdown of the row's interval. The completion timer shows a cancellable warning a minute
 * before a power action. When the countdown ends, it stops playback or closes the TV window and
 * performs the completion action. m_lastRuns keeps a plan from starting twice on one date, and
 * user playback commands disarm the countdown.
 */
#include "scheduler/PlanRunner.h"

#include "catalogue/StationTable.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "playback/MasterVolume.h"
#include "playback/PlaybackCommands.h"
#include "playback/PlaybackController.h"
#include "playback/Recorder.h"
#include "playback/TransportRules.h"
#include "scheduler/CompletionActions.h"
#include "scheduler/PlanRules.h"
#include "settings/Settings.h"

#include <QDesktopServices>
#include <QUrl>

namespace kes {

namespace {
constexpr int TickMs = 1000;
constexpr int RecordPollMs = 200;
constexpr qint64 WarningSeconds = 60;

QString planKey(const Station &row)
{
    // Name plus start second identifies a plan. StartTime is dereferenced unchecked, which holds
    // because this is only reached for rows that dueStart accepted.
    return row.text(Field::Name) + QLatin1Char('\n')
           + QString::number(row.dateTime(Field::StartTime)->msOfDay() / 1000);
}
} // namespace

PlanRunner::PlanRunner(StationTable &runnerCopy, Settings &settings, PlaybackCommands &commands,
                       CompletionActions &actions, QObject *parent)
    : QObject(parent)
    , m_runnerCopy(runnerCopy)
    , m_settings(settings)
    , m_commands(commands)
    , m_actions(actions)
{
    m_ticker.setInterval(TickMs);
    connect(&m_ticker, &QTimer::timeout, this, &PlanRunner::tick);
    m_completion.setInterval(TickMs);
    connect(&m_completion, &QTimer::timeout, this, &PlanRunner::completionTick);
    m_recordWait.setInterval(RecordPollMs);
    connect(&m_recordWait, &QTimer::timeout, this, &PlanRunner::recordWhenPlaying);
    // A user command that plays, stops or records ends the plan's countdown;
    // the plan stays marked running until a later plan ends.
    connect(&m_commands.playback(), &PlaybackController::planTimersStopped, this, [this] {
        // complete() stops playback itself; the flag keeps that stop from counting as a user
        // command.
        if (!m_completing)
            disarm();
    });
    // Cancelling the warning drops the action, so the countdown still ends playback but then
    // performs nothing.
    connect(&m_notice, &ActionNotification::cancelled, this, [this] { m_plan.action.clear(); });
}

void PlanRunner::start()
{
    // Seeds the window at now, so starts that passed before start() are not run.
    m_previous = Clock::current().now();
    m_ticker.start();
}

qint64 PlanRunner::secondsLeft() const
{
    if (!m_completion.isActive())
        return 0;
    return std::max<qint64>(0, Clock::current().now().secsTo(m_end));
}

int PlanRunner::findDue(const QDateTime &previous, const QDateTime &now, QDateTime *start)
{
    const std::vector<Station> &rows = m_runnerCopy.rows();
    for (int row = 0; row < int(rows.size()); ++row) {
        const Station &station = rows[std::size_t(row)];
        const std::optional<QDateTime> due = PlanRules::dueStart(station, previous, now);
        // A plan already run on that date is skipped, so it fires at most once per date.
        if (!due || m_lastRuns.value(planKey(station)) == due->date())
            continue;
        *start = *due;
        return row;
    }
    return -1;
}

void PlanRunner::tick()
{
    const QDateTime now = Clock::current().now();
    // Without a previous tick the window is empty, because occurrence needs previous before now.
    const QDateTime previous = m_previous.isValid() ? m_previous : now;
    m_previous = now;
    QDateTime start;
    const int row = findDue(previous, now, &start);
    if (row < 0)
        return;
    const Station &station = m_runnerCopy.rows()[std::size_t(row)];
    m_lastRuns.insert(planKey(station), start.date());
    // The copy is never filtered or sorted: record number = data order.
    m_runnerCopy.setRecNo(row + 1);
    m_plan.title = station.text(Field::Name);
    m_plan.name = station.text(Field::Name);
    m_plan.address = station.text(Field::Address);
    m_plan.stationKind = station.text(Field::StationKind);
    m_plan.videoKind = station.text(Field::VideoKind);
    m_plan.action = station.text(Field::FinishAction);
    m_plan.kind = station.text(Field::PlanKind);
    // A missing interval gives 0, so the countdown ends on the next completion tick.
    m_plan.interval = station.interval().value_or(0);
    m_plan.running = true;
    if (m_settings.boolValue(SettingKey::KillDownloadManagers))
        TransportRules::killDownloadManagers();
    startPlan(start);
}

void PlanRunner::startPlan(const QDateTime &start)
{
    m_recordWait.stop();
    // Any other kind starts nothing, though the plan is recorded as run and marked running.
    if (m_plan.kind == PlanVocab::TimedPlay)
        startTimedPlay(start);
    else if (m_plan.kind == PlanVocab::PlayAndRecord)
        startPlayAndRecord(start);
}

void PlanRunner::balloon(const QString &text)
{
    Notifier::current().balloon(QStringLiteral("Kestrune"), text, Notifier::Icon::Information, 2000);
}

void PlanRunner::startTimedPlay(const QDateTime &start)
{
    if (!TransportRules::isOnline()) {
        balloon(PlanRules::timedPlayOfflineBalloon());
        m_commands.togglePlay(); // finds no connection and says so
        return;
    }
    balloon(PlanRules::startBalloon(m_plan.kind, m_plan.name));
    if (m_plan.videoKind == Vocab::kTvStation) {
        startTvPlan(start);
        openVolume();
        return;
    }
    m_tvPlan = false;
    PlaybackController &playback = m_commands.playback();
    // A station of another kind shows its balloon and counts down, silently.
    if (m_plan.stationKind == Vocab::kAudioStation) {
        playback.setPlanTitle(m_plan.title);
        playback.playPlan(m_plan.name, m_plan.address);
    }
    arm(start);
    openVolume();
}

void PlanRunner::startPlayAndRecord(const QDateTime &start)
{
    if (!TransportRules::isOnline()) {
        balloon(PlanRules::recordOfflineBalloon());
        return;
    }
    m_tvPlan = false;
    if (m_plan.stationKind == Vocab::kAudioStation) {
        PlaybackController &playback = m_commands.playback();
        playback.setPlanTitle(m_plan.title);
        playback.playPlan(m_plan.name, m_plan.address);
        // The recording starts once the station is heard.
        m_recordWait.start();
    }
    balloon(PlanRules::startBalloon(m_plan.kind, m_plan.name));
    arm(start);
    openVolume();
}

void PlanRunner::startTvPlan(const QDateTime &start)
{
    m_tvPlan = true;
    arm(start);
    // Play selected disarms the countdown; the TV page or window re-arms it.
    Q_EMIT tvPlanStarted(m_plan.name);
}

void PlanRunner::rearmTvCompletion()
{
    // Only a TV plan that is still running is re-armed, and it keeps its existing end time.
    if (m_tvPlan && m_plan.running)
        m_completion.start();
}

void PlanRunner::recordWhenPlaying()
{
    // Polled every 200 ms until the player reports playing; a recording already under way is left
    // alone.
    if (!m_commands.playback().player().isPlaying())
        return;
    m_recordWait.stop();
    if (!m_commands.isRecording())
        m_commands.recordForPlan();
}

void PlanRunner::openVolume()
{
    if (!m_settings.boolValue(SettingKey::PlanSetsSystemVolume))
        return;
    MasterVolume volume(m_settings);
    // Only a Failed outcome is reported; other outcomes stay silent.
    if (volume.applyPlanLevel() == MasterVolume::Outcome::Failed) {
        Notifier::current().balloon(QStringLiteral("Kestrune"),
                                    QStringLiteral("定时播放音量设置失败：") + volume.errorString(),
                                    Notifier::Icon::Warning, 5000);
    }
}

void PlanRunner::arm(const QDateTime &start)
{
    // Counted from the planned start, so a late tick does not lengthen the plan.
    m_end = start.addSecs(m_plan.interval);
    m_warned = false;
    // Closing any earlier notice and resetting m_warned lets each new plan warn afresh. The
    // immediate warnIfNear covers plans shorter than a minute.
    m_notice.close();
    m_completion.start();
    warnIfNear();
}

void PlanRunner::disarm()
{
    m_completion.stop();
    m_recordWait.stop();
    m_notice.close();
}

void PlanRunner::warnIfNear()
{
    // Example: with an end of 23:20:00, the notice appears on the first check at or after
    // 23:19:00, and only once per arming.
    if (m_warned || !CompletionActions::isPowerAction(m_plan.action) || secondsLeft() > WarningSeconds)
        return;
    m_warned = true;
    m_notice.show(CompletionActions::warningTitle(), CompletionActions::warningText(m_plan.action),
                  CompletionActions::cancelText());
}

void PlanRunner::completionTick()
{
    if (!m_completion.isActive())
        return;
    warnIfNear();
    if (Clock::current().now() < m_end)
        return;
    complete();
}

void PlanRunner::complete()
{
    m_completing = true;
    disarm();
    PlaybackController &playback = m_commands.playback();
    // Read before stop(), since stopping ends the recording.
    const bool recorded = m_commands.isRecording();
    if (m_tvPlan) {
        // The TV window closes; a TV page in the main window plays on.
        Q_EMIT tvWindowCloseRequested();
        m_tvPlan = false;
    } else {
        // Taken before the stop, because it decides whether firstNodeRequested is emitted.
        const bool playing = playback.isPlaying();
        // Stops the stream, ends the recording and the mute; the controls say stopped.
        playback.stop();
        if (playing)
            Q_EMIT firstNodeRequested();
    }
    playback.setPlanTitle(QString());
    m_plan.title.clear();
    m_plan.running = false;
    m_completing = false;

    // Runs after the running flag is cleared, so callbacks such as clearing all plans see no plan
    // running. An empty or cancelled action does nothing.
    m_actions.perform(m_plan.action);
    // A recording's end has opened the folder and the cloud page already.
    if (!recorded) {
        const Recorder::Options options = Recorder::Options::fromSettings(m_settings);
        if (options.openFolder && !options.folder.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(options.folder));
        if (options.openCloud && !options.cloudAddress.isEmpty())
            QDesktopServices::openUrl(QUrl(options.cloudAddress));
    }
}

} // namespace kes
