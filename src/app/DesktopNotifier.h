#pragma once

#include "platform/Prompter.h"

class QSystemTrayIcon;

namespace kes {

// The program's Notifier: tray balloons on the tray icon, desktop notifications
// through org.freedesktop.Notifications, falling back to a balloon when no
// notification service answers.
class DesktopNotifier final : public Notifier {
public:
    explicit DesktopNotifier(QSystemTrayIcon *tray)
        : m_tray(tray)
    {
    }

    void balloon(const QString &title, const QString &text, Icon icon, int msecs) override;
    void notify(const QString &name, const QString &title, const QString &body) override;

private:
    QSystemTrayIcon *m_tray;
};

} // namespace kes
