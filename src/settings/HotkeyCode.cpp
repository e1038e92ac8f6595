/*
 * Converts between the stored hotkey integers, Qt key combinations, display texts and X11 key
 * symbols through one lookup. entryForVk turns the low byte into a KeyEntry: it computes letters,
 * digits, function keys and keypad digits from their ranges and searches the named table for the
 * rest. entryForQtKey maps a Qt key back to that byte. The public functions add or strip the
 * modifier bits around the lookup; a low byte without an entry yields empty text, 0 or
 * Key_unknown.
 */
#include "settings/HotkeyCode.h"

#include <array>
#include <optional>

namespace kes {

namespace {

// One key: its virtual-key code, its Qt key (with the keypad flag for the
// numeric keypad), its X11 key symbol and its name in shortcut texts.
struct KeyEntry {
    int vk;
    int qtKey;
    bool keypad;
    quint32 keysym;
    // Null for computed entries; nameOf then builds the name from vk.
    const char *name;
};

// The keys whose codes do not follow a range (letters, digits, function keys
// and keypad digits are computed below).
constexpr std::array<KeyEntry, 31> kNamedKeys{{
    {0x08, Qt::Key_Backspace, false, 0xff08, "BkSp"}, {0x09, Qt::Key_Tab, false, 0xff09, "Tab"},
    {0x0D, Qt::Key_Return, false, 0xff0d, "Enter"},   {0x1B, Qt::Key_Escape, false, 0xff1b, "Esc"},
    {0x20, Qt::Key_Space, false, 0x0020, "Space"},    {0x21, Qt::Key_PageUp, false, 0xff55, "PgUp"},
    {0x22, Qt::Key_PageDown, false, 0xff56, "PgDn"},  {0x23, Qt::Key_End, false, 0xff57, "End"},
    {0x24, Qt::Key_Home, false, 0xff50, "Home"},      {0x25, Qt::Key_Left, false, 0xff51, "Left"},
    {0x26, Qt::Key_Up, false, 0xff52, "Up"},          {0x27, Qt::Key_Right, false, 0xff53, "Right"},
    {0x28, Qt::Key_Down, false, 0xff54, "Down"},      {0x2D, Qt::Key_Insert, false, 0xff63, "Ins"},
    {0x2E, Qt::Key_Delete, false, 0xffff, "Del"},     {0x6A, Qt::Key_Asterisk, true, 0xffaa, "Num *"},
    {0x6B, Qt::Key_Plus, true, 0xffab, "Num +"},      {0x6D, Qt::Key_Minus, true, 0xffad, "Num -"},
    {0x6E, Qt::Key_Period, true, 0xffae, "Num Del"},  {0x6F, Qt::Key_Slash, true, 0xffaf, "Num /"},
    {0xBA, Qt::Key_Semicolon, false, 0x003b, ";"},    {0xBB, Qt::Key_Equal, false, 0x003d, "="},
    {0xBC, Qt::Key_Comma, false, 0x002c, ","},        {0xBD, Qt::Key_Minus, false, 0x002d, "-"},
    {0xBE, Qt::Key_Period, false, 0x002e, "."},       {0xBF, Qt::Key_Slash, false, 0x002f, "/"},
    {0xC0, Qt::Key_QuoteLeft, false, 0x0060, "`"},    {0xDB, Qt::Key_BracketLeft, false, 0x005b, "["},
    {0xDC, Qt::Key_Backslash, false, 0x005c, "\\"},   {0xDD, Qt::Key_BracketRight, false, 0x005d, "]"},
    {0xDE, Qt::Key_Apostrophe, false, 0x0027, "'"},
}};

// Ranges are tested before the table, so a code inside a range never reaches it; 'M' (0x4D) gives
// Qt::Key_M and the key symbol 'a' + 12, the lowercase letter.
std::optional<KeyEntry> entryForVk(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return KeyEntry{vk, Qt::Key_A + (vk - 'A'), false, quint32('a' + (vk - 'A')), nullptr};
    if (vk >= '0' && vk <= '9')
        return KeyEntry{vk, Qt::Key_0 + (vk - '0'), false, quint32(vk), nullptr};
    if (vk >= 0x70 && vk <= 0x87) // F1..F24
        return KeyEntry{vk, Qt::Key_F1 + (vk - 0x70), false, quint32(0xffbe + (vk - 0x70)), nullptr};
    if (vk >= 0x60 && vk <= 0x69) // keypad digits
        return KeyEntry{vk, Qt::Key_0 + (vk - 0x60), true, quint32(0xffb0 + (vk - 0x60)), nullptr};
    for (const KeyEntry &entry : kNamedKeys) {
        if (entry.vk == vk)
            return entry;
    }
    return std::nullopt;
}

// A digit with the keypad flag maps into the keypad-digit range, so keypad 5 becomes 0x65 and
// main-row 5 becomes '5'.
std::optional<KeyEntry> entryForQtKey(int key, bool keypad)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return entryForVk('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return entryForVk((keypad ? 0x60 : '0') + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return entryForVk(0x70 + (key - Qt::Key_F1));
    if (key == Qt::Key_Enter) // the keypad's Enter is Enter too
        key = Qt::Key_Return;
    if (key == Qt::Key_Backtab) // Shift+Tab arrives as Backtab
        key = Qt::Key_Tab;
    // A keypad key that has no keypad code (Enter, arrows) is the main key.
    for (bool wantKeypad : {keypad, false}) {
        for (const KeyEntry &entry : kNamedKeys) {
            if (entry.qtKey == key && entry.keypad == wantKeypad)
                return entry;
        }
    }
    return std::nullopt;
}

QString nameOf(const KeyEntry &entry)
{
    if (entry.name)
        return QString::fromUtf8(entry.name);
    const int vk = entry.vk;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return QString(QChar(vk));
    if (vk >= 0x70 && vk <= 0x87)
        return QStringLiteral("F%1").arg(vk - 0x70 + 1);
    // Only keypad digits reach here, hence the 0x60 offset: 0x65 gives "Num 5".
    return QStringLiteral("Num %1").arg(vk - 0x60);
}

} // namespace

QString HotkeyCode::text(int value)
{
    // Only the low byte picks the key; higher bits count only through the three modifier flags.
    const auto entry = entryForVk(value & 0xFF);
    if (value == 0 || !entry)
        return {};
    // Modifiers come in the fixed order Shift, Ctrl, Alt: 0x4000 | 0x8000 | 0x41 gives
    // "Ctrl+Alt+A".
    QString result;
    if (value & Shift)
        result += QStringLiteral("Shift+");
    if (value & Ctrl)
        result += QStringLiteral("Ctrl+");
    if (value & Alt)
        result += QStringLiteral("Alt+");
    return result + nameOf(*entry);
}

int HotkeyCode::fromKeyCombination(QKeyCombination combination)
{
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const auto entry = entryForQtKey(combination.key(), modifiers.testFlag(Qt::KeypadModifier));
    if (!entry)
        return 0;
    int value = entry->vk;
    // Backtab carries its shift in the key itself, and the lookup turned it into Tab, so Shift is
    // added back here.
    if (modifiers.testFlag(Qt::ShiftModifier) || combination.key() == Qt::Key_Backtab)
        value |= Shift;
    if (modifiers.testFlag(Qt::ControlModifier))
        value |= Ctrl;
    if (modifiers.testFlag(Qt::AltModifier))
        value |= Alt;
    return value;
}

QKeyCombination HotkeyCode::toKeyCombination(int value)
{
    const auto entry = value == 0 ? std::nullopt : entryForVk(value & 0xFF);
    if (!entry)
        return QKeyCombination(Qt::Key_unknown);
    Qt::KeyboardModifiers modifiers;
    // The keypad flag comes from the entry, so 0x65 returns Key_5 with the keypad modifier.
    if (entry->keypad)
        modifiers |= Qt::KeypadModifier;
    if (value & Shift)
        modifiers |= Qt::ShiftModifier;
    if (value & Ctrl)
        modifiers |= Qt::ControlModifier;
    if (value & Alt)
        modifiers |= Qt::AltModifier;
    return QKeyCombination(modifiers, Qt::Key(entry->qtKey));
}

quint32 HotkeyCode::keysym(int value)
{
    // Modifiers do not change the symbol, so Shift+M gives the same lowercase symbol as M.
    const auto entry = value == 0 ? std::nullopt : entryForVk(value & 0xFF);
    return entry ? entry->keysym : 0;
}

} // namespace kes
