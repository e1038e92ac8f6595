#pragma once

#include "scheduler/CompletionActions.h"
#include "scheduler/PlanBook.h"
#include "scheduler/PlanRunner.h"
#include "scheduler/SleepTimer.h"

#include <QDBusConnection>
#include <QObject>

namespace kes {

class PlaybackCommands;
class Settings;
class StationTable;

// The scheduler as the program holds it: the plans, the plan runner, the
// sleep timer and the completion actions they share.
class Scheduler : public QObject {
    Q_OBJECT
public:
    Scheduler(StationTable &stations, StationTable &runnerCopy, Settings &settings, PlaybackCommands &commands,
              QObject *parent = nullptr);

    PlanBook &plans() { return m_plans; }
    PlanRunner &runner() { return m_runner; }
    SleepTimer &sleepTimer() { return m_sleepTimer; }
    CompletionActions &actions() { return m_actions; }

    // Once, at the first showing of the main window: the runner starts when
    // the plan-runner setting (`cpu`) is on; a later change waits for the next start.
    void startRunner();
    // logind's bus (the system bus in the program) and the notifications' bus.
    void setPowerBus(const QDBusConnection &bus) { m_actions.power().setConnection(bus); }
    void setNotificationBus(const QDBusConnection &bus);

    // Clear all plans, then the plan list when the view still has rows.
    void clearAllPlans();

Q_SIGNALS:
    void goToNodeRequested(const QString &text);
    void firstNodeRequested();

private:
    StationTable &m_stations;
    Settings &m_settings;
    CompletionActions m_actions;
    PlanBook m_plans;
    PlanRunner m_runner;
    SleepTimer m_sleepTimer;
    bool m_runnerDecided = false;
};

} // namespace kes
