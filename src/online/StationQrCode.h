#pragma once

#include <QImage>
#include <QString>

namespace kes {

// A station's stream address as a QR code (ISO/IEC 18004, libqrencode): the
// encoder picks the modes itself; a quiet zone of 4 modules surrounds the
// symbol. Also the rules around the QR window: which stations offer a code
// and the name its picture is saved under.
class StationQrCode {
public:
    static constexpr int QuietZone = 4;

    struct Symbol {
        QImage image; // one pixel per module, quiet zone included; null on failure
        QString error;
    };
    // The symbol of `text` (sent as UTF-8), dark modules on white.
    static Symbol encode(const QString &text);

    // "扫二维码进行收听...": audio stations, and TV stations whose sound
    // address ends with "m3u8" (letter case ignored).
    static bool offersCode(const QString &stationKind, const QString &listenAddress);

    // The picture of the window captioned `caption`, in `folder`: the caption
    // with its extension (after the last dot) replaced by ".bmp". Characters
    // a file name cannot hold (path separators among them) become "_", so the
    // file always lies in the folder.
    static QString pictureFileName(const QString &folder, const QString &caption);
};

} // namespace kes
