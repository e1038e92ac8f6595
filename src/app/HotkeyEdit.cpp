/*
 * Turns key presses into HotkeyCode values in a read-only line edit. event sends Tab with Ctrl or
 * Alt into keyPressEvent instead of focus travel. keyPressEvent clears the value on bare Backspace
 * or Delete, or records the pressed combination. edit emits valueEdited only when the value really
 * changes, while setValue updates the value and text silently.
 */
#include "app/HotkeyEdit.h"

#include "settings/HotkeyCode.h"

#include <QKeyEvent>

namespace kes {

HotkeyEdit::HotkeyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true); // no text typing: the key itself is the input
    setPlaceholderText(QStringLiteral("无"));
    setContextMenuPolicy(Qt::NoContextMenu);
}

void HotkeyEdit::setValue(int value)
{
    m_value = value;
    setText(HotkeyCode::text(value));
}

bool HotkeyEdit::event(QEvent *event)
{
    // Tab with a modifier is a combination to record, not focus travel.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Shift alone is left out of this test, so Shift+Tab still travels backwards through the
        // focus chain.
        if (tab && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void HotkeyEdit::keyPressEvent(QKeyEvent *event)
{
    // Meta is not in this mask, so Meta+Backspace still counts as a bare press and clears the
    // field.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && held == Qt::NoModifier) {
        edit(0);
        return;
    }
    const int value = HotkeyCode::fromKeyCombination(event->keyCombination());
    // A press that gives 0 leaves the current value as it is; only Backspace or Delete clears it.
    if (value != 0)
        edit(value);
    // The key is accepted whether or not it was recorded, so it does not reach the parent widget.
    event->accept();
}

void HotkeyEdit::edit(int value)
{
    if (value == m_value)
        return;
    setValue(value);
    Q_EMIT valueEdited(value);
}

} // namespace kes
