/*
 * Builds the scheduler's parts around one shared set of completion actions and wires them
 * together. The actions' clear-all hook calls back into this object, the runner's first-node
 * request is passed on as this object's own signal, and the runner is started at most once, and
 * only when its setting is on.
 */
#include "scheduler/Scheduler.h"

#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "settings/Settings.h"

namespace kes {

Scheduler::Scheduler(StationTable &stations, StationTable &runnerCopy, Settings &settings, PlaybackCommands &commands,
                     QObject *parent)
    : QObject(parent)
    , m_stations(stations)
    , m_settings(settings)
    , m_plans(stations, runnerCopy)
    , m_runner(runnerCopy, settings, commands, m_actions)
    , m_sleepTimer(m_actions)
{
    m_actions.clearAllPlans = [this] { clearAllPlans(); };
    connect(&m_runner, &PlanRunner::firstNodeRequested, this, &Scheduler::firstNodeRequested);
}

void Scheduler::startRunner()
{
    // The first call's decision holds for the object's lifetime; a setting changed afterwards has
    // no effect here.
    if (m_runnerDecided)
        return;
    m_runnerDecided = true;
    if (m_settings.boolValue(SettingKey::PlanRunnerEnabled))
        m_runner.start();
}

void Scheduler::setNotificationBus(const QDBusConnection &bus)
{
    m_runner.notice().setConnection(bus);
    m_sleepTimer.notice().setConnection(bus);
}

void Scheduler::clearAllPlans()
{
    m_plans.clearAll();
    if (!m_stations.isEmpty())
        Q_EMIT goToNodeRequested(NodeTexts::StationTasks);
}

} // namespace kes
