/*
 * Maps the plan volume setting to a fixed level and applies it through a fresh SystemVolume with
 * the default time-out, reporting set, not chosen for an unknown index, or failed with the
 * server's reason.
 */
#include "playback/MasterVolume.h"

#include "platform/SystemVolume.h"
#include "settings/Settings.h"

namespace kes {

MasterVolume::MasterVolume(const Settings &settings)
    : m_settings(settings)
{
}

std::optional<double> MasterVolume::levelFor(int timedVolumeIndex)
{
    switch (timedVolumeIndex) {
    case 0: return 0.2;
    case 1: return 0.5;
    case 2: return 1.0;
    default: return std::nullopt;
    }
}

MasterVolume::Outcome MasterVolume::applyPlanLevel()
{
    m_error.clear();
    const auto level = levelFor(m_settings.intValue(SettingKey::PlanVolumeLevel));
    if (!level)
        return Outcome::NotChosen;
    SystemVolume volume;
    if (volume.setLevelAndUnmute(*level))
        return Outcome::Set;
    m_error = volume.errorString();
    return Outcome::Failed;
}

} // namespace kes
