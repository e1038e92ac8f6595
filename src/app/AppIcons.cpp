#include "app/AppIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kes {

namespace {

struct Glyph {
    QChar symbol;
    QRgb colour;
};

// One glyph on a coloured disc per picture of the image list.
Glyph glyphOf(int index)
{
    switch (index) {
    case 1: return {QChar(0x25A4), 0xFF3C7DD9};  // folder-like category
    case 2: return {QChar(0x2716), 0xFF8C8C8C};  // muted
    case 3: return {QChar(0x266A), 0xFF2F9BD6};  // idle
    case 4: return {QChar(0x260A), 0xFF7A52C7};  // listening
    case 5: return {QChar(0x2605), 0xFFE8A317};  // favourites
    case 6: return {QChar(0x25B6), 0xFF2FAE4F};  // playing
    case 7: return {QChar(0x25A0), 0xFFD9534F};  // stopped
    case 8: return {QChar(0x25CF), 0xFFE0322F};  // recording
    case 9: return {QChar(0x23F0), 0xFF6C7A89};  // station tasks
    case 10: return {QChar(0x2637), 0xFF9B6B3C}; // reading room
    case 11: return {QChar(0x25A3), 0xFF1F6FB2}; // television
    case 12: return {QChar(0x6587), 0xFFB5472E}; // foreign media in Chinese
    case 13: return {QChar(0x25F7), 0xFF20A39E}; // listened today
    case 14: return {QChar(0x0041), 0xFF4A90D9}; // language learning
    case 15: return {QChar(0x0031), 0xFFC0392B}; // PG18+
    case 16: return {QChar(0x25B7), 0xFF8E44AD}; // film loop
    case 21: return {QChar(0x25CE), 0xFF2F9BD6}; // standard search
    case 45: return {QChar(0x25A3), 0xFF2FAE4F}; // TV mode on
    case 46: return {QChar(0x25A1), 0xFF8C8C8C}; // TV mode off; not on top
    case 47: return {QChar(0x25B2), 0xFFE8A317}; // on top
    case 48: return {QChar(0x25D0), 0xFF8E44AD}; // theme
    case 49: return {QChar(0x263E), 0xFF34495E}; // night mode
    case 50: return {QChar(0x2295), 0xFF20A39E}; // care mode
    case 52: return {QChar(0x2601), 0xFF3C9BE0}; // cloud backup
    case 51:
        return {QChar(0x2699), 0xFF6C7A89}; // settings
    case 70: return {QChar(0x21BB), 0xFF3C7DD9}; // catalogue update
    case 71:
        return {QChar(0x21BB), 0xFFE0322F}; // newer catalogue on the server
    // The settings window's pages.
    case 60: return {QChar(0x2302), 0xFF3C7DD9}; // basic
    case 61: return {QChar(0x25B6), 0xFF2FAE4F}; // playback
    case 62: return {QChar(0x25CF), 0xFFE0322F}; // recording and backup
    case 63: return {QChar(0x25D0), 0xFF8E44AD}; // interface
    case 64: return {QChar(0x2637), 0xFF9B6B3C}; // e-reader
    case 65: return {QChar(0x2328), 0xFF3C7DD9}; // hotkeys
    case 66: return {QChar(0x21BA), 0xFFD9534F}; // initialise
    default: return {QChar(0x266B), 0xFF2F9BD6};
    }
}

QPixmap drawPicture(int index, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const Glyph glyph = glyphOf(index);
    QPainterPath disc;
    disc.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size * 0.22, size * 0.22);
    p.fillPath(disc, QColor::fromRgb(glyph.colour));
    QFont font = p.font();
    font.setPixelSize(qMax(8, int(size * 0.68)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString(glyph.symbol));
    return pixmap;
}

} // namespace

QIcon AppIcons::picture(int index)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(index);
    if (it != cache.end())
        return *it;
    QIcon icon;
    for (int size : {16, 22, 32, 48})
        icon.addPixmap(drawPicture(index, size));
    cache.insert(index, icon);
    return icon;
}

QIcon AppIcons::settingsPage(int page)
{
    return picture(60 + page);
}

QIcon AppIcons::windowIcon()
{
    return picture(3);
}

} // namespace kes
