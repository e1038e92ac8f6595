#pragma once

#include "platform/MediaControls.h"

#include <QObject>

#include <functional>

namespace kes {

class PlaybackController;
struct WindowCommands;

// Ties the desktop media controls (the taskbar's play/stop, record and mute
// buttons) to the playback controller and the window's commands: what plays
// and the button states go out, the buttons' presses come in.
class MediaControlsBinding : public QObject {
    Q_OBJECT
public:
    // What only the window can do.
    struct WindowHooks {
        std::function<void()> raise;              // as a left press on the tray icon
        std::function<void(int)> setVolumeBar;    // moves the volume bar (5..40)
    };

    MediaControlsBinding(PlaybackController &playback, WindowCommands &commands, WindowHooks hooks,
                         QObject *parent = nullptr);

    MediaControls &controls() { return *m_controls; }
    // Offers the controls on the bus. Without a session bus, or when another
    // program holds the name, the program runs on without them.
    bool start(const QDBusConnection &connection);
    // The volume bar moved.
    void volumeBarChanged(int position);

private:
    MediaControls::Commands commandsFor(WindowCommands &commands, const WindowHooks &hooks);
    void bindPlayback();

    PlaybackController &m_playback;
    MediaControls *m_controls = nullptr;
    QString m_station;
};

} // namespace kes
