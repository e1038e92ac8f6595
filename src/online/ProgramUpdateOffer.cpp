#include "online/ProgramUpdateOffer.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace kes {

namespace {

constexpr int FieldCount = 4; // build, name, notes, checksum
constexpr qint64 MaxFileBytes = 1024 * 1024;

// The text of the element's first child node, the reader standing on the
// element's start; the reader ends on the element's end. Adjacent text and
// CDATA pieces make one node. An element whose first child is another
// element, a comment or nothing has no text.
QString firstChildText(QXmlStreamReader &reader)
{
    QString text;
    bool inFirstNode = true;
    int depth = 1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters()) {
            if (depth == 1 && inFirstNode)
                text += reader.text();
            continue;
        }
        inFirstNode = false;
        if (reader.isStartElement())
            ++depth;
        else if (reader.isEndElement() && --depth == 0)
            break;
    }
    return text;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

std::optional<QByteArray> digestOf(const QString &hex)
{
    const QString trimmed = hex.trimmed();
    if (trimmed.size() != 64 || !std::all_of(trimmed.cbegin(), trimmed.cend(), isHexDigit))
        return std::nullopt;
    return QByteArray::fromHex(trimmed.toLatin1());
}

} // namespace

std::optional<ProgramUpdateOffer> ProgramUpdateOffer::parse(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return std::nullopt; // no root element
    QStringList fields;
    while (reader.readNextStartElement()) {
        if (fields.size() < FieldCount)
            fields << firstChildText(reader);
        else
            reader.skipCurrentElement();
    }
    // The whole document must be well-formed, a cut-off file included.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError() || fields.size() < FieldCount)
        return std::nullopt;

    bool isNumber = false;
    const int build = fields.at(0).trimmed().toInt(&isNumber);
    const std::optional<QByteArray> digest = digestOf(fields.at(3));
    if (!isNumber || !digest)
        return std::nullopt;
    return ProgramUpdateOffer{build, fields.at(1), fields.at(2), *digest};
}

std::optional<ProgramUpdateOffer> ProgramUpdateOffer::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return std::nullopt;
    return parse(file.readAll());
}

} // namespace kes
