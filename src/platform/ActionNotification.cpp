/*
 * Shows one freedesktop notification with a cancel action over D-Bus and keeps the id the service
 * gave it in m_id; every path that ends the notification sets m_id back to 0. The constructor and
 * setConnection() subscribe to the service's ActionInvoked and NotificationClosed signals. show()
 * passes the current id so the service replaces the earlier notification instead of adding one.
 * The slots act only on signals carrying that id. When no service answers, a tray balloon is shown
 * instead, and it can never emit cancelled().
 */
#include "platform/ActionNotification.h"

#include "platform/Prompter.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace kes {

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
constexpr int CallTimeoutMs = 3000;
} // namespace

ActionNotification::ActionNotification(QObject *parent)
    : QObject(parent)
    , m_bus(QDBusConnection::sessionBus())
{
    listen(true);
}

void ActionNotification::setConnection(const QDBusConnection &bus)
{
    // Unsubscribes from the old bus before the swap, or it would keep delivering signals here; an
    // id from one service means nothing on another, so it is cleared.
    listen(false);
    m_bus = bus;
    m_id = 0;
    listen(true);
}

void ActionNotification::listen(bool on)
{
    // A bus that is not connected gets no subscriptions, and nothing subscribes later unless
    // setConnection() is called again.
    if (!m_bus.isConnected())
        return;
    if (on) {
        m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
    } else {
        m_bus.disconnect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                         SLOT(onActionInvoked(uint, QString)));
        m_bus.disconnect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                         SLOT(onClosed(uint, uint)));
    }
}

bool ActionNotification::show(const QString &title, const QString &body, const QString &cancelText)
{
    if (m_bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
        // The Notify arguments in order are app name, replaces id (0 asks for a new one), icon,
        // summary, body, actions as key/label pairs, hints, and timeout (-1 leaves it to the
        // server).
        call << QStringLiteral("Kestrune") << m_id << QStringLiteral("kestrune") << title << body
             << QStringList{QString::fromLatin1(CancelKey), cancelText} << QVariantMap() << int(-1);
        // A service that hangs delays the caller by at most 3 s before the balloon fallback is
        // used.
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            // Keeping the returned id lets the next show() replace this notification and lets the
            // slots recognise its signals.
            m_id = reply.arguments().constFirst().toUInt();
            return true;
        }
    }
    m_id = 0;
    Notifier::current().balloon(title, body, Notifier::Icon::Warning, 10000);
    return false;
}

void ActionNotification::close()
{
    if (m_id == 0)
        return;
    // m_id is cleared before the call so isShown() is false at once; no reply is awaited.
    const uint id = m_id;
    m_id = 0;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << id;
    m_bus.call(call, QDBus::NoBlock);
}

void ActionNotification::onActionInvoked(uint id, const QString &key)
{
    // Other programs' notifications send their signals on the same path. Only the cancel key of
    // the current notification counts, and id 0 never matches.
    if (id == 0 || id != m_id || key != QLatin1String(CancelKey))
        return;
    // Cleared before the emit so that a handler sees no notification shown.
    m_id = 0;
    Q_EMIT cancelled();
}

void ActionNotification::onClosed(uint id, uint)
{
    // Closing for any reason only forgets the id; no signal is emitted.
    if (id != 0 && id == m_id)
        m_id = 0;
}

} // namespace kes
