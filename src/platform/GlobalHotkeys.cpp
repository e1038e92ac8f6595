/*
 * Picks the desktop's hotkey backend and supplies a fallback that refuses every combination;
 * change() is shared by all backends.
 */
#include "platform/GlobalHotkeys.h"

#include "platform/PortalHotkeys.h"
#include "platform/X11Hotkeys.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace kes {

namespace {

// A desktop without global hotkeys: every combination is refused.
class UnsupportedHotkeys : public GlobalHotkeys {
public:
    using GlobalHotkeys::GlobalHotkeys;
    quint16 add(int) override
    {
        setRefusal(Refusal::Unsupported);
        return 0;
    }
    void remove(quint16) override { }
    bool isSupported() const override { return false; }
};

} // namespace

std::unique_ptr<GlobalHotkeys> GlobalHotkeys::create(QObject *parent)
{
    // X11 grabs are tried only on the xcb platform and are kept only when that backend reports
    // support; otherwise the portal is probed on the session bus.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto x11 = std::make_unique<X11Hotkeys>(parent);
        if (x11->isSupported())
            return x11;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (PortalHotkeys::isOffered(bus))
        return std::make_unique<PortalHotkeys>(bus, parent);
    return std::make_unique<UnsupportedHotkeys>(parent);
}

quint16 GlobalHotkeys::change(quint16 id, int value)
{
    // The old registration is released before the new one is added, so changing to the same value
    // does not collide with itself. If add() then refuses, the old registration is already gone
    // and 0 is returned.
    if (id != 0)
        remove(id);
    return add(value);
}

} // namespace kes
