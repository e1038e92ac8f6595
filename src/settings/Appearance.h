#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace kes {

// The look of the program without widgets: the theme table, the care-mode
// widths and the magnifier's source rectangle.
class Appearance {
public:
    struct Theme {
        QString item;       // the theme box's text
        QString styleName;  // the style it selects
        QString styleSheet; // resource path of its style sheet; empty: the plain system look
    };
    static const QList<Theme> &themes();
    static bool isTheme(int index) { return index >= 0 && index < themes().size(); }
    // The theme night mode selects ("Obsidian").
    static constexpr int NightTheme = 2;

    // Care mode widens the window's client area to show the magnifier; off by
    // the care-mode button it narrows to 720 under the plain look and 715
    // under any other theme, off by "关闭关怀模式" always to 720.
    static constexpr int CareModeWidth = 1045;
    static int careModeOffWidth(int themeIndex, bool byCloseButton);

    // The magnifier's picture and its ratio slider (1..3: 1.5, 3 or 4.5 times).
    static constexpr QSize MagnifierPicture{325, 429};
    static constexpr int MagnifierIntervalMs = 25;
    // The screen area the magnifier shows: centred on the pointer, half as wide
    // as round(picture width / (3 × ratio)) and half as high as
    // round(picture height / (3 × ratio)) (halves to even), then shifted to
    // lie on the screen.
    static QRect magnifierSource(QPoint pointer, int ratio, QRect screen, QSize picture = MagnifierPicture);
};

} // namespace kes
