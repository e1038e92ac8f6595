// The main window's global hotkeys: the binding to the playback commands,
// and the program brought to the front on every press.

#include "app/AppSession.h"
#include "app/GlobalHotkeyBinding.h"
#include "app/MainWindow.h"
#include "platform/GlobalHotkeys.h"

namespace kes {

void MainWindow::bindHotkeys()
{
    auto foreground = [this] {
        // A window hidden in the tray stays there, as with the system's
        // set-foreground call; a shown one comes to the front.
        if (!isVisible())
            return;
        raise();
        activateWindow();
    };
    m_hotkeys = new GlobalHotkeyBinding(m_session.settings(), m_session.commands(), GlobalHotkeys::create(),
                                        std::move(foreground), this);
    // The speed menu's items carry the speed keys' texts.
    connect(m_hotkeys, &GlobalHotkeyBinding::stateChanged, this, [this] { refreshSpeedMenu(); });
}

} // namespace kes
