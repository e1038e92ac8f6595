#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

namespace kes {

// Hotkey values as the settings files keep them: the low byte is a Windows
// virtual-key code, plus 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 is none.
// This is the one mapping between those values, Qt's keys (what a key field
// records) and X11 key symbols (what the global hotkeys grab).
class HotkeyCode {
public:
    static constexpr int Shift = 0x2000;
    static constexpr int Ctrl = 0x4000;
    static constexpr int Alt = 0x8000;
    static constexpr int ModifierMask = Shift | Ctrl | Alt;

    // The shortcut's text as menus and hints show it ("Ctrl+M", "Ctrl+Alt+A",
    // "F7"); empty for 0 or a key without a name.
    static QString text(int value);

    // The value of a key pressed in a key field; 0 for a key the encoding has
    // no code for and for a modifier pressed alone.
    static int fromKeyCombination(QKeyCombination combination);
    // The key a value stands for; Qt::Key_unknown for 0 or an unknown code.
    static QKeyCombination toKeyCombination(int value);

    // The X11 key symbol of the value's key (its unshifted symbol, e.g. XK_m
    // for M); 0 for 0 or an unknown code.
    static quint32 keysym(int value);
    // Whether the value names a key the encoding knows.
    static bool isKnownKey(int value) { return keysym(value) != 0; }
};

} // namespace kes
