/*
 * Reads the database news XML in two passes: the document element's direct children are first
 * collected into a table by name, keeping the first text of each, then each of the ten expected
 * names is looked up and copied into its member, any missing one failing the whole parse. Version
 * texts become 32-bit numbers so isNewer can compare them numerically instead of as text.
 */
#include "online/DatabaseNews.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <limits>

namespace kes {

std::optional<DatabaseNews> DatabaseNews::parse(const QByteArray &xml)
{
    QHash<QString, QString> texts; // first child of each name
    QXmlStreamReader reader(xml);
    // Empty or non-XML input has no document element and gives nothing.
    if (!reader.readNextStartElement())
        return std::nullopt;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        // The whole text of the element, that of nested elements included.
        const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        if (!texts.contains(name))
            texts.insert(name, text);
    }
    // Reading on to the end finds a truncated or broken document.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return std::nullopt;

    DatabaseNews news;
    const std::pair<const char *, QString *> elements[] = {
        {"people", &news.m_people},  {"local", &news.m_location}, {"version", &news.m_version},
        {"number", &news.m_contact}, {"web", &news.m_web},        {"name", &news.m_name},
        {"title", &news.m_title},    {"qq", &news.m_contactKind}, {"genre", &news.m_genre},
        {"memo", &news.m_memo},
    };
    for (const auto &[name, target] : elements) {
        const auto found = texts.constFind(QLatin1String(name));
        if (found == texts.constEnd())
            return std::nullopt;
        *target = *found;
    }
    return news;
}

std::optional<DatabaseNews> DatabaseNews::parseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll());
}

std::optional<qint32> DatabaseNews::versionNumber(const QString &text)
{
    const QString digits = text.trimmed();
    // Ten digits at most keeps toLongLong far from overflow; "2147483648" passes this check but
    // fails the 32-bit bound below. Signs, inner spaces and other characters fail the digit check;
    // leading zeros are accepted, "007" giving 7.
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const qint64 value = digits.toLongLong();
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

std::optional<bool> DatabaseNews::isNewer(const QString &serverVersion, const QString &installedVersion)
{
    const std::optional<qint32> server = versionNumber(serverVersion);
    const std::optional<qint32> installed = versionNumber(installedVersion);
    if (!server || !installed)
        return std::nullopt;
    // Equal versions are not newer.
    return *installed < *server;
}

} // namespace kes
