/*
 * Registers global hotkeys as passive key grabs on the root window over the application's xcb
 * connection and turns matching presses into queued pressed signals. add converts a hotkey value
 * to a keycode and modifier bits, refuses duplicates and grabs the server denies, then records a
 * Grab under the lowest free id; remove ungrabs and drops it. Each grab and ungrab is repeated
 * over the lock-key variants, and the event filter compares only significant modifier bits, so
 * Caps Lock and Num Lock do not stop a match. m_grabs is the one list that add, remove, the
 * destructor and the filter share.
 */
#include "platform/X11Hotkeys.h"

#include "settings/HotkeyCode.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace kes {

namespace {

// The modifiers a hotkey value asks for, as X modifier bits.
std::uint16_t modifiersOf(int value)
{
    // Only Shift, Ctrl and Alt come from the value; Alt is X's Mod1.
    std::uint16_t modifiers = 0;
    if (value & HotkeyCode::Shift)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (value & HotkeyCode::Ctrl)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (value & HotkeyCode::Alt)
        modifiers |= XCB_MOD_MASK_1;
    return modifiers;
}

// The modifiers that tell combinations apart; the lock keys and the rest are ignored.
constexpr std::uint16_t kSignificant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

} // namespace

X11Hotkeys::X11Hotkeys(QObject *parent)
    : GlobalHotkeys(parent)
{
    // Without an X11 native interface, as on Wayland, the members stay null, no filter is
    // installed and every add reports Unsupported.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display() || !x11->connection())
        return;
    m_display = x11->display();
    m_connection = x11->connection();
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Grabs are made on the root window of the first screen the server lists.
    m_root = xcb_setup_roots_iterator(setup).data->root;
    qGuiApp->installNativeEventFilter(this);
}

X11Hotkeys::~X11Hotkeys()
{
    if (!m_connection)
        return;
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
    // A copy is walked because remove takes entries out of m_grabs.
    const QList<Grab> grabs = m_grabs;
    for (const Grab &g : grabs)
        remove(g.id);
}

quint16 X11Hotkeys::add(int value)
{
    if (!m_connection) {
        setRefusal(Refusal::Unsupported);
        return 0;
    }
    const quint32 sym = HotkeyCode::keysym(value);
    // A keysym of 0 and a keysym the keyboard map has no key for both end with keycode 0.
    const std::uint8_t keycode = sym ? XKeysymToKeycode(m_display, sym) : 0;
    if (keycode == 0) {
        setRefusal(Refusal::UnknownKey);
        return 0;
    }
    const std::uint16_t modifiers = modifiersOf(value);
    // Ctrl+F7 asked twice is refused here as Taken, since the server itself would accept the
    // repeat from the same client.
    for (const Grab &g : std::as_const(m_grabs)) {
        // The server would let this client grab the same combination again.
        if (g.keycode == keycode && g.modifiers == modifiers) {
            setRefusal(Refusal::Taken);
            return 0;
        }
    }
    if (!grab(keycode, modifiers)) {
        setRefusal(Refusal::Taken);
        return 0;
    }
    // The lowest free id goes to the new grab, so ids freed by remove are reused.
    const quint16 id = nextId();
    m_grabs.append({id, value, keycode, modifiers});
    setRefusal(Refusal::Accepted);
    return id;
}

// An id that is not held leaves everything unchanged.
void X11Hotkeys::remove(quint16 id)
{
    for (qsizetype i = 0; i < m_grabs.size(); ++i) {
        if (m_grabs.at(i).id == id) {
            ungrab(m_grabs.at(i).keycode, m_grabs.at(i).modifiers);
            m_grabs.removeAt(i);
            return;
        }
    }
}

bool X11Hotkeys::grab(std::uint8_t keycode, std::uint16_t modifiers)
{
    const QList<std::uint16_t> variants = lockVariants();
    QList<xcb_void_cookie_t> cookies;
    for (std::uint16_t lock : variants) {
        // All variants are requested before any is checked, so the replies are awaited together
        // rather than one round trip at a time.
        cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, modifiers | lock, keycode, XCB_GRAB_MODE_ASYNC,
                                            XCB_GRAB_MODE_ASYNC));
    }
    bool granted = true;
    for (const xcb_void_cookie_t &cookie : std::as_const(cookies)) {
        // xcb hands the error to the caller, who frees it; any single refused variant refuses the
        // whole combination.
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            granted = false;
            std::free(error);
        }
    }
    if (!granted)
        ungrab(keycode, modifiers); // the variants that were granted
    return granted;
}

void X11Hotkeys::ungrab(std::uint8_t keycode, std::uint16_t modifiers)
{
    // These requests are unchecked; the flush sends them at once instead of waiting for a later
    // request.
    for (std::uint16_t lock : lockVariants())
        xcb_ungrab_key(m_connection, keycode, m_root, modifiers | lock);
    xcb_flush(m_connection);
}

// Plain, Caps Lock, Num Lock, both.
QList<std::uint16_t> X11Hotkeys::lockVariants() const
{
    // With Num Lock on Mod2 (16) and Lock being 2, the variants are 0, 2, 16 and 18.
    const std::uint16_t numLock = numLockMask();
    return {0, XCB_MOD_MASK_LOCK, numLock, std::uint16_t(XCB_MOD_MASK_LOCK | numLock)};
}

// The modifier bit the keyboard map gives Num Lock (Mod2 on most systems).
std::uint16_t X11Hotkeys::numLockMask() const
{
    // Mod2 is kept when the map cannot be read or no key carries the Num Lock symbol (numLock 0
    // skips the loop).
    std::uint16_t mask = XCB_MOD_MASK_2;
    const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    XModifierKeymap *map = XGetModifierMapping(m_display);
    if (!map)
        return mask;
    // The map has 8 rows of max_keypermod keycodes in the order Shift, Lock, Control, Mod1 to
    // Mod5; a match in row 4 gives 1 << 4, Mod2.
    for (int modifier = 0; modifier < 8 && numLock; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = std::uint16_t(1u << modifier);
        }
    }
    XFreeModifiermap(map);
    return mask;
}

quint16 X11Hotkeys::nextId() const
{
    // Counting in quint32 keeps the bound at 0xFFFF from wrapping; with ids 1 and 3 held the
    // answer is 2, and 0 only when all 65535 are taken.
    for (quint32 id = 1; id <= 0xFFFF; ++id) {
        const bool used = std::any_of(m_grabs.begin(), m_grabs.end(), [id](const Grab &g) { return g.id == id; });
        if (!used)
            return quint16(id);
    }
    return 0;
}

bool X11Hotkeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // Masking 0x7f clears the bit that marks events sent by another client, so those are treated
    // like real presses.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    // Only events reported on the root window come from these grabs.
    if (key->event != m_root)
        return false;
    for (const Grab &g : std::as_const(m_grabs)) {
        // Lock bits are dropped before comparing: Ctrl with Num Lock on gives state 20, masked to
        // 4, which matches a Ctrl grab; a press while Mod4 is held never matches, as no grab asks
        // for it.
        if (g.keycode != key->detail || g.modifiers != (key->state & kSignificant))
            continue;
        if (type == XCB_KEY_PRESS) {
            // Handlers may show message boxes: not from inside the event filter.
            QMetaObject::invokeMethod(
                this, [this, value = g.value, id = g.id] { Q_EMIT pressed(value, id); }, Qt::QueuedConnection);
        }
        // Returning true keeps Qt from delivering the key further; releases of a grabbed
        // combination are consumed without a signal.
        return true;
    }
    return false;
}

} // namespace kes
