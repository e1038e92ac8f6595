/*
 * Reads and writes the run-to-run state in an IniFile under section "ll". load builds a fresh
 * state from the file, and any missing key falls back to the value in current. save writes all
 * five keys and reports whether IniFile::save succeeded.
 */
#include "app/StartupState.h"

#include "settings/IniFile.h"

namespace kes {

namespace {
const QString Section = QStringLiteral("ll");
}

StartupState StartupState::load(const QString &path, const StartupState &current, const QDate &today)
{
    const IniFile ini(path);
    StartupState state;
    // With no "time" key, lastRunDay becomes today's text, so lastRunBefore(today) is false.
    state.lastRunDay = ini.readString(Section, QStringLiteral("time"), dayText(today));
    state.volume = ini.readInt(Section, QStringLiteral("loud1"), current.volume);
    state.theme = ini.readInt(Section, QStringLiteral("theme"), current.theme);
    state.locationService = ini.readString(Section, QStringLiteral("local"), current.locationService);
    state.lastStation = ini.readString(Section, QStringLiteral("lastnumber"), current.lastStation);
    return state;
}

bool StartupState::save(const QString &path, const QDate &today) const
{
    IniFile ini(path);
    ini.writeString(Section, QStringLiteral("local"), locationService);
    // The day written is today's, not lastRunDay: a save on 3 March writes "0303".
    ini.writeString(Section, QStringLiteral("time"), dayText(today));
    ini.writeString(Section, QStringLiteral("lastnumber"), lastStation);
    ini.writeInt(Section, QStringLiteral("loud1"), volume);
    ini.writeInt(Section, QStringLiteral("theme"), theme);
    return ini.save();
}

} // namespace kes
