#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

// Calls a D-Bus service the way a desktop shell does, without blocking the
// thread that serves the call (the test's own, when the service lives there).
class BusCaller {
public:
    BusCaller(const QDBusConnection &bus, const QString &service, const QString &path);

    const QDBusConnection &connection() const { return m_bus; }
    // The reply, or an error message after ten seconds.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {}) const;
    // A property as a plain value (invalid when it cannot be read).
    QVariant property(const QString &interface, const QString &name) const;
    QVariantMap allProperties(const QString &interface) const;

    // Nested maps and lists arrive as D-Bus arguments; this turns them into
    // plain maps and string lists.
    static QVariant plain(const QVariant &value);

private:
    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
};
