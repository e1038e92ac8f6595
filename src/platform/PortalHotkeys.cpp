/*
 * Registers global hotkeys with the desktop portal's GlobalShortcuts interface over D-Bus. add()
 * and remove() only edit the identifier-to-value map and schedule a bind; a zero-delay timer then
 * creates the session once, and each later bind sends the whole current set. Each portal call
 * returns a request path whose Response signal carries the result; requestSent() and onResponse()
 * meet on that path, whichever comes first, and handleResponse() acts on it. Combinations the
 * desktop leaves out are dropped and reported through refused(), and Activated signals for this
 * session become pressed().
 */
#include "platform/PortalHotkeys.h"

#include "settings/HotkeyCode.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

namespace kes {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// Every id sent to the portal is this prefix plus the decimal identifier, e.g. "kestrune-3"; bind
// results and activations are parsed back by stripping it.
const QString kIdPrefix = QStringLiteral("kestrune-");

// One entry of BindShortcuts' a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

} // namespace
} // namespace kes

Q_DECLARE_METATYPE(kes::PortalShortcut)

namespace kes {

namespace {

// Marshals one shortcut as the structure (s a{sv}), so that with the metatype registration in the
// constructor a QList<PortalShortcut> travels as a(sa{sv}).
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// The desktop's key names for the keys whose X11 symbol is not a character.
QString keyName(quint32 keysym)
{
    // Function keys are consecutive symbols: 0xffbe gives F1 and 0xffd5 gives F24 (0x17 + 1);
    // keypad digits below work the same way from KP_0.
    if (keysym >= 0xffbe && keysym <= 0xffd5)
        return QStringLiteral("F%1").arg(keysym - 0xffbe + 1);
    if (keysym >= 0xffb0 && keysym <= 0xffb9)
        return QStringLiteral("KP_%1").arg(keysym - 0xffb0);
    switch (keysym) {
    case 0xff08: return QStringLiteral("BackSpace");
    case 0xff09: return QStringLiteral("Tab");
    case 0xff0d: return QStringLiteral("Return");
    case 0xff1b: return QStringLiteral("Escape");
    case 0x0020: return QStringLiteral("space");
    case 0xff55: return QStringLiteral("Page_Up");
    case 0xff56: return QStringLiteral("Page_Down");
    case 0xff57: return QStringLiteral("End");
    case 0xff50: return QStringLiteral("Home");
    case 0xff51: return QStringLiteral("Left");
    case 0xff52: return QStringLiteral("Up");
    case 0xff53: return QStringLiteral("Right");
    case 0xff54: return QStringLiteral("Down");
    case 0xff63: return QStringLiteral("Insert");
    case 0xffff: return QStringLiteral("Delete");
    case 0xffaa: return QStringLiteral("KP_Multiply");
    case 0xffab: return QStringLiteral("KP_Add");
    case 0xffad: return QStringLiteral("KP_Subtract");
    case 0xffae: return QStringLiteral("KP_Decimal");
    case 0xffaf: return QStringLiteral("KP_Divide");
    // Below 0x80 the symbol is its ASCII character, so 0x6d gives "m"; any other unlisted symbol
    // has no name, which makes trigger() empty.
    default: return keysym < 0x80 ? QString(QChar(char16_t(keysym))) : QString();
    }
}

// A results map may arrive still marshalled as a QDBusArgument or as a plain map; anything else
// yields an empty map.
QVariantMap mapOf(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace

PortalHotkeys::PortalHotkeys(const QDBusConnection &bus, QObject *parent)
    : GlobalHotkeys(parent)
    , m_bus(bus)
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // Responses are watched on every request path before any request is
    // made, so that none is missed.
    m_bus.connect(kService, QString(), kRequest, QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
}

PortalHotkeys::~PortalHotkeys()
{
    // Only a created session is closed, and the call is not awaited because the object is being
    // destroyed.
    if (!m_session.isEmpty()) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(
            kService, m_session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
    }
}

bool PortalHotkeys::isOffered(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    // A blocking property read limited to 2 seconds; only a real reply, not an error or timeout,
    // counts as the interface being present.
    return bus.call(get, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

QString PortalHotkeys::trigger(int value)
{
    // An empty value and a key without a name both give an empty trigger, which add() refuses as
    // UnknownKey. Modifiers come in the fixed order CTRL, ALT, SHIFT: Ctrl+Shift with F7 gives
    // "CTRL+SHIFT+F7".
    const QString key = keyName(HotkeyCode::keysym(value));
    if (value == 0 || key.isEmpty())
        return {};
    QString text;
    if (value & HotkeyCode::Ctrl)
        text += QStringLiteral("CTRL+");
    if (value & HotkeyCode::Alt)
        text += QStringLiteral("ALT+");
    if (value & HotkeyCode::Shift)
        text += QStringLiteral("SHIFT+");
    return text + key;
}

quint16 PortalHotkeys::add(int value)
{
    if (trigger(value).isEmpty()) {
        setRefusal(Refusal::UnknownKey);
        return 0;
    }
    // An equal value already held is refused as Taken without asking the desktop.
    for (int used : std::as_const(m_shortcuts)) {
        if (used == value) {
            setRefusal(Refusal::Taken);
            return 0;
        }
    }
    // Identifiers count up from the last one handed out, wrap from 0xFFFF to 1 so that 0 stays the
    // refusal result, and skip any still in use: after 1, 2, 3 with 2 removed, the next is 4.
    quint16 id = m_lastId;
    do {
        id = quint16(id == 0xFFFF ? 1 : id + 1);
    } while (m_shortcuts.contains(id));
    m_lastId = id;
    m_shortcuts.insert(id, value);
    scheduleBind();
    setRefusal(Refusal::Accepted);
    return id;
}

void PortalHotkeys::remove(quint16 id)
{
    if (m_shortcuts.remove(id) > 0)
        scheduleBind();
}

// The ten hotkeys registered one after the other make one bind.
void PortalHotkeys::scheduleBind()
{
    // Changes within one event-loop pass lead to a single bind. The flag stays set until bind()
    // really sends, so a change made while a bind is in flight is picked up after that bind's
    // answer.
    if (m_bindScheduled)
        return;
    m_bindScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_session.isEmpty())
            createSession();
        else
            bind();
    });
}

QString PortalHotkeys::nextToken()
{
    return QStringLiteral("kestrune%1").arg(++m_tokens);
}

void PortalHotkeys::createSession()
{
    // One CreateSession at a time; its answer calls bind(), which covers every shortcut added
    // meanwhile.
    if (m_creatingSession)
        return;
    m_creatingSession = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), nextToken()},
                        {QStringLiteral("session_handle_token"), nextToken()}};
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *w) { requestSent(w, Pending::Session); });
}

void PortalHotkeys::bind()
{
    // One bind at a time: a change meanwhile binds again after its answer.
    if (!m_inBind.isEmpty() || std::find(m_requests.cbegin(), m_requests.cend(), Pending::Bind) != m_requests.cend())
        return;
    // Cleared only when a bind is really sent; m_inBind then holds exactly the identifiers this
    // bind offers, for handleResponse() to compare with what the desktop bound.
    m_bindScheduled = false;
    QList<PortalShortcut> shortcuts;
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it) {
        PortalShortcut shortcut;
        shortcut.id = kIdPrefix + QString::number(it.key());
        shortcut.properties.insert(QStringLiteral("description"),
                                   QString(QStringLiteral("Kestrune ") + HotkeyCode::text(it.value())));
        shortcut.properties.insert(QStringLiteral("preferred_trigger"), trigger(it.value()));
        shortcuts.append(shortcut);
        m_inBind.insert(it.key());
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("BindShortcuts"));
    // Session path, shortcut list, an empty parent-window string, and options carrying the handle
    // token.
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), nextToken()}};
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *w) { requestSent(w, Pending::Bind); });
}

void PortalHotkeys::requestSent(QDBusPendingCallWatcher *watcher, Pending kind)
{
    watcher->deleteLater();
    QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    // A failed call is handled as an answer with a nonzero code: a session failure refuses every
    // shortcut, a bind failure those it offered.
    if (reply.isError()) {
        qWarning("Kestrune: the desktop portal refused the global shortcuts: %s", qPrintable(reply.error().message()));
        handleResponse(kind, 2, {});
        return;
    }
    const QString path = reply.value().path();
    // The Response signal can beat this reply; it was parked in m_early under its path and is
    // consumed here, since it will not arrive again.
    if (m_early.contains(path)) {
        const QDBusMessage early = m_early.take(path);
        handleResponse(kind, early.arguments().value(0).toUInt(), mapOf(early.arguments().value(1)));
        return;
    }
    m_requests.insert(path, kind);
}

void PortalHotkeys::onResponse(const QDBusMessage &message)
{
    const auto pending = m_requests.find(message.path());
    // Responses are matched to calls by request path alone; an unmatched one is kept only if its
    // path carries one of this object's handle tokens.
    if (pending == m_requests.end()) {
        // Its method's reply has not arrived yet (or it is not ours).
        if (message.path().contains(QLatin1String("/kestrune")))
            m_early.insert(message.path(), message);
        return;
    }
    const Pending kind = pending.value();
    m_requests.erase(pending);
    handleResponse(kind, message.arguments().value(0).toUInt(), mapOf(message.arguments().value(1)));
}

void PortalHotkeys::handleResponse(Pending kind, uint code, const QVariantMap &results)
{
    if (kind == Pending::Session) {
        m_creatingSession = false;
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
        // Without a session nothing can be bound: every shortcut is forgotten and reported as
        // Unsupported, and the flag is reset so a later add() tries a new session.
        if (code != 0 || m_session.isEmpty()) {
            m_session.clear();
            m_bindScheduled = false;
            const QList<quint16> ids = m_shortcuts.keys();
            m_shortcuts.clear();
            for (quint16 id : ids)
                Q_EMIT refused(id, Refusal::Unsupported);
            return;
        }
        bind();
        return;
    }
    QSet<quint16> bound;
    // Only a successful bind lists what the desktop bound; otherwise bound stays empty and every
    // offered shortcut is refused below.
    if (code == 0) {
        QList<PortalShortcut> shortcuts;
        const QVariant list = results.value(QStringLiteral("shortcuts"));
        if (list.canConvert<QDBusArgument>())
            list.value<QDBusArgument>() >> shortcuts;
        for (const PortalShortcut &shortcut : std::as_const(shortcuts)) {
            if (shortcut.id.startsWith(kIdPrefix))
                bound.insert(quint16(shortcut.id.mid(kIdPrefix.size()).toUInt()));
        }
    }
    // Each offered id the desktop left out is dropped and refused as Taken: offered {1, 2} with
    // only "kestrune-1" returned refuses 2. Ids removed during the bind are not reported, and ids
    // added during it wait for the rebind that m_bindScheduled triggers.
    const QSet<quint16> offered = std::exchange(m_inBind, {});
    for (quint16 id : offered) {
        if (!bound.contains(id) && m_shortcuts.remove(id) > 0)
            Q_EMIT refused(id, Refusal::Taken);
    }
    if (m_bindScheduled)
        bind();
}

void PortalHotkeys::onActivated(const QDBusMessage &message)
{
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const QVariantList arguments = message.arguments();
    const QString session = arguments.value(0).value<QDBusObjectPath>().path();
    const QString shortcutId = arguments.value(1).toString();
    // Activations of other sessions or foreign ids are ignored, as is everything before a session
    // exists.
    if (session.isEmpty() || session != m_session || !shortcutId.startsWith(kIdPrefix))
        return;
    const quint16 id = quint16(shortcutId.mid(kIdPrefix.size()).toUInt());
    if (m_shortcuts.contains(id))
        Q_EMIT pressed(m_shortcuts.value(id), id);
}

} // namespace kes
