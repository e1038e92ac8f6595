#pragma once

#include <QString>

namespace kes {

// Text from outside (station names, song titles, file names) shown exactly as
// it is. Labels take it with Qt::PlainText; tooltips and menu items need their
// own form, because Qt renders a tooltip that looks like HTML as rich text and
// reads "&" in a menu item as a mnemonic.
class PlainText {
public:
    // A tooltip that shows `text` literally, its line breaks (CR, LF or CR LF)
    // kept. A text Qt would not take for HTML is returned unchanged.
    static QString toolTip(const QString &text);
    // A menu item caption that shows `text` literally.
    static QString menuText(QString text);
};

} // namespace kes
