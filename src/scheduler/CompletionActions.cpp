/*
 * Turns a completion-action text into its effect. Shut down and sleep become power requests
 * through the owned PowerService, and a refused request is shown as an error box that names which
 * one failed. Exit and clear-plans call the callbacks the owner set.
 */
#include "scheduler/CompletionActions.h"

#include "platform/Prompter.h"
#include "scheduler/PlanRules.h"

namespace kes {

bool CompletionActions::isPowerAction(const QString &action)
{
    return action == PlanVocab::ShutDown || action == PlanVocab::Sleep;
}

QString CompletionActions::warningText(const QString &action)
{
    return action == PlanVocab::Sleep ? QStringLiteral("系统将在 1 分钟后休眠。")
                                      : QStringLiteral("系统将在 1 分钟后关机。");
}

void CompletionActions::perform(const QString &action)
{
    if (action == PlanVocab::ShutDown) {
        shutDown();
    } else if (action == PlanVocab::Sleep) {
        // Sleep is carried out as hibernation, not suspend.
        requestPower(PowerService::Action::Hibernate);
    } else if (action == PlanVocab::ExitProgram) {
        // An unset callback makes this action do nothing.
        if (exitProgram)
            exitProgram();
    } else if (action == PlanVocab::ClearPlans) {
        if (clearAllPlans)
            clearAllPlans();
    }
}

void CompletionActions::shutDown()
{
    requestPower(PowerService::Action::PowerOff);
}

void CompletionActions::requestPower(PowerService::Action action)
{
    if (m_power.request(action))
        return;
    // Reached only on failure; the prefix names the request and the service's own error text
    // follows it.
    const QString what
        = action == PowerService::Action::PowerOff ? QStringLiteral("关机失败：") : QStringLiteral("休眠失败：");
    Prompter::current().show(
        {what + m_power.errorString(), QStringLiteral("Kestrune"), Prompter::Icon::Error, Prompter::Buttons::Ok, true});
}

} // namespace kes
