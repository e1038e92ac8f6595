#pragma once

#include <QString>

namespace kes {

class Settings;

// The settings window's button rules, without widgets. OK and Apply save and
// reload the settings once either target folder (recording, QR code) exists;
// Apply works once per run; Cancel only puts back a recording folder that
// went missing (every other change stays in effect, settings are live); any
// close ends with the store's close handling.
class SettingsForm {
public:
    explicit SettingsForm(Settings &settings)
        : m_settings(settings)
    {
    }

    static QString foldersMissingText();

    // True when the window may close: the folders were checked, the settings
    // saved and loaded again. Refusals tell the user; a save that fails is
    // reported on the error stream and leaves the window open.
    bool ok();
    // As ok(); after a successful apply the Apply button is spent.
    bool apply();
    bool applyAvailable() const { return m_applyAvailable; }
    void cancel();
    // Any close, by the buttons or the window's close box.
    void closed();

private:
    bool commit();

    Settings &m_settings;
    bool m_applyAvailable = true;
};

} // namespace kes
