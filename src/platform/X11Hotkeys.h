#pragma once

#include "platform/GlobalHotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <cstdint>

struct _XDisplay;
struct xcb_connection_t;

namespace kes {

// Global hotkeys on X11: each combination is a passive key grab on the root
// window, made four times so that it also fires with Caps Lock, Num Lock or
// both on. A grab another client holds is refused by the server (BadAccess)
// and reported as Taken. Presses arrive as xcb events through the
// application's native event filter.
class X11Hotkeys : public GlobalHotkeys, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Uses the application's X connection; isSupported() is false without one.
    explicit X11Hotkeys(QObject *parent = nullptr);
    ~X11Hotkeys() override;

    quint16 add(int value) override;
    void remove(quint16 id) override;
    bool isSupported() const override { return m_connection != nullptr; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab {
        quint16 id;
        int value;
        std::uint8_t keycode;
        std::uint16_t modifiers;
    };

    bool grab(std::uint8_t keycode, std::uint16_t modifiers);
    void ungrab(std::uint8_t keycode, std::uint16_t modifiers);
    QList<std::uint16_t> lockVariants() const;
    std::uint16_t numLockMask() const;
    quint16 nextId() const;

    _XDisplay *m_display = nullptr;
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    QList<Grab> m_grabs;
};

} // namespace kes
