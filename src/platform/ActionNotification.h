#pragma once

#include <QDBusConnection>
#include <QObject>

namespace kes {

// One desktop notification with a "cancel" button, on
// org.freedesktop.Notifications: shown again it replaces itself; a click on
// the button emits cancelled(). Without a notification service it falls back
// to a tray balloon (which has no button).
class ActionNotification : public QObject {
    Q_OBJECT
public:
    static constexpr const char *CancelKey = "cancel";

    explicit ActionNotification(QObject *parent = nullptr);

    // The session bus unless another is given (tests give a private one).
    void setConnection(const QDBusConnection &bus);

    // False when no service answered (the balloon was shown instead).
    bool show(const QString &title, const QString &body, const QString &cancelText);
    // Takes the notification away (nothing when none is shown).
    void close();
    bool isShown() const { return m_id != 0; }
    // The service's number of the notification shown (0: none).
    uint id() const { return m_id; }

Q_SIGNALS:
    void cancelled();

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &key);
    void onClosed(uint id, uint reason);

private:
    void listen(bool on);

    QDBusConnection m_bus;
    uint m_id = 0;
};

} // namespace kes
