#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kes {

// What a station sends as text, turned into what the window shows: stream
// titles from the META tag, the station name and bit rate from the header
// tags, and the text encoding stations use.
class StreamText {
public:
    // Station text is decoded as UTF-8 when the bytes are valid UTF-8 and as
    // GB18030 otherwise (the encoding of the listeners' older Windows systems;
    // a superset of GBK). Valid UTF-8 is never mis-read as GB18030 mojibake.
    static QString decode(const QByteArray &bytes);

    // The title inside a META tag such as "StreamTitle='Artist - Song';StreamUrl='';":
    // the text from just after the quote that follows "StreamTitle=" up to the
    // quote before the ";" that ends the field. Quotes inside the title are kept.
    // Empty when the tag holds no "StreamTitle=" field (hasTitle() tells).
    static QByteArray streamTitle(const QByteArray &meta);
    static bool hasTitle(const QByteArray &meta);

    // One header text ("icy-name:My Station", "icy-br:128", ...), classified.
    struct Header {
        enum class Kind {
            Other,
            Name,
            Bitrate
        } kind = Kind::Other;
        QByteArray value; // Name: the text after "icy-name:"; Bitrate: "bitrate: " + value
    };
    static Header parseHeader(const QByteArray &text);
    // The station name from a list of header texts: the value of the first
    // "icy-name:" header, or an empty text.
    static QString stationName(const QList<QByteArray> &headers);
};

} // namespace kes
