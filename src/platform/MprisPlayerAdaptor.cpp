/*
 * Forwards each Player property read and method call from the bus to the MediaControls it is
 * attached to. It keeps no state of its own, so every property read returns the controls' current
 * value.
 */
#include "platform/MprisPlayerAdaptor.h"

#include "platform/MediaControls.h"

namespace kes {

MprisPlayerAdaptor::MprisPlayerAdaptor(MediaControls &controls)
    : QDBusAbstractAdaptor(&controls)
    , m_controls(controls)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_controls.playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_controls.metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return m_controls.volume();
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // A volume write from the bus goes through requestVolume(), which clamps it and hands it to
    // the program.
    m_controls.requestVolume(volume);
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_controls.position();
}

void MprisPlayerAdaptor::Next()
{
    m_controls.next();
}

void MprisPlayerAdaptor::Previous()
{
    m_controls.previous();
}

void MprisPlayerAdaptor::Pause()
{
    m_controls.pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_controls.playPause();
}

void MprisPlayerAdaptor::Stop()
{
    // A live station has no pause: stopping is what the taskbar button does.
    m_controls.pause();
}

void MprisPlayerAdaptor::Play()
{
    m_controls.play();
}

// Seek and SetPosition accept the call and do nothing.
void MprisPlayerAdaptor::Seek(qlonglong) { }

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &, qlonglong) { }

void MprisPlayerAdaptor::OpenUri(const QString &Uri)
{
    m_controls.openUri(Uri);
}

} // namespace kes
