/*
 * Each bind function does three things. It writes the setting's current value into the control,
 * connects the control's user signal to Settings::setValue, and registers a show routine with
 * Settings::onChange so later changes of the setting move the control. Show routines block the
 * control's signals while they move it, so the update does not loop back into setValue. The
 * lambdas capture the Settings by reference, so it must outlive every bound control.
 */
#include "app/SettingControls.h"

#include "settings/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace kes {

void SettingControls::bindCheck(Settings &settings, QCheckBox *box, SettingKey key)
{
    auto show = [&settings, box, key] {
        const QSignalBlocker blocker(box);
        box->setChecked(settings.boolValue(key));
    };
    show();
    // The box is the connection's context, so the connection ends when the box is destroyed.
    QObject::connect(box, &QCheckBox::toggled, box, [&settings, key](bool on) { settings.setValue(key, on); });
    settings.onChange(key, box, show);
}

void SettingControls::bindIndex(Settings &settings, QComboBox *box, SettingKey key)
{
    auto show = [&settings, box, key] {
        const QSignalBlocker blocker(box);
        // An index of -1 leaves the list with no current item.
        box->setCurrentIndex(settings.intValue(key));
    };
    show();
    QObject::connect(box, &QComboBox::currentIndexChanged, box,
                     [&settings, key](int index) { settings.setValue(key, index); });
    settings.onChange(key, box, show);
}

void SettingControls::bindText(Settings &settings, QComboBox *box, SettingKey key)
{
    auto show = [&settings, box, key] {
        // Equal text is skipped. A user edit comes back here through onChange, and rewriting
        // identical text would reset the cursor and selection while the user types.
        if (box->currentText() == settings.stringValue(key))
            return;
        const QSignalBlocker blocker(box);
        box->setCurrentText(settings.stringValue(key));
    };
    show();
    QObject::connect(box, &QComboBox::currentTextChanged, box,
                     [&settings, key](const QString &text) { settings.setValue(key, text); });
    settings.onChange(key, box, show);
}

void SettingControls::bindText(Settings &settings, QLineEdit *edit, SettingKey key)
{
    auto show = [&settings, edit, key] {
        // Same check as for the list: only text that really differs is written back into the edit.
        if (edit->text() == settings.stringValue(key))
            return;
        const QSignalBlocker blocker(edit);
        edit->setText(settings.stringValue(key));
    };
    show();
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [&settings, key](const QString &text) { settings.setValue(key, text); });
    settings.onChange(key, edit, show);
}

void SettingControls::bindChoice(Settings &settings, const QList<QRadioButton *> &buttons, SettingKey key)
{
    // An empty list binds nothing, since the group takes the first button's parent.
    if (buttons.isEmpty())
        return;
    auto *group = new QButtonGroup(buttons.first()->parent());
    // Button ids are list positions, so the setting stores 0 for the first button, 1 for the
    // second, and so on.
    for (int id = 0; id < buttons.size(); ++id)
        group->addButton(buttons.at(id), id);
    auto show = [&settings, group, key] {
        const QSignalBlocker blocker(group);
        const int index = settings.intValue(key);
        if (QAbstractButton *button = group->button(index)) {
            // A value with no button, such as -1, finds nothing and goes to the branch below.
            button->setChecked(true);
        } else if (QAbstractButton *checked = group->checkedButton()) {
            // No choice: nothing checked.
            group->setExclusive(false);
            // An exclusive group will not let its checked button be unchecked, so exclusivity is
            // dropped for the uncheck and then restored.
            checked->setChecked(false);
            group->setExclusive(true);
        }
    };
    show();
    QObject::connect(group, &QButtonGroup::idToggled, group, [&settings, key](int id, bool checked) {
        // idToggled also fires for the button being unchecked. Moving from button 0 to button 2
        // gives (0, false) and then (2, true), and only the second call writes 2.
        if (checked)
            settings.setValue(key, id);
    });
    settings.onChange(key, group, show);
}

void SettingControls::enableWith(Settings &settings, QWidget *widget, SettingKey key)
{
    // No signal blocker is needed, because enabling a widget sends nothing back to the settings.
    auto show = [&settings, widget, key] { widget->setEnabled(settings.boolValue(key)); };
    show();
    settings.onChange(key, widget, show);
}

} // namespace kes
