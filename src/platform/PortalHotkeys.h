#pragma once

#include "platform/GlobalHotkeys.h"

#include <QDBusConnection>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVariantMap>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace kes {

// Global hotkeys through the XDG desktop portal's GlobalShortcuts (Wayland
// desktops). The combinations are offered to the desktop as preferred
// triggers of one session; the desktop binds them, may ask the user, and
// may leave some out — those are reported with refused() once its answer
// comes. add() therefore returns an identifier at once, as long as the key
// has a trigger text.
class PortalHotkeys : public GlobalHotkeys {
    Q_OBJECT
public:
    explicit PortalHotkeys(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PortalHotkeys() override;

    // Whether the bus has a desktop portal with GlobalShortcuts.
    static bool isOffered(const QDBusConnection &bus);
    // The XDG shortcut text of a value ("CTRL+ALT+m", "F7"); empty for an unknown key.
    static QString trigger(int value);

    quint16 add(int value) override;
    void remove(quint16 id) override;
    bool isSupported() const override { return true; }

private Q_SLOTS:
    void onResponse(const QDBusMessage &message);
    void onActivated(const QDBusMessage &message);

private:
    enum class Pending {
        Session,
        Bind
    };
    void scheduleBind();
    void createSession();
    void bind();
    void requestSent(QDBusPendingCallWatcher *watcher, Pending kind);
    void handleResponse(Pending kind, uint code, const QVariantMap &results);
    QString nextToken();

    QDBusConnection m_bus;
    QString m_session;
    bool m_creatingSession = false;
    bool m_bindScheduled = false;
    QMap<quint16, int> m_shortcuts;
    QSet<quint16> m_inBind;               // identifiers the bind in flight offers
    QHash<QString, Pending> m_requests;   // request path -> what it answers
    QHash<QString, QDBusMessage> m_early; // responses that beat their method's reply
    quint16 m_lastId = 0;
    int m_tokens = 0;
};

} // namespace kes
