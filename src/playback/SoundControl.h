#pragma once

#include <QString>

#include <optional>

namespace kes {

class StreamAttributes;

// Volume bar, mute toggle and playback speed of the current stream.
class SoundControl {
public:
    static constexpr int MinVolume = 5;
    static constexpr int MaxVolume = 40;
    static constexpr int DefaultVolume = 35;
    static constexpr int NormalSpeed = 44100;
    static constexpr int MinSpeed = 100;
    static constexpr int MaxSpeed = 100000;
    static constexpr int SpeedStep = 6615;
    static constexpr int FastestBeforeStep = 66149; // above it, "faster" is refused

    explicit SoundControl(StreamAttributes &stream);

    // The stream volume of a bar position: position ÷ 40.
    static float volumeOf(int barPosition) { return float(barPosition) / float(MaxVolume); }
    // The volume a newly started stream gets: 0 when muted on an audio
    // station, else the bar's volume.
    float startVolume(bool selectedIsAudio) const;

    int volumePosition() const { return m_volume; }
    // Moves the bar (limited to 5..40) and applies it to the stream.
    void setVolumePosition(int position);

    // What the mute controls show after a toggle.
    struct MuteView {
        bool muted;
        QString trayItemText; // the tray menu's mute item
        int buttonPicture;
        QString buttonHint;
        int taskbarPicture;
        int trayPicture;
    };
    bool isMuted() const { return m_muted; }
    // Muting silences the stream and unmuting restores full volume, but only
    // when the selected row is an audio station; the state toggles always.
    MuteView toggleMute(bool selectedIsAudio);
    static MuteView muteView(bool muted);
    // Back to unmuted without touching the stream (a freshly opened stream).
    void clearMute() { m_muted = false; }

    int speed() const { return m_speed; }
    // One step faster or slower; at the limit the refusal message is shown
    // (through the Prompter) and false returned.
    bool faster();
    bool slower();
    void normalSpeed();
    // Sets the speed control's position (limited to 100..100000) and applies it.
    void setSpeed(int hz);

    // The speed menu's items, followed by the hotkey texts.
    struct SpeedMenuTexts {
        QString normal, faster, slower;
    };
    static SpeedMenuTexts speedMenuTexts(const QString &normalKey, const QString &fasterKey, const QString &slowerKey);

    // The system output level for timed playback by the setting's index:
    // 0 → 0.2, 1 → 0.5, 2 → 1.0; none for other indexes.
    static std::optional<double> timedPlaybackLevel(int index);

private:
    StreamAttributes &m_stream;
    int m_volume = DefaultVolume;
    bool m_muted = false;
    int m_speed = NormalSpeed;
};

} // namespace kes
