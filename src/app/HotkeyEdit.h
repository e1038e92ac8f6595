#pragma once

#include <QLineEdit>

namespace kes {

// A key field: shows a hotkey value as its shortcut text and records the
// next key pressed in it, with its modifiers, as the new value. Backspace or
// Delete alone clears it (no hotkey); Tab alone moves on as usual.
class HotkeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit HotkeyEdit(QWidget *parent = nullptr);

    int value() const { return m_value; }
    // Shows `value` without a change signal.
    void setValue(int value);

Q_SIGNALS:
    // The user entered another combination (0: cleared).
    void valueEdited(int value);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void edit(int value);

    int m_value = 0;
};

} // namespace kes
