/*
 * Keeps an INI file as a list of lines, each holding its original text and what parsing found: its
 * kind, its case-folded section or key name, and where its value starts. Reads use the first
 * matching section header and the first matching key inside it. Writes edit, insert or append
 * lines in place, so unrelated lines, spacing and the line-end style come back unchanged on save.
 * reload decodes the whole file by byte-order mark, then as UTF-8, then as GB18030; save writes
 * UTF-8 through QSaveFile.
 */
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <limits>

namespace kes {

namespace {

bool isBlankLine(const QString &text)
{
    return text.trimmed().isEmpty();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Digits of one base, all of them, at most 32 bits (hex) or within int (decimal).
bool parseDigits(QStringView digits, int base, bool negative, int *value)
{
    if (digits.isEmpty())
        return false;
    // The limit is checked after every digit, so a long string stops early and sum cannot
    // overflow. Negative decimals may reach INT_MAX + 1, so "-2147483648" parses.
    const quint64 limit = base == 16 ? 0xFFFFFFFFull
                                     : (negative ? quint64(std::numeric_limits<int>::max()) + 1
                                                 : quint64(std::numeric_limits<int>::max()));
    quint64 sum = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0 || d >= base)
            return false;
        sum = sum * base + d;
        if (sum > limit)
            return false;
    }
    // Hexadecimal is a 32-bit pattern: 0xFFFFFFFF is -1, as the Windows program read it.
    const qint64 signedValue = base == 16 ? qint64(qint32(quint32(sum))) : qint64(sum);
    *value = int(negative ? -signedValue : signedValue);
    return true;
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    reload();
}

void IniFile::reload()
{
    // A missing or unreadable file leaves an empty document with "\n" line ends and existed false,
    // which later writes build on.
    m_lines.clear();
    m_lineEnd = QStringLiteral("\n");
    m_existed = false;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_existed = true;
    const QString text = decode(file.readAll());
    // The line-end style comes from the first line alone; a CRLF there makes save end every line
    // with CRLF.
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak > 0 && text.at(firstBreak - 1) == QLatin1Char('\r'))
        m_lineEnd = QStringLiteral("\r\n");
    QStringList rows = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into a, b and an empty string; dropping the empty tail lets save, which ends
    // every line, write the same bytes.
    if (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast(); // the line end of the last line
    m_lines.reserve(rows.size());
    for (QString &row : rows) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        m_lines.append(parseLine(row));
    }
}

namespace {

// UTF-16 text may hold surrogates without their partner (a broken file, an
// odd byte count). They cannot be written as UTF-8, so a value holding one
// would change on the next save; they read as U+FFFD instead, which saves and
// reads back unchanged.
QString withoutLoneSurrogates(QString text)
{
    // A valid high-low pair is stepped over as a whole; any other surrogate, high or low, is
    // replaced.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

QString IniFile::decode(const QByteArray &bytes)
{
    // A leading byte-order mark chooses the decoder and is cut off before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return withoutLoneSurrogates(QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2)));
    if (bytes.startsWith("\xFE\xFF"))
        return withoutLoneSurrogates(QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2)));
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    // One invalid sequence anywhere sends the whole file to GB18030.
    if (!utf8.hasError())
        return text;
    // Not UTF-8: a file of the Windows program, in its Chinese ANSI code page.
    QStringDecoder gb18030("GB18030");
    // Without a GB18030 codec on the system, the UTF-8 result with its replacement characters is
    // kept.
    if (gb18030.isValid())
        return gb18030(bytes);
    return text;
}

QString IniFile::fold(QStringView name)
{
    // Names compare trimmed and case-folded, so [Main], [ main ] and [MAIN] are one section.
    return name.trimmed().toString().toCaseFolded();
}

IniFile::Line IniFile::parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QStringView rest = QStringView(text).trimmed();
    // Blank and semicolon lines keep the default kind and no name, so no lookup matches them; only
    // their text is kept.
    if (rest.isEmpty() || rest.startsWith(QLatin1Char(';')))
        return line;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        line.kind = Kind::Section;
        // A header without ] takes the rest of the line as its name; text after ] is ignored, so
        // "[A] x" names A.
        line.folded = fold(close < 0 ? rest.mid(1) : rest.mid(1, close - 1));
        return line;
    }
    // The key ends at the first =, so a value may itself contain =; the search runs on the
    // untrimmed text so that valueStart indexes into it.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    const QString key = fold(QStringView(text).left(eq));
    if (key.isEmpty())
        return line;
    line.kind = Kind::Entry;
    line.folded = key;
    qsizetype start = eq + 1;
    // Only spaces and tabs after = are skipped: in "key =  v", valueStart points at v.
    while (start < text.size() && (text.at(start) == QLatin1Char(' ') || text.at(start) == QLatin1Char('\t')))
        ++start;
    line.valueStart = start;
    return line;
}

qsizetype IniFile::findSection(const QString &section) const
{
    const QString wanted = fold(section);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).kind == Kind::Section && m_lines.at(i).folded == wanted)
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const
{
    // A section runs to the next header of any name, or to the end of the file.
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines.at(i).kind != Kind::Section)
        ++i;
    return i;
}

qsizetype IniFile::findKey(const QString &section, const QString &key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return -1;
    const QString wanted = fold(key);
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines.at(i).kind == Kind::Entry && m_lines.at(i).folded == wanted)
            return i;
    }
    return -1;
}

const IniFile::Line *IniFile::findEntry(const QString &section, const QString &key) const
{
    const qsizetype i = findKey(section, key);
    return i < 0 ? nullptr : &m_lines.at(i);
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList result;
    const qsizetype header = findSection(section);
    if (header < 0)
        return result;
    // Each key is listed once, in first-seen order and with its own spelling; seen holds folded
    // names, so "Key" and "KEY" list once.
    QStringList seen;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line &line = m_lines.at(i);
        if (line.kind != Kind::Entry || seen.contains(line.folded))
            continue;
        seen.append(line.folded);
        result.append(line.text.left(line.text.indexOf(QLatin1Char('='))).trimmed());
    }
    return result;
}

QStringList IniFile::sections() const
{
    QStringList result;
    QStringList seen;
    for (const Line &line : m_lines) {
        if (line.kind != Kind::Section || seen.contains(line.folded))
            continue;
        seen.append(line.folded);
        const QString trimmed = line.text.trimmed();
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        result.append((close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed());
    }
    return result;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const Line *line = findEntry(section, key);
    if (!line)
        return fallback;
    return line->text.mid(line->valueStart).trimmed();
}

int IniFile::readInt(const QString &section, const QString &key, int fallback) const
{
    const Line *line = findEntry(section, key);
    int value = 0;
    // An empty value, one with trailing text such as "12abc", or one out of range gives the
    // fallback, not a partial number.
    if (!line || !parseInt(QStringView(line->text).mid(line->valueStart), &value))
        return fallback;
    return value;
}

bool IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    return readInt(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::parseInt(QStringView text, int *value)
{
    QStringView s = text.trimmed();
    bool negative = false;
    // At most one sign, before any radix prefix: "-$10" is -16, and "$-10" fails.
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.front() == QLatin1Char('-');
        s = s.mid(1);
    }
    if (s.startsWith(QLatin1Char('$')))
        return parseDigits(s.mid(1), 16, negative, value);
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return parseDigits(s.mid(2), 16, negative, value);
    return parseDigits(s, 10, negative, value);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    // Line breaks become spaces so the value stays on its one line; "a\r\nb" is stored as "a  b".
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));

    const qsizetype existing = findKey(section, key);
    if (existing >= 0) {
        Line &line = m_lines[existing];
        // The existing entry keeps everything before its value, so the key's spelling and its
        // spacing around = stay as they were.
        line = parseLine(line.text.left(line.valueStart) + clean);
        return;
    }
    const QString entry = key.trimmed() + QLatin1Char('=') + clean;
    const qsizetype header = findSection(section);
    if (header >= 0) {
        qsizetype at = sectionEnd(header);
        // With lines "[A]", "x=1", "" and "[B]", the new entry goes after x=1, before the blank
        // line.
        while (at > header + 1 && isBlankLine(m_lines.at(at - 1).text))
            --at; // keep the blank lines that separate it from the next section
        m_lines.insert(at, parseLine(entry));
        return;
    }
    // A new section gets a blank line before it unless the file is empty or already ends with a
    // blank line.
    if (!m_lines.isEmpty() && !isBlankLine(m_lines.constLast().text))
        m_lines.append(parseLine(QString()));
    m_lines.append(parseLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']')));
    m_lines.append(parseLine(entry));
}

void IniFile::writeInt(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    const qsizetype i = findKey(section, key);
    // Only the first matching line goes; a later line with the same key in that section is then
    // the one found.
    if (i >= 0)
        m_lines.removeAt(i);
}

void IniFile::removeSection(const QString &section)
{
    const qsizetype header = findSection(section);
    // Removes the first header of that name and its lines up to the next header.
    if (header >= 0)
        m_lines.remove(header, sectionEnd(header) - header);
}

bool IniFile::save()
{
    m_error.clear();
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        m_error = QStringLiteral("cannot create folder %1").arg(folder);
        return false;
    }
    const QFileInfo target(m_path);
    if (target.exists() && !target.isWritable()) {
        // Replacing it by rename would succeed: respect the read-only mark instead.
        m_error = QStringLiteral("%1 is read-only").arg(m_path);
        return false;
    }
    QString text;
    // Every line gets the line end, including the last, so a file read without a final line end
    // gains one.
    for (const Line &line : std::as_const(m_lines))
        text += line.text + m_lineEnd;
    QSaveFile file(m_path);
    // QSaveFile replaces the target only at commit, so a failed open, write or commit leaves the
    // old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_existed = true;
    return true;
}

} // namespace kes
