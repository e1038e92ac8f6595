/*
 * Publishes the record and mute actions and the mute state on D-Bus, forwarding each call and
 * property read to the MediaControls object it is attached to.
 */
#include "platform/TaskbarButtonsAdaptor.h"

#include "platform/MediaControls.h"

namespace kes {

TaskbarButtonsAdaptor::TaskbarButtonsAdaptor(MediaControls &controls)
    : QDBusAbstractAdaptor(&controls)
    , m_controls(controls)
{
}

bool TaskbarButtonsAdaptor::muted() const
{
    return m_controls.isMuted();
}

void TaskbarButtonsAdaptor::Record()
{
    m_controls.record();
}

void TaskbarButtonsAdaptor::ToggleMute()
{
    m_controls.toggleMute();
}

} // namespace kes
