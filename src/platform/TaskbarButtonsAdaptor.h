#pragma once

#include <QDBusAbstractAdaptor>

namespace kes {

class MediaControls;

// org.kestrune.TaskbarButtons: the record and mute buttons of the taskbar,
// which MPRIS has no place for. Muted is the mute button's state.
class TaskbarButtonsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kestrune.TaskbarButtons")
    Q_PROPERTY(bool Muted READ muted)
public:
    explicit TaskbarButtonsAdaptor(MediaControls &controls);

    bool muted() const;

public Q_SLOTS:
    void Record();
    void ToggleMute();

private:
    MediaControls &m_controls;
};

} // namespace kes
