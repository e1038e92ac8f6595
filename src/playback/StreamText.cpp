#include "playback/StreamText.h"

#include <QStringDecoder>

namespace kes {

QString StreamText::decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    if (!gb18030.isValid())
        return text; // no GB18030 codec in this Qt build: best effort
    return gb18030.decode(bytes);
}

namespace {
const QByteArray titleKey = QByteArrayLiteral("StreamTitle=");

// Where the title's text starts (after the key and its opening quote), or -1.
qsizetype titleStart(const QByteArray &meta)
{
    const qsizetype key = meta.indexOf(titleKey);
    return key < 0 ? -1 : key + titleKey.size() + 1;
}
} // namespace

bool StreamText::hasTitle(const QByteArray &meta)
{
    return meta.contains(titleKey);
}

QByteArray StreamText::streamTitle(const QByteArray &meta)
{
    const qsizetype start = titleStart(meta);
    if (start < 0 || start > meta.size())
        return {};
    // The field ends at the first "';" after the title starts, so that a title
    // holding a ";" of its own ("Live; Part 2") is not cut short. A field
    // without a closing quote ends at its ";", whose preceding character is
    // taken to be the quote.
    qsizetype end = meta.indexOf("';", start);
    if (end < 0) {
        const qsizetype semicolon = meta.indexOf(';', start);
        if (semicolon < 0)
            return {};
        end = semicolon - 1;
    }
    return end > start ? meta.mid(start, end - start) : QByteArray();
}

StreamText::Header StreamText::parseHeader(const QByteArray &text)
{
    static const QByteArray name = QByteArrayLiteral("icy-name:");
    static const QByteArray bitrate = QByteArrayLiteral("icy-br:");
    // Header names are case-insensitive in HTTP; values lose the blank that
    // usually follows the colon.
    auto startsWith = [&](const QByteArray &prefix) {
        return text.size() >= prefix.size() && qstrnicmp(text.constData(), prefix.constData(), prefix.size()) == 0;
    };
    if (startsWith(name))
        return {Header::Kind::Name, text.mid(name.size()).trimmed()};
    if (startsWith(bitrate))
        return {Header::Kind::Bitrate, QByteArrayLiteral("bitrate: ") + text.mid(bitrate.size()).trimmed()};
    return {};
}

QString StreamText::stationName(const QList<QByteArray> &headers)
{
    for (const QByteArray &header : headers) {
        const Header parsed = parseHeader(header);
        if (parsed.kind == Header::Kind::Name)
            return decode(parsed.value);
    }
    return {};
}

} // namespace kes
