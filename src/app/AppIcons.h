#pragma once

#include <QIcon>

namespace kes {

// The program's pictures, drawn at run time so every size stays sharp: the
// main image list (tray pictures and tree state images share its numbering)
// and the window icon.
class AppIcons {
public:
    // Main image list picture by index (tray: 2 muted, 3 idle, 6 playing,
    // 7 stopped, 8 recording; tree state images 1..16).
    static QIcon picture(int index);
    static QIcon windowIcon();
    // The settings window's page items, by page (0 "基本" ... 4 "Kindle").
    static QIcon settingsPage(int page);
};

} // namespace kes
