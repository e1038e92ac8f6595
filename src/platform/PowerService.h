#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace kes {

// Shutting the machine down and hibernating it through systemd-logind
// (org.freedesktop.login1 on the system bus). It talks to no bus until one is
// given: the program gives it the system bus at start, tests a private bus.
class PowerService {
public:
    enum class Action {
        PowerOff,
        Hibernate
    };

    static constexpr const char *Service = "org.freedesktop.login1";
    static constexpr const char *Path = "/org/freedesktop/login1";
    static constexpr const char *Interface = "org.freedesktop.login1.Manager";

    void setConnection(const QDBusConnection &bus) { m_bus = bus; }

    // Asks logind without an authentication dialog (interactive = false).
    // False when there is no bus or logind refuses: errorString() says why.
    bool request(Action action);
    QString errorString() const { return m_error; }

private:
    std::optional<QDBusConnection> m_bus;
    QString m_error;
};

} // namespace kes
