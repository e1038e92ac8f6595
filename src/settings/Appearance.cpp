/*
 * Holds static appearance data and arithmetic. It keeps a theme table whose order is what theme
 * indices and NightTheme refer to, works out the width care mode returns to, and computes the
 * magnifier's screen source rectangle from the pointer, the ratio and the screen bounds.
 */
#include "settings/Appearance.h"

#include <cmath>

namespace kes {

const QList<Appearance::Theme> &Appearance::themes()
{
    // Built once, on the first call; entry 0 has no style sheet, and careModeOffWidth treats index
    // 0 as the plain look.
    static const QList<Theme> table = {
        {QStringLiteral("标准色"), QStringLiteral("Windows"), QString()},
        {QStringLiteral("薰衣草色"), QStringLiteral("Lavender Classico"), QStringLiteral(":/themes/lavender.qss")},
        {QStringLiteral("黑曜石色"), QStringLiteral("Obsidian"), QStringLiteral(":/themes/obsidian.qss")},
        {QStringLiteral("浅绿色"), QStringLiteral("Aqua Light Slate"), QStringLiteral(":/themes/aqua.qss")},
        {QStringLiteral("月光色"), QStringLiteral("Luna"), QStringLiteral(":/themes/luna.qss")},
        {QStringLiteral("银灰色"), QStringLiteral("Silver"), QStringLiteral(":/themes/silver.qss")},
        {QStringLiteral("Win10风格"), QStringLiteral("Windows10"), QStringLiteral(":/themes/windows10.qss")},
    };
    return table;
}

int Appearance::careModeOffWidth(int themeIndex, bool byCloseButton)
{
    return byCloseButton || themeIndex == 0 ? 720 : 715;
}

QRect Appearance::magnifierSource(QPoint pointer, int ratio, QRect screen, QSize picture)
{
    // std::nearbyint rounds halves to even in the default rounding mode.
    const int halfWidth = int(std::nearbyint(double(picture.width()) / (3.0 * ratio)));
    const int halfHeight = int(std::nearbyint(double(picture.height()) / (3.0 * ratio)));
    // With the default 325×429 picture and ratio 1, the halves are 108 (325/3 = 108.3) and 143,
    // giving a 216×286 rectangle from (x−108, y−143).
    QRect source(pointer.x() - halfWidth, pointer.y() - halfHeight, 2 * halfWidth, 2 * halfHeight);
    if (source.left() < screen.left())
        source.moveLeft(screen.left());
    if (source.top() < screen.top())
        source.moveTop(screen.top());
    // Right and bottom edges are exclusive here, as the screen's width is.
    const int right = source.x() + source.width();
    const int screenRight = screen.x() + screen.width();
    // Example: screen from 0 to 1920 wide, pointer x 1900, ratio 1: left 1792, right 2008 > 1920,
    // so the rectangle moves 88 left and spans 1704 to 1920.
    if (right > screenRight)
        source.translate(screenRight - right, 0);
    const int bottom = source.y() + source.height();
    const int screenBottom = screen.y() + screen.height();
    if (bottom > screenBottom)
        source.translate(0, screenBottom - bottom);
    return source;
}

} // namespace kes
