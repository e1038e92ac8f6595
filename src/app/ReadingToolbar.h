#pragma once

#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QToolButton;
class QWidget;

namespace kes {

// The reading room's toolbar buttons: text beside a picture, the command's
// hint as tooltip, no focus (keys stay with the page).
class ReadingToolbar {
public:
    static QToolButton *button(QBoxLayout *row, const QString &hint, const char *objectName, int picture);
    // The row the buttons go in, with the pages' margins; `owner` (may be
    // null) gets it as its layout.
    static QHBoxLayout *row(QWidget *owner = nullptr);
};

} // namespace kes
