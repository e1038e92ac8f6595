#pragma once

#include "platform/ActionNotification.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace kes {

class CompletionActions;
class PlaybackCommands;
class Settings;
class Station;
class StationTable;

// Starts plans at their time and ends them when their run length has elapsed.
// Once a second it scans the runner copy for the first plan whose start lies
// after the previous tick and not after this one; it starts that plan's
// station through the playback commands, tells the user in a tray balloon and
// arms the plan-completion timer. When the run length has elapsed, that timer
// stops playback (and recording) and performs the plan's completion action.
// A minute before a power action a desktop notification offers to cancel it.
// Time comes from the Clock; everything runs on the user-interface thread.
// A TV plan brings the window back and starts its station as play selected
// does; the TV page or TV window re-arms the plan's countdown when it opens,
// and the plan's end closes the TV window (the TV page plays on).
class PlanRunner : public QObject {
    Q_OBJECT
public:
    // The running plan (one at a time; a newly due plan replaces it).
    struct RunningPlan {
        QString title; // the plan's station name while it runs
        QString name;
        QString address;
        QString stationKind; // 电台类型
        QString videoKind;   // 视频类型
        QString action;      // 完成动作
        QString kind;        // 计划类型
        int interval = 0;    // 间隔, seconds
        bool running = false;
    };

    PlanRunner(StationTable &runnerCopy, Settings &settings, PlaybackCommands &commands, CompletionActions &actions,
               QObject *parent = nullptr);

    // The one-second tick; plans due after this moment start.
    void start();
    bool isStarted() const { return m_ticker.isActive(); }

    // The runner's tick and the plan-completion timer's tick (the timers call
    // them; so do tests).
    void tick();
    void completionTick();

    const RunningPlan &plan() const { return m_plan; }
    bool isCompletionArmed() const { return m_completion.isActive(); }
    // Seconds until the running plan ends (the countdown); 0 when none is armed.
    qint64 secondsLeft() const;
    ActionNotification &notice() { return m_notice; }
    // `tv`: the running plan is a TV plan.
    bool isTvPlanRunning() const { return m_tvPlan; }
    // The TV page or a TV window opened: the TV plan's countdown runs again
    // while a TV plan runs.
    void rearmTvCompletion();

Q_SIGNALS:
    // A plan end stopped playback: the tree goes to its first node.
    void firstNodeRequested();
    // A TV plan starts: the window comes back, then the station of this name
    // is made current and started by play selected.
    void tvPlanStarted(const QString &name);
    // A TV plan ended: its TV window closes.
    void tvWindowCloseRequested();

private:
    int findDue(const QDateTime &previous, const QDateTime &now, QDateTime *start);
    void startPlan(const QDateTime &start);
    void startTimedPlay(const QDateTime &start);
    void startPlayAndRecord(const QDateTime &start);
    void startTvPlan(const QDateTime &start);
    void arm(const QDateTime &start);
    void disarm();
    void warnIfNear();
    void complete();
    void openVolume();
    void recordWhenPlaying();
    void balloon(const QString &text);

    StationTable &m_runnerCopy;
    Settings &m_settings;
    PlaybackCommands &m_commands;
    CompletionActions &m_actions;
    ActionNotification m_notice;
    QTimer m_ticker;
    QTimer m_completion;
    QTimer m_recordWait;
    QDateTime m_previous;
    QDateTime m_end;
    // Plan (name and start) → the day it last started: once a day at most,
    // even when the clock is set back.
    QHash<QString, QDate> m_lastRuns;
    RunningPlan m_plan;
    bool m_completing = false;
    bool m_tvPlan = false;
    bool m_warned = false;
};

} // namespace kes
