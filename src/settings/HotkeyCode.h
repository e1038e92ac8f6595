#pragma once

#include <QString>

namespace kes {

// Hotkey values as the settings files keep them: the low byte is a Windows
// virtual-key code, plus 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 is none.
class HotkeyCode {
public:
    // The shortcut's text as menus and hints show it ("Ctrl+M", "Ctrl+Alt+A",
    // "F7"); empty for 0 or a key without a name.
    static QString text(int value);
};

} // namespace kes
