#pragma once

#include <QList>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace kes {

class Settings;
enum class SettingKey;

// Binds controls to the live settings both ways: a user change sets the
// setting at once, a change of the setting (a load, another control, a
// command) moves the control without running its user handling again.
class SettingControls {
public:
    static void bindCheck(Settings &settings, QCheckBox *box, SettingKey key);
    // A list's item index (-1: no choice).
    static void bindIndex(Settings &settings, QComboBox *box, SettingKey key);
    // The text of a free-text box (an editable list: its suggestions).
    static void bindText(Settings &settings, QComboBox *box, SettingKey key);
    static void bindText(Settings &settings, QLineEdit *edit, SettingKey key);
    // A choice group: the checked button's position in the list.
    static void bindChoice(Settings &settings, const QList<QRadioButton *> &buttons, SettingKey key);
    // `widget` is enabled only while the boolean setting is on.
    static void enableWith(Settings &settings, QWidget *widget, SettingKey key);
};

} // namespace kes
