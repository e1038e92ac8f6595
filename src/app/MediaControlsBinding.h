#pragma once

#include "platform/MediaControls.h"

#include <QObject>

#include <functional>

namespace kes {

class PlaybackCommands;
class TvController;

// Ties the desktop media controls (the taskbar's play/stop, record and mute
// buttons) to the playback commands: what plays and the button states go
// out, the buttons' presses come in as the same commands the window offers.
class MediaControlsBinding : public QObject {
    Q_OBJECT
public:
    // `raise` brings the window back (as a left press on the tray icon);
    // without a window it may be empty.
    MediaControlsBinding(PlaybackCommands &commands, std::function<void()> raise, QObject *parent = nullptr);

    MediaControls &controls() { return *m_controls; }
    // Offers the controls on the bus. Without a session bus, or when another
    // program holds the name, the program runs on without them.
    bool start(const QDBusConnection &connection);
    // TV players show on the controls too, and play/stop stops them.
    void bindTv(TvController &tv);

private:
    MediaControls::Commands commandsFor(std::function<void()> raise);
    void bindPlayback();
    void showVolume(int position);

    PlaybackCommands &m_commands;
    MediaControls *m_controls = nullptr;
    QString m_station;
    TvController *m_tv = nullptr;
};

} // namespace kes
