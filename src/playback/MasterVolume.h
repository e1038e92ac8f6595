#pragma once

#include <QString>

#include <optional>

namespace kes {

class Settings;

// The computer's master volume for timed playback: a plan that starts
// playback first makes the machine audible at the level the timed-playback
// volume setting (`timevolum`) chooses.
class MasterVolume {
public:
    enum class Outcome {
        Set,       // the level is set and the mute is off
        NotChosen, // the setting names no level: nothing was touched
        Failed,    // the sound server could not do it: see errorString()
    };

    explicit MasterVolume(const Settings &settings);

    // 0 "缓和" → 0.2, 1 "响亮" → 0.5, 2 "最响(谨慎选择)" → 1.0; none for any other index.
    static std::optional<double> levelFor(int timedVolumeIndex);

    // Sets the system output to the chosen level and switches its mute off.
    // Safe on any thread; bounded in time when the sound server is missing.
    Outcome applyPlanLevel();
    QString errorString() const { return m_error; }

private:
    const Settings &m_settings;
    QString m_error;
};

} // namespace kes
