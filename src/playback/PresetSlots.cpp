/*
 * Keeps the eight preset captions in memory and mirrors them to an INI file, one key per slot, "0"
 * to "7", under one section.
 */
#include "playback/PresetSlots.h"

#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "playback/TransportRules.h"
#include "settings/IniFile.h"

namespace kes {

namespace {
const QString section = QStringLiteral("music");
}

QString PresetSlots::defaultFile()
{
    return Paths::kesFile(QStringLiteral("channel.dat"));
}

QString PresetSlots::caption(int slot) const
{
    // An out-of-range slot reads as empty, which playTarget treats as unset.
    return slot >= 0 && slot < Count ? m_captions[slot] : QString();
}

QStringList PresetSlots::captions() const
{
    return QStringList(m_captions.begin(), m_captions.end());
}

void PresetSlots::store(int slot, const QString &stationName)
{
    // An out-of-range slot changes nothing and leaves the changed flag as it was.
    if (slot < 0 || slot >= Count)
        return;
    m_captions[slot] = stationName;
    m_changed = true;
}

void PresetSlots::load(const QString &file)
{
    // Once a slot has been stored in this run, reloading is skipped, so captions not yet saved are
    // not replaced by the file's.
    if (m_changed)
        return;
    const IniFile ini(file);
    for (int slot = 0; slot < Count; ++slot)
        m_captions[slot] = ini.readString(section, QString::number(slot), m_captions[slot]);
}

bool PresetSlots::save(const QString &file) const
{
    IniFile ini(file);
    for (int slot = 0; slot < Count; ++slot)
        ini.writeString(section, QString::number(slot), m_captions[slot]);
    return ini.save();
}

std::optional<QString> PresetSlots::playTarget(int slot) const
{
    const QString name = caption(slot);
    // An empty caption stands for an unset slot; the user is told, and nothing is played.
    if (name.isEmpty()) {
        Prompter::current().inform(TransportRules::presetUnsetMessage(), QStringLiteral("Kestrune"), true);
        return std::nullopt;
    }
    return name;
}

} // namespace kes
