#pragma once

#include <QString>

class QBoxLayout;
class QToolButton;

namespace kes {

// The reading room's toolbar buttons: text beside a picture, the command's
// hint as tooltip, no focus (keys stay with the page).
class ReadingToolbar {
public:
    static QToolButton *button(QBoxLayout *row, const QString &hint, const char *objectName, int picture);
};

} // namespace kes
