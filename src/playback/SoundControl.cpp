/*
 * Keeps the volume bar position, the mute flag and the speed here and pushes each change to the
 * stream through StreamAttributes; the view helpers only build the texts and picture numbers the
 * controls show.
 */
#include "playback/SoundControl.h"

#include "platform/Prompter.h"
#include "playback/StreamAttributes.h"

#include <algorithm>

namespace kes {

SoundControl::SoundControl(StreamAttributes &stream)
    : m_stream(stream)
{
}

float SoundControl::startVolume(bool selectedIsAudio) const
{
    // With the bar at 35 and no mute this gives 35 ÷ 40 = 0.875.
    return m_muted && selectedIsAudio ? 0.0f : volumeOf(m_volume);
}

void SoundControl::setVolumePosition(int position)
{
    // Clamped before use, so a position of 50 stores 40 and sets the volume to 1.0.
    m_volume = std::clamp(position, MinVolume, MaxVolume);
    m_stream.setVolume(volumeOf(m_volume));
}

SoundControl::MuteView SoundControl::muteView(bool muted)
{
    if (muted)
        return {true, QStringLiteral("取消静音"), 1, QStringLiteral("取消静音"), 23, 2};
    return {false, QStringLiteral("静音"), 0, QStringLiteral("静音"), 24, 3};
}

SoundControl::MuteView SoundControl::toggleMute(bool selectedIsAudio)
{
    // Unmuting goes to full volume, not the bar's: the bar applies again at
    // its next move or the next play.
    if (selectedIsAudio)
        m_stream.setVolume(m_muted ? 1.0f : 0.0f);
    // Flipped after the stream call, which reads the old state to choose 1.0 or 0.0.
    m_muted = !m_muted;
    return muteView(m_muted);
}

bool SoundControl::faster()
{
    // From 44100 the steps reach 50715, 57330, 63945 and 70560; the next press is refused because
    // 70560 is above 66149.
    if (m_speed > FastestBeforeStep) {
        Prompter::current().inform(QStringLiteral("播放速度已经是最快的了！"), QStringLiteral("Kestrune"), true);
        return false;
    }
    setSpeed(m_speed + SpeedStep);
    return true;
}

bool SoundControl::slower()
{
    // Stepping down from 44100 reaches 4410, the next step clamps to 100, and after that slower is
    // refused.
    if (m_speed <= MinSpeed) {
        Prompter::current().inform(QStringLiteral("播放速度已经是最慢的了！"), QStringLiteral("Kestrune"), true);
        return false;
    }
    setSpeed(m_speed - SpeedStep);
    return true;
}

void SoundControl::normalSpeed()
{
    setSpeed(NormalSpeed);
}

void SoundControl::setSpeed(int hz)
{
    m_speed = std::clamp(hz, MinSpeed, MaxSpeed);
    m_stream.setFrequency(float(m_speed));
}

SoundControl::SpeedMenuTexts SoundControl::speedMenuTexts(const QString &normalKey, const QString &fasterKey,
                                                          const QString &slowerKey)
{
    return {QStringLiteral("正常语速   ") + normalKey, QStringLiteral("加快语速   ") + fasterKey,
            QStringLiteral("降低语速   ") + slowerKey};
}

std::optional<double> SoundControl::timedPlaybackLevel(int index)
{
    switch (index) {
    case 0: return 0.2;
    case 1: return 0.5;
    case 2: return 1.0;
    default: return std::nullopt;
    }
}

} // namespace kes
