/*
 * Drives the sleep timer from a one-second QTimer. arm turns the minutes into a time-of-day target
 * and records the moment as the previous tick. Each tick checks whether the warning point or the
 * target fell within the window since the previous tick, shows or closes the cancel notification,
 * and calls the shared shut-down action. The notification's cancel signal disarms the timer.
 */
#include "scheduler/SleepTimer.h"

#include "platform/Clock.h"
#include "scheduler/CompletionActions.h"
#include "scheduler/PlanRules.h"

namespace kes {

namespace {
constexpr int WarningSeconds = 60;
}

SleepTimer::SleepTimer(CompletionActions &actions, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
{
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &SleepTimer::tick);
    connect(&m_notice, &ActionNotification::cancelled, this, &SleepTimer::cancel);
}

void SleepTimer::arm(int minutes)
{
    const QDateTime now = Clock::current().now();
    m_target = PlanRules::sleepTarget(now, minutes);
    m_previous = now;
    m_armed = true;
    m_notice.close();
    m_clock.start();
    Q_EMIT changed();
}

void SleepTimer::cancel()
{
    m_clock.stop();
    m_notice.close();
    // changed is emitted only when the timer really was armed, so cancelling an idle timer is
    // silent.
    const bool was = m_armed;
    m_armed = false;
    if (was)
        Q_EMIT changed();
}

QString SleepTimer::hint() const
{
    return m_armed ? PlanRules::sleepArmedHint(m_target) : PlanRules::sleepIdleHint();
}

void SleepTimer::tick()
{
    if (!m_armed)
        return;
    const QDateTime now = Clock::current().now();
    // With no previous moment the window runs from now to now, so nothing fires on that tick.
    const QDateTime previous = m_previous.isValid() ? m_previous : now;
    m_previous = now;
    const QTime target = PlanRules::sleepTargetTime(m_target);
    if (PlanRules::occurrence(target.addSecs(-WarningSeconds), QString(), previous, now)) {
        m_notice.show(CompletionActions::warningTitle(), CompletionActions::warningText(PlanVocab::ShutDown),
                      CompletionActions::cancelText());
    }
    if (PlanRules::occurrence(target, QString(), previous, now)) {
        m_notice.close();
        m_actions.shutDown();
    }
}

} // namespace kes
