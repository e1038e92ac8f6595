/*
 * Asks systemd-logind on the given bus to power off or hibernate with one blocking call limited to
 * ten seconds; a reply means success, and each failure leaves a reason for errorString().
 */
#include "platform/PowerService.h"

#include <QDBusMessage>

namespace kes {

namespace {
constexpr int CallTimeoutMs = 10000;
}

bool PowerService::request(Action action)
{
    // Cleared first so errorString() never shows an earlier call's reason.
    m_error.clear();
    if (!m_bus || !m_bus->isConnected()) {
        m_error = QStringLiteral("无法连接系统的电源管理服务 (systemd-logind)。");
        return false;
    }
    const QString method = action == Action::PowerOff ? QStringLiteral("PowerOff") : QStringLiteral("Hibernate");
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                                       QString::fromLatin1(Interface), method);
    call << false; // interactive: never wait for a password dialog
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    // Some errors carry only a name, which is kept when the message text is empty.
    m_error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return false;
}

} // namespace kes
