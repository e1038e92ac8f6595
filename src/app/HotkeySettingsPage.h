#pragma once

#include "app/GlobalHotkeyBinding.h"

#include <QWidget>

#include <array>

class QLabel;

namespace kes {

class HotkeyEdit;
class Settings;

// The settings window's page "快捷键": a key field per global hotkey, in the
// registration order, the three speed keys grouped under "播放语速". A field
// changed re-registers its hotkey at once (the settings are live); a
// combination that cannot be registered says why on its row.
class HotkeySettingsPage : public QWidget {
    Q_OBJECT
public:
    HotkeySettingsPage(Settings &settings, GlobalHotkeyBinding &hotkeys, QWidget *parent = nullptr);

    // Fields from the settings, row messages from the registrations.
    void load();
    // The fields' values into the settings store (OK / Apply).
    void apply();

    HotkeyEdit *field(GlobalHotkeyBinding::Action action) const { return m_rows.at(int(action)).field; }
    // The row's message ("" when the hotkey works or is none).
    QString rowMessage(GlobalHotkeyBinding::Action action) const;

private:
    struct Row {
        HotkeyEdit *field = nullptr;
        QLabel *message = nullptr;
    };
    void fieldEdited(GlobalHotkeyBinding::Action action, int value);
    void showState(GlobalHotkeyBinding::Action action);

    Settings &m_settings;
    GlobalHotkeyBinding &m_hotkeys;
    std::array<Row, GlobalHotkeyBinding::Count> m_rows{};
};

} // namespace kes
