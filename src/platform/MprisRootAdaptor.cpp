#include "platform/MprisRootAdaptor.h"

#include "platform/MediaControls.h"

namespace kes {

MprisRootAdaptor::MprisRootAdaptor(MediaControls &controls)
    : QDBusAbstractAdaptor(&controls)
    , m_controls(controls)
{
}

void MprisRootAdaptor::Raise()
{
    m_controls.raise();
}

void MprisRootAdaptor::Quit()
{
    // CanQuit is false: the program ends only by its own exit command.
}

QStringList MprisRootAdaptor::supportedUriSchemes() const
{
    return m_controls.uriSchemes();
}

QStringList MprisRootAdaptor::supportedMimeTypes() const
{
    return m_controls.mimeTypes();
}

} // namespace kes
