#pragma once

#include "platform/PowerService.h"

#include <QString>

#include <functional>

namespace kes {

// What happens when a plan's run length has elapsed (its "完成动作") or the
// sleep timer fires: shut down, hibernate ("睡眠"), exit the program, clear
// all plans. Any other text, the empty one included, does nothing.
class CompletionActions {
public:
    // The program's exit command without its question, and clearing all
    // plans: given by the owner.
    std::function<void()> exitProgram;
    std::function<void()> clearAllPlans;

    PowerService &power() { return m_power; }

    static bool isPowerAction(const QString &action);
    // The notice a minute before a power action.
    static QString warningText(const QString &action);
    static QString warningTitle() { return QStringLiteral("Kestrune"); }
    static QString cancelText() { return QStringLiteral("取消"); }

    // Compared exactly. A power request that logind refuses is reported.
    void perform(const QString &action);
    void shutDown();

private:
    void requestPower(PowerService::Action action);

    PowerService m_power;
};

} // namespace kes
