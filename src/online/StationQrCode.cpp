/*
 * Turns text into a monochrome QR image through libqrencode. It also holds two helpers for the QR
 * window: whether a station offers a code, and the file name its saved picture takes.
 */
#include "online/StationQrCode.h"

#include "catalogue/Station.h"

#include <QDir>

#include <qrencode.h>

#include <cerrno>

namespace kes {

StationQrCode::Symbol StationQrCode::encode(const QString &text)
{
    const QByteArray data = text.toUtf8();
    if (data.isEmpty())
        return {QImage(), QStringLiteral("nothing to encode")};
    errno = 0;
    // Version 0 lets libqrencode pick the smallest version that fits, at error-correction level L
    // in 8-bit mode. It returns null and sets ERANGE when the data is too large for every version.
    QRcode *code = QRcode_encodeString(data.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code) {
        if (errno == ERANGE)
            return {QImage(), QStringLiteral("the text is too long for a QR code")};
        return {QImage(), QStringLiteral("the QR code could not be made")};
    }
    // The quiet zone is added on both sides, so a 21-module symbol becomes a 29-pixel square.
    const int side = code->width + 2 * QuietZone;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // Colour index 0 is white, so the fill leaves the whole image white, quiet zone included,
    // before the dark modules are set.
    image.fill(0);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1) // bit 0: a dark module
                image.setPixel(x + QuietZone, y + QuietZone, 1);
        }
    }
    QRcode_free(code);
    return {image, QString()};
}

bool StationQrCode::offersCode(const QString &stationKind, const QString &listenAddress)
{
    return stationKind == Vocab::kAudioStation || listenAddress.endsWith(QStringLiteral("m3u8"), Qt::CaseInsensitive);
}

QString StationQrCode::pictureFileName(const QString &folder, const QString &caption)
{
    QString name = caption;
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    // Only the part from the last dot is dropped, so "a.b.m3u8" becomes "a.b.bmp". A caption
    // without a dot keeps its whole name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return QDir(folder).filePath(name + QStringLiteral(".bmp"));
}

} // namespace kes
