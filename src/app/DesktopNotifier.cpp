/*
 * Shows desktop messages in two ways: as a tray-icon balloon, or as a notification sent over the
 * session D-Bus to the freedesktop notification service. notify() tries the D-Bus call first and
 * falls back to balloon() only when the service is missing or gives no valid reply.
 */
#include "app/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace kes {

namespace {

// Error maps to Critical, and None leaves the switch so that it gets NoIcon.
QSystemTrayIcon::MessageIcon trayIcon(Notifier::Icon icon)
{
    switch (icon) {
    case Notifier::Icon::Information: return QSystemTrayIcon::Information;
    case Notifier::Icon::Warning: return QSystemTrayIcon::Warning;
    case Notifier::Icon::Error: return QSystemTrayIcon::Critical;
    case Notifier::Icon::None: break;
    }
    return QSystemTrayIcon::NoIcon;
}

} // namespace

void DesktopNotifier::balloon(const QString &title, const QString &text, Icon icon, int msecs)
{
    // Without a tray icon, balloons are silently dropped, and so is notify()'s fallback.
    if (!m_tray)
        return;
    m_tray->setVisible(true);
    m_tray->showMessage(title, text, trayIcon(icon), msecs);
}

void DesktopNotifier::notify(const QString &name, const QString &title, const QString &body)
{
    QDBusInterface service(QStringLiteral("org.freedesktop.Notifications"),
                           QStringLiteral("/org/freedesktop/Notifications"),
                           QStringLiteral("org.freedesktop.Notifications"), QDBusConnection::sessionBus());
    if (service.isValid()) {
        // The arguments follow the notification spec in order: app name, replaces-id 0 (a new
        // notification), app icon, summary, body, no actions, no hints, and timeout -1, which
        // leaves the expiry to the server.
        const QDBusReply<uint> reply = service.call(QStringLiteral("Notify"), name, uint(0), QStringLiteral("kestrune"),
                                                    title, body, QStringList(), QVariantMap(), int(-1));
        if (reply.isValid())
            return;
    }
    // When the title is empty, the name is used as the balloon's title.
    balloon(title.isEmpty() ? name : title, body, Icon::Information, 2000);
}

} // namespace kes
