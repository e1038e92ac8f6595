#pragma once

#include <QString>

namespace kes {

// Start with the desktop session: the user's XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/kestrune.desktop, normally ~/.config/autostart),
// which starts the program file that wrote it. Nothing machine-wide is
// touched. The switch "开机时自动启动" is not a setting of its own: its state is
// whether the entry is there, read at the first show and written each time
// the settings window closes.
class AutostartEntry {
public:
    static QString path();
    // The entry is there and the desktop's session settings have not
    // switched it off (Hidden, X-GNOME-Autostart-enabled).
    static bool isEnabled();
    // On: writes the entry for `program` (default: the running program file,
    // so a moved program is started from its new place after the next close
    // of the settings window). Off: removes the entry; a missing one is fine.
    // A failure is written to the error stream and returns false; the switch
    // keeps what the user chose for this run.
    static bool apply(bool on, const QString &program = {});
    // The Exec value that starts `program` with no arguments, quoted and
    // escaped for a desktop entry.
    static QString execValue(const QString &program);
};

} // namespace kes
