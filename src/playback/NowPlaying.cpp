/*
 * Builds the main window's per-second status from an Input snapshot without side effects. tick
 * returns nothing without a stream; otherwise it fills the state text, elapsed time, clock hint
 * and spectrum flag, the tray picture only for stopped and playing, and the status line and tray
 * hint only when the play source has a title. The helpers stay public so the window can call them
 * alone.
 */
#include "playback/NowPlaying.h"

#include "playback/WorldClock.h"

#include <QStringList>

#include <cmath>

namespace kes {

QString NowPlaying::stateText(StreamState state)
{
    switch (state) {
    case StreamState::Stopped: return QStringLiteral("已停止: ");
    case StreamState::Playing: return QStringLiteral("正在播放: ");
    case StreamState::Stalled: return QStringLiteral("正在缓冲...");
    case StreamState::Paused: return QStringLiteral("已暂停: ");
    }
    return {};
}

// 3725.5 s rounds to 3726 (ties go to even) and shows as 01:02:06; 2.5 s shows as 00:00:02, and
// negative times as 00:00:00.
QString NowPlaying::elapsedText(double seconds)
{
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    const qint64 total = std::max<qint64>(0, qint64(std::nearbyint(seconds)));
    auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(total / 3600) + QLatin1Char(':') + two(total / 60 % 60) + QLatin1Char(':') + two(total % 60);
}

std::optional<QString> NowPlaying::currentTitle(const Input &input)
{
    switch (input.source) {
    case PlaySource::User: return input.userTitle;
    case PlaySource::Plan: return input.planTitle;
    case PlaySource::Resume: return input.lastStationName;
    case PlaySource::None: break;
    }
    return std::nullopt;
}

namespace {
std::optional<int> trayPictureFor(const NowPlaying::Input &input)
{
    switch (input.state) {
    case StreamState::Stopped: return NowPlaying::TrayStopped;
    case StreamState::Playing:
        if (input.recording)
            return NowPlaying::TrayRecording;
        // Only a volume of exactly 0 counts as muted; recording takes precedence over both playing
        // pictures.
        return input.volume == 0.0f ? NowPlaying::TrayMutedPlaying : NowPlaying::TrayPlaying;
    default: return std::nullopt; // stalled and paused leave the picture alone
    }
}
} // namespace

std::optional<QString> NowPlaying::progressLine(const PlayerStatus &status)
{
    if (status.code == PlayerStatus::Connecting || status.code == PlayerStatus::Buffering)
        return status.hint();
    return std::nullopt;
}

QString NowPlaying::trayHint(const QString &title, const QString &muteHotkey, const QString &recordHotkey)
{
    // A hotkey that is not set is left out, rather than named with nothing.
    QStringList keys;
    if (!muteHotkey.isEmpty())
        keys.append(QStringLiteral("静音键: ") + muteHotkey);
    if (!recordHotkey.isEmpty())
        keys.append(QStringLiteral("录音键: ") + recordHotkey);
    // The lines are separated by carriage returns.
    QString hint = QStringLiteral("Kestrune\r") + title;
    if (!keys.isEmpty())
        hint += QLatin1Char('\r') + keys.join(QStringLiteral(" | "));
    return hint;
}

std::optional<NowPlaying::Status> NowPlaying::tick(const Input &input)
{
    if (!input.hasStream)
        return std::nullopt;
    Status status;
    status.state = input.state;
    status.stateText = stateText(input.state);
    status.trayPicture = trayPictureFor(input);
    status.elapsed = elapsedText(input.positionSeconds);
    status.clockHint = WorldClock::hint(input.country, input.now);
    if (const std::optional<QString> title = currentTitle(input)) {
        QString line = status.stateText + QStringLiteral("  ") + *title;
        // The mute mark is added only while playing, matching the muted tray picture.
        if (input.volume == 0.0f && input.state == StreamState::Playing)
            line += QStringLiteral(" - 静音");
        status.statusLine = line;
        status.trayHint = trayHint(*title, input.muteHotkey, input.recordHotkey);
    }
    status.enableSpectrum = true;
    return status;
}

} // namespace kes
