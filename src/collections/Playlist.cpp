/*
 * Reads and writes station lists in M3U, PLS and XSPF form. read takes the raw bytes and the
 * list's own URL. It refuses oversized data, decodes the text, refuses HLS media lists, picks the
 * format from the start of the text and passes each address with its title to a Collector. The
 * Collector resolves every address against the list's URL, counts unusable, self-naming and
 * over-limit entries as skipped, and fills in missing titles. write turns entries back into bytes
 * in the chosen format, with each title and address on one line.
 */
#include "collections/Playlist.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kes {

namespace {

// The schemes a list entry may use; this list adds rtp to OpenedItems::streamSchemes.
const QStringList kRemoteSchemes
    = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mms"), QStringLiteral("mmsh"),
       QStringLiteral("rtmp"), QStringLiteral("rtsp"),  QStringLiteral("rtp")};

// One address of the list made absolute, or an empty string when it cannot be
// used: not an address, a scheme we do not play, or a local file named by a
// list that came from the network.
QString resolve(const QString &raw, const QUrl &self)
{
    const QString text = raw.trimmed();
    // Any control character, such as an embedded line break, rejects the whole entry.
    if (text.isEmpty() || text.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f]"))))
        return {};
    // An empty self counts as a local list, so a list with no known origin may still name local
    // files.
    const bool selfLocal = self.isLocalFile() || self.isEmpty();
    QUrl url(text, QUrl::TolerantMode);
    if (text.startsWith(QLatin1Char('/')) && selfLocal)
        url = QUrl::fromLocalFile(text);
    if (!url.isValid())
        return {};
    if (url.isRelative())
        url = self.resolved(url);
    // Local entries are kept only from local lists, and only when the file exists, as an absolute
    // path. Example: "b.mp3" in /home/u/a.m3u becomes /home/u/b.mp3 if that file is there.
    if (url.isLocalFile()) {
        if (!selfLocal)
            return {};
        const QString path = url.toLocalFile();
        return QFileInfo(path).isFile() ? QFileInfo(path).absoluteFilePath() : QString();
    }
    // Remote entries need a listed scheme and a host, and come out fully encoded.
    if (!kRemoteSchemes.contains(url.scheme().toLower()) || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QString titleFor(const QString &address)
{
    const QUrl url = address.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(address) : QUrl(address);
    const QString name = url.fileName();
    return name.isEmpty() ? url.host() : name;
}

// A title as it goes into a file: one line, no surrounding blanks.
QString oneLine(const QString &text)
{
    QString line = text;
    // Each run of control characters becomes one space, so a title or address cannot split a line
    // of a written file.
    line.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]+")), QStringLiteral(" "));
    return line.trimmed();
}

class Collector {
public:
    Collector(const QUrl &self, Playlist::ReadResult &result)
        : m_self(self)
        , m_result(result)
    {
    }

    void add(const QString &raw, const QString &title)
    {
        // The cap is checked before resolving, so every entry beyond MaxEntries counts as skipped.
        if (m_result.entries.size() >= Playlist::MaxEntries) {
            ++m_result.skipped;
            return;
        }
        const QString address = resolve(raw, m_self);
        // An entry naming the list itself adds nothing.
        if (address.isEmpty() || isSelf(address)) {
            ++m_result.skipped;
            return;
        }
        const QString clean = oneLine(title);
        // A title that is empty after cleaning is replaced by one made from the address.
        m_result.entries.append({clean.isEmpty() ? titleFor(address) : clean, address});
    }

private:
    bool isSelf(const QString &address) const
    {
        // Local lists compare absolute paths, and network lists compare whole URLs.
        if (m_self.isLocalFile())
            return QFileInfo(address).absoluteFilePath() == QFileInfo(m_self.toLocalFile()).absoluteFilePath();
        return QUrl(address) == m_self;
    }

    QUrl m_self;
    Playlist::ReadResult &m_result;
};

void readM3u(const QString &text, Collector &collector)
{
    QString title;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            if (line.startsWith(QLatin1String("#EXTINF:"), Qt::CaseInsensitive)) {
                const qsizetype comma = line.indexOf(QLatin1Char(','));
                title = comma < 0 ? QString() : line.mid(comma + 1);
            }
            continue;
        }
        collector.add(line, title);
        title.clear();
    }
}

void readPls(const QString &text, Collector &collector)
{
    // FileN and TitleN, in the order of N (files are not always sorted).
    QMap<int, QString> files;
    QHash<int, QString> titles;
    static const QRegularExpression entry(QStringLiteral("^(file|title)(\\d+)\\s*=(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = entry.match(line.trimmed());
        if (!match.hasMatch())
            continue;
        bool ok = false;
        // Numbers too large for an int fail to parse, and their lines are skipped.
        const int number = match.captured(2).toInt(&ok);
        if (!ok)
            continue;
        if (match.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
            files.insert(number, match.captured(3));
        else
            titles.insert(number, match.captured(3));
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        collector.add(it.value(), titles.value(it.key()));
}

bool readXspf(const QString &text, Collector &collector, QString *error)
{
    QXmlStreamReader xml(text);
    QString location;
    QString title;
    bool inTrack = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("track")) {
                // Each track starts with cleared fields. Only its first location is kept, while a
                // later title replaces an earlier one. Elements are matched by local name alone.
                inTrack = true;
                location.clear();
                title.clear();
            } else if (inTrack && name == QLatin1String("location") && location.isEmpty()) {
                location = xml.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (inTrack && name == QLatin1String("title")) {
                title = xml.readElementText(QXmlStreamReader::SkipChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("track")) {
            inTrack = false;
            // A track without a location is still passed on, and the collector counts it as
            // skipped.
            collector.add(location, title);
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString();
        return false;
    }
    return true;
}

} // namespace

QString Playlist::decode(const QByteArray &data)
{
    // A UTF-8 byte-order mark settles the encoding at once. Otherwise strict UTF-8 is tried, then
    // GB18030; when no GB18030 decoder exists, the UTF-8 text with its replacement characters is
    // used.
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    return gb18030.isValid() ? gb18030(data) : text;
}

bool Playlist::isHlsMediaList(const QString &text)
{
    // Any #EXT-X- tag anywhere marks the text as the media list of one stream.
    return text.contains(QLatin1String("#EXT-X-"));
}

bool Playlist::formatForPath(const QString &path, Format *format)
{
    // The suffix is compared in lower case, and m3u8 is read as M3U.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8"))
        *format = Format::M3u;
    else if (suffix == QLatin1String("pls"))
        *format = Format::Pls;
    else if (suffix == QLatin1String("xspf"))
        *format = Format::Xspf;
    else
        return false;
    return true;
}

bool Playlist::isPlaylistPath(const QString &path)
{
    Format format;
    return formatForPath(path, &format);
}

Playlist::ReadResult Playlist::read(const QByteArray &data, const QUrl &self)
{
    ReadResult result;
    if (data.size() > MaxBytes) {
        result.error = QStringLiteral("播放列表文件过大。");
        return result;
    }
    const QString text = decode(data);
    if (isHlsMediaList(text)) {
        result.error = QStringLiteral("这是一个 HLS 媒体列表（一个电台的节目流），不是电台列表。");
        return result;
    }
    Collector collector(self, result);
    // The content decides the format, not the file name. Within the first 512 characters, <?xml or
    // <playlist at the start means XSPF and [playlist] anywhere means PLS. Everything else is read
    // as M3U, which also accepts a bare list of addresses.
    const QString head = text.left(512).trimmed().toLower();
    if (head.startsWith(QLatin1String("<?xml")) || head.startsWith(QLatin1String("<playlist"))) {
        if (!readXspf(text, collector, &result.error)) {
            result.error = QStringLiteral("XSPF 播放列表格式错误：") + result.error;
            // Malformed XSPF yields no entries at all, even those read before the error, and ok
            // stays false.
            result.entries.clear();
            return result;
        }
    } else if (head.contains(QLatin1String("[playlist]"))) {
        readPls(text, collector);
    } else {
        readM3u(text, collector);
    }
    // ok is set even when every entry was skipped.
    result.ok = true;
    return result;
}

QByteArray Playlist::write(Format format, const QList<Entry> &entries)
{
    QByteArray out;
    switch (format) {
    case Format::M3u:
        // Each entry is written with a length of -1, its title on the #EXTINF line and its address
        // on the next.
        out += "#EXTM3U\n";
        for (const Entry &entry : entries)
            out += "#EXTINF:-1," + oneLine(entry.title).toUtf8() + '\n' + oneLine(entry.address).toUtf8() + '\n';
        break;
    case Format::Pls: {
        out += "[playlist]\n";
        int number = 0;
        for (const Entry &entry : entries) {
            // Entries are numbered from 1, and NumberOfEntries ends up as the last number used.
            const QByteArray n = QByteArray::number(++number);
            out += "File" + n + '=' + oneLine(entry.address).toUtf8() + '\n';
            out += "Title" + n + '=' + oneLine(entry.title).toUtf8() + '\n';
            out += "Length" + n + "=-1\n";
        }
        out += "NumberOfEntries=" + QByteArray::number(number) + "\nVersion=2\n";
        break;
    }
    case Format::Xspf: {
        QXmlStreamWriter xml(&out);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("playlist"));
        xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        xml.writeDefaultNamespace(QStringLiteral("http://xspf.org/ns/0/"));
        xml.writeStartElement(QStringLiteral("trackList"));
        for (const Entry &entry : entries) {
            xml.writeStartElement(QStringLiteral("track"));
            // Local paths are written as file URLs because the location element holds a URL. Other
            // addresses are written as they are.
            const QString address = entry.address.startsWith(QLatin1Char('/'))
                                        ? QUrl::fromLocalFile(entry.address).toString(QUrl::FullyEncoded)
                                        : entry.address;
            xml.writeTextElement(QStringLiteral("location"), oneLine(address));
            xml.writeTextElement(QStringLiteral("title"), oneLine(entry.title));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        break;
    }
    }
    return out;
}

} // namespace kes
