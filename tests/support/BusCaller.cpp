/*
 * Sends D-Bus method calls and turns property replies into plain Qt values. call() sends
 * asynchronously and polls with QTest::qWait, which keeps the event loop turning so a service on
 * the test's own thread can answer. property() and allProperties() go through call() on the
 * standard Properties interface and pass the payload through plain().
 */
#include "support/BusCaller.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QTest>

namespace {
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
}

BusCaller::BusCaller(const QDBusConnection &bus, const QString &service, const QString &path)
    : m_bus(bus)
    , m_service(service)
    , m_path(path)
{
}

QDBusMessage BusCaller::call(const QString &interface, const QString &method, const QVariantList &args) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path, interface, method);
    message.setArguments(args);
    QDBusPendingCall pending = m_bus.asyncCall(message);
    // Waits at most 1000 × 10 ms; pending.reply() is read whether or not the call has finished.
    for (int i = 0; i < 1000 && !pending.isFinished(); ++i)
        QTest::qWait(10);
    return pending.reply();
}

QVariant BusCaller::property(const QString &interface, const QString &name) const
{
    const QDBusMessage reply = call(Properties, QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps the value in a D-Bus variant, so it is unwrapped before plain() sees it.
    return plain(reply.arguments().first().value<QDBusVariant>().variant());
}

QVariantMap BusCaller::allProperties(const QString &interface) const
{
    const QDBusMessage reply = call(Properties, QStringLiteral("GetAll"), {interface});
    return reply.arguments().isEmpty() ? QVariantMap() : plain(reply.arguments().first()).toMap();
}

QVariant BusCaller::plain(const QVariant &value)
{
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() == QLatin1String("a{sv}")) {
        QVariantMap map = qdbus_cast<QVariantMap>(argument);
        // Values are converted recursively, so a nested a{sv} also becomes a QVariantMap; any
        // other signature comes back as the original argument.
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = plain(it.value());
        return map;
    }
    if (argument.currentSignature() == QLatin1String("as"))
        return qdbus_cast<QStringList>(argument);
    return value;
}
