// kescat build / dump / filter: station tables (.cds) to and from TSV.
//
// TSV (UTF-8, LF line ends): the first line names the columns, each further
// line is a row, cells separated by tabs. A cell that is exactly \N is null;
// inside texts \\ \t \n \r stand for backslash, tab, line feed and carriage
// return. Date-times are YYYY-MM-DDTHH:MM:SS with .mmm when the milliseconds
// are not zero; integers are decimal.

#include "Command.h"

#include "catalogue/CdsFormat.h"
#include "catalogue/CdsReader.h"
#include "catalogue/StationTable.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>

using namespace kes;

namespace {

// Writes the message to stderr with the tool's prefix and returns the exit code to pass on. Most
// errors use 1; usage errors and unparsable filters pass 2.
int fail(const QString &message, int code = 1)
{
    QTextStream(stderr) << "kescat: " << message << "\n";
    return code;
}

// Succeeds only if every byte was written and the flush worked, so a closed pipe or full disk
// turns into a nonzero exit instead of a truncated dump.
bool writeStdout(const QByteArray &bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
           && std::fflush(stdout) == 0;
}

// --- cells ------------------------------------------------------------------

const QString kNullCell = QStringLiteral("\\N");

// Escapes exactly the four characters that would break a TSV cell or line, and unescaped reverses
// it. For example, a tab between a and b becomes a, backslash, t, b.
void appendEscaped(QString &out, QStringView text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"; break;
        case u'\t': out += u"\\t"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        default: out += c; break;
        }
    }
}

// Returns nullopt for a backslash at the very end or followed by any letter other than the four
// known ones, so the null marker \N fails here. storeCell therefore tests for it before calling
// this.
std::optional<QString> unescaped(QStringView cell)
{
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c != u'\\') {
            out += c;
            continue;
        }
        // The index now points at the escape letter; reaching the end means the cell ends in a
        // lone backslash.
        if (++i == cell.size())
            return std::nullopt;
        switch (cell[i].unicode()) {
        case u'\\': out += u'\\'; break;
        case u't': out += u'\t'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

// Milliseconds are written only when nonzero. For example, half past noon with 50 ms gives
// T12:30:00.050, and with 0 ms it gives T12:30:00, matching the optional group parseDateTime
// accepts.
QString dateTimeCell(CdsDateTime value)
{
    const QDateTime dateTime = value.toDateTime();
    const int ms = dateTime.time().msec();
    return dateTime.toString(ms ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The pattern checks only the shape, and QDate and QTime reject out-of-range parts: month 13 or
// hour 25 match the pattern but return nullopt. Missing milliseconds count as 0.
std::optional<CdsDateTime> parseDateTime(const QString &cell)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{3}))?$"));
    const QRegularExpressionMatch match = pattern.match(cell);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
                     match.captured(7).isEmpty() ? 0 : match.captured(7).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return CdsDateTime::fromDateTime(QDateTime(date, time));
}

// Writes one cell in the form that dump documents. Reals use 17 significant digits, so a double
// reads back to the same value. Booleans are true for any nonzero integer. Bytes are 0x followed
// by lowercase hex. Date-times are kept in the integer member.
void appendCell(QString &out, const CdsCell &cell)
{
    switch (cell.kind) {
    case CdsCell::Null: out += kNullCell; break;
    case CdsCell::Text: appendEscaped(out, cell.text); break;
    case CdsCell::Integer: out += QString::number(cell.integer); break;
    case CdsCell::Boolean: out += cell.integer ? u"true" : u"false"; break;
    case CdsCell::Real: out += QString::number(cell.real, 'g', 17); break;
    case CdsCell::DateTime: out += dateTimeCell(CdsDateTime{cell.integer}); break;
    case CdsCell::Bytes: out += u"0x" + QString::fromLatin1(cell.bytes.toHex()); break;
    }
}

// --- dump -------------------------------------------------------------------

class TsvSink : public CdsSink {
public:
    // Emits the header line: the escaped column names in the order given, tab-separated. The other
    // arguments are unused, and the method returns true on every call.
    bool columns(const QList<CdsColumn> &columns, quint32, QString *) override
    {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i)
                m_text += u'\t';
            appendEscaped(m_text, columns[i].name);
        }
        m_text += u'\n';
        return true;
    }

    // One output line per row, with cells in column order. An empty cell vector gives an empty
    // line.
    bool row(std::vector<CdsCell> &cells, QString *) override
    {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i)
                m_text += u'\t';
            appendCell(m_text, cells[i]);
        }
        m_text += u'\n';
        return true;
    }

    QByteArray utf8() const { return m_text.toUtf8(); }

private:
    QString m_text;
};

// The whole file is read into memory and the TSV is built in the sink, so nothing reaches stdout
// unless the read succeeds.
int dump(const QStringList &args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: kescat dump FILE.cds"), 2);
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(args[0], file.errorString()));
    TsvSink sink;
    CdsReader reader;
    if (!reader.read(file.readAll(), sink))
        return fail(QStringLiteral("%1: %2").arg(args[0], reader.errorString()));
    return writeStdout(sink.utf8()) ? 0 : fail(QStringLiteral("cannot write the output"));
}

// --- build ------------------------------------------------------------------

enum class EmptyCells {
    Auto,
    Null,
    Text
};

// A text too long for its field: the row can be dropped rather than failing.
struct OverlongText {
    // Carried by an exception from storeCell, so build can tell this error apart from the others
    // and, with --skip-overlong, drop just the row.
    QString message;
};

struct TsvTable {
    // Fields in header order, each one at most once; every row holds exactly columns.size() cells.
    std::vector<Field> columns;
    std::vector<QStringList> rows; // raw cells
    std::vector<int> lines;        // line number of each row
};

// Lines beginning with '#' are comments where the caller allows them (amendments).
bool readTsv(const QString &path, TsvTable &table, QString *error, bool comments = false)
{
    // Comment and blank lines are skipped only when comments is true; elsewhere they are data and
    // must have as many cells as the header.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    // Drops a UTF-8 byte order mark, which would otherwise stick to the first column name and make
    // it unknown.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("%1: not valid UTF-8").arg(path);
        return false;
    }
    // Splitting on LF and dropping the empty piece after a final line end turns "a\n" into one
    // line. An empty file leaves no lines and fails below as having no header.
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        // CRLF files are accepted by cutting the carriage return from each line.
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    qsizetype header = 0;
    while (comments && header < lines.size() && (lines[header].startsWith(u'#') || lines[header].isEmpty()))
        ++header;
    if (header == lines.size()) {
        *error = QStringLiteral("%1: no header line").arg(path);
        return false;
    }
    lines.remove(0, header); // the header is line 1 of what remains
    const int lineOffset = int(header);
    for (const QString &name : lines.first().split(u'\t')) {
        const std::optional<Field> field = fieldByName(name);
        if (!field) {
            *error = QStringLiteral("%1:%2: unknown column \"%3\"").arg(path).arg(lineOffset + 1).arg(name);
            return false;
        }
        // A repeated column is rejected, so each field has a single source cell.
        if (std::find(table.columns.begin(), table.columns.end(), *field) != table.columns.end()) {
            *error = QStringLiteral("%1:%2: column \"%3\" appears twice").arg(path).arg(lineOffset + 1).arg(name);
            return false;
        }
        table.columns.push_back(*field);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // In a file read without comments, a blank line splits into one empty cell; it passes the
        // count check only when the header has one column.
        if (comments && (lines[i].startsWith(u'#') || lines[i].isEmpty()))
            continue;
        QStringList cells = lines[i].split(u'\t');
        if (size_t(cells.size()) != table.columns.size()) {
            *error = QStringLiteral("%1:%2: %3 cells, the header has %4")
                         .arg(path)
                         .arg(lineOffset + i + 1)
                         .arg(cells.size())
                         .arg(table.columns.size());
            return false;
        }
        table.rows.push_back(std::move(cells));
        table.lines.push_back(lineOffset + int(i + 1));
    }
    return true;
}

// Index of the field among the header columns, or -1 when the file lacks it.
qsizetype columnOf(const TsvTable &table, Field field)
{
    const auto found = std::find(table.columns.begin(), table.columns.end(), field);
    return found == table.columns.end() ? -1 : found - table.columns.begin();
}

// Applies the amendments of a maintainer's file to the rows of a station list:
// each amendment names one row by its 电台地址 and gives new cells for it; an
// empty cell keeps the list's value. An address that names no row or several
// is an error, so amendments cannot go stale silently.
bool amend(TsvTable &table, const QString &tablePath, const QString &amendPath, QString *error)
{
    TsvTable amendments;
    if (!readTsv(amendPath, amendments, error, true))
        return false;
    // The address is the key that joins an amendment row to a table row, so both files must have
    // it.
    const qsizetype key = columnOf(amendments, Field::Address);
    const qsizetype tableKey = columnOf(table, Field::Address);
    if (key < 0 || tableKey < 0) {
        *error = QStringLiteral("%1 and %2 both need the column \"%3\"")
                     .arg(tablePath, amendPath, fieldName(Field::Address));
        return false;
    }
    // Maps each amendment column to its table column. Every amendment column must exist in the
    // table, including the address column itself, whose cell writes back the same address.
    std::vector<qsizetype> targets(amendments.columns.size(), -1);
    for (size_t c = 0; c < amendments.columns.size(); ++c) {
        targets[c] = columnOf(table, amendments.columns[c]);
        if (targets[c] < 0) {
            *error = QStringLiteral("%1: column \"%2\" is not in %3")
                         .arg(amendPath, fieldName(amendments.columns[c]), tablePath);
            return false;
        }
    }
    // Rows are indexed by the raw, still escaped address text, so an amendment must spell the
    // address exactly as the table file does.
    QHash<QString, QList<size_t>> rowsByAddress;
    for (size_t r = 0; r < table.rows.size(); ++r)
        rowsByAddress[table.rows[r][tableKey]].append(r);
    QSet<QString> amended;
    for (size_t a = 0; a < amendments.rows.size(); ++a) {
        const QStringList &cells = amendments.rows[a];
        const QString where = QStringLiteral("%1:%2: ").arg(amendPath).arg(amendments.lines[a]);
        // Zero or several matches is an error; the index is built once, which holds because the
        // only address cell an amendment writes is the same address it matched.
        const QList<size_t> matches = rowsByAddress.value(cells[key]);
        if (matches.size() != 1) {
            *error = where + QStringLiteral("%1 rows of %2 have this address").arg(matches.size()).arg(tablePath);
            return false;
        }
        // The set is per amendment file, so a later --amend file may amend the same address again,
        // and it sees the earlier file's changes.
        if (amended.contains(cells[key])) {
            *error = where + QStringLiteral("the address is amended twice");
            return false;
        }
        amended.insert(cells[key]);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // An empty cell keeps the table's value, so an amendment cannot blank a field, but a
            // \N cell is copied and can make it null.
            if (!cells[c].isEmpty())
                table.rows[matches.first()][targets[c]] = cells[c];
        }
    }
    return true;
}

// Any cell that is exactly \N marks the file as a dump, in which an empty cell means empty text.
// build checks this after the amendments, so an amendment's \N also counts.
bool hasNullCell(const TsvTable &table)
{
    for (const QStringList &row : table.rows) {
        if (row.contains(kNullCell))
            return true;
    }
    return false;
}

// Returns false with a message for bad input and throws OverlongText for a text past maxLength. A
// null cell, or an empty one under emptyIsNull or in a non-text field, leaves the field unset.
bool storeCell(Station &station, Field field, const QString &cell, bool emptyIsNull, QString *error)
{
    const FieldDef &def = fieldDef(field);
    if (cell == kNullCell || (cell.isEmpty() && (emptyIsNull || def.type != FieldType::Text)))
        return true; // stays null
    switch (def.type) {
    case FieldType::Text: {
        const std::optional<QString> text = unescaped(cell);
        if (!text) {
            *error = QStringLiteral("bad escape in \"%1\"").arg(def.name);
            return false;
        }
        // The length is measured after unescaping, in QString units, so the two-character \t
        // counts as one.
        if (text->size() > def.maxLength)
            throw OverlongText{QStringLiteral("\"%1\" is longer than %2 characters").arg(def.name).arg(def.maxLength)};
        station.setText(field, *text);
        return true;
    }
    case FieldType::DateTime: {
        const std::optional<CdsDateTime> value = parseDateTime(cell);
        if (!value) {
            *error = QStringLiteral("\"%1\" is not a date-time YYYY-MM-DDTHH:MM:SS[.mmm]: %2").arg(def.name, cell);
            return false;
        }
        station.setDateTime(field, *value);
        return true;
    }
    case FieldType::Int32: {
        bool ok = false;
        // toInt rejects non-digits and values outside 32 bits. The extra checks also refuse a
        // leading + and surrounding spaces, which appendCell never writes.
        const int value = cell.toInt(&ok, 10);
        if (!ok || cell.startsWith(u'+') || cell.trimmed() != cell) {
            *error = QStringLiteral("\"%1\" is not a 32-bit integer: %2").arg(def.name, cell);
            return false;
        }
        station.setInterval(value);
        return true;
    }
    }
    return true;
}

int build(const QStringList &args)
{
    QStringList paths;
    QStringList amendments;
    EmptyCells empty = EmptyCells::Auto;
    bool skipOverlong = false;
    // --amend takes the next argument as its file. Any other unknown word, or a trailing --amend
    // with no file, is kept as a path, which then fails the two-path check.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == u"--amend" && i + 1 < args.size())
            amendments.append(args[++i]);
        else if (arg == u"--skip-overlong")
            skipOverlong = true;
        else if (arg == u"--empty-null")
            empty = EmptyCells::Null;
        else if (arg == u"--empty-text")
            empty = EmptyCells::Text;
        else
            paths.append(arg);
    }
    if (paths.size() != 2)
        return fail(QStringLiteral("usage: kescat build STATIONS.tsv OUT.cds [--empty-null|--empty-text] "
                                   "[--skip-overlong] [--amend FILE.tsv]..."),
                    2);
    TsvTable table;
    QString error;
    if (!readTsv(paths[0], table, &error))
        return fail(error);
    for (const QString &amendPath : amendments) {
        if (!amend(table, paths[0], amendPath, &error))
            return fail(error);
    }
    // For example, without --empty options, a file with no \N cell reads empty cells as null; one
    // \N anywhere makes empty text cells empty texts.
    const bool emptyIsNull = empty == EmptyCells::Null || (empty == EmptyCells::Auto && !hasNullCell(table));
    std::vector<Station> rows;
    rows.reserve(table.rows.size());
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const QString where = QStringLiteral("%1:%2: ").arg(paths[0]).arg(table.lines[r]);
        Station station;
        // A failed cell ends the whole build. An overlong text drops only its own row, and the
        // partly filled Station is discarded.
        try {
            for (size_t c = 0; c < table.columns.size(); ++c) {
                if (!storeCell(station, table.columns[c], table.rows[r][c], emptyIsNull, &error))
                    return fail(where + error);
            }
        } catch (const OverlongText &overlong) {
            if (!skipOverlong)
                return fail(where + overlong.message);
            QTextStream(stderr) << "kescat: " << where << overlong.message << ": row left out\n";
            continue;
        }
        rows.push_back(std::move(station));
    }
    // The file is saved only after every row is built, so no output file is written when any row
    // fails.
    if (!CdsFormat::save(paths[1], rows, &error))
        return fail(error);
    return 0;
}

// --- filter -----------------------------------------------------------------

int filter(const QStringList &args)
{
    // --case-insensitive may appear anywhere among the arguments; every other word is positional.
    QStringList positional;
    bool caseInsensitive = false;
    for (const QString &arg : args) {
        if (arg == u"--case-insensitive")
            caseInsensitive = true;
        else
            positional.append(arg);
    }
    if (positional.size() != 2)
        return fail(QStringLiteral("usage: kescat filter FILE.cds 'EXPR' [--case-insensitive]"), 2);
    StationTable table;
    if (!table.load(positional[0]))
        return fail(table.errorString());
    // Case folding is set before the filter expression is given to the table.
    table.setCaseInsensitive(caseInsensitive);
    // A filter that does not parse exits with 2, which the help text promises to callers.
    if (!table.setFilter(positional[1]))
        return fail(table.errorString(), 2);
    table.setFiltered(true);
    QString out;
    // With setFiltered on, count and viewRow cover only the matching rows, in table order.
    for (int row = 0; row < table.count(); ++row) {
        const Station &station = table.viewRow(row);
        // A null name prints as \N and names are escaped, so a line feed inside a name cannot
        // split one row into two output lines.
        if (station.isNull(Field::Name))
            out += kNullCell;
        else
            appendEscaped(out, station.text(Field::Name));
        out += u'\n';
    }
    return writeStdout(out.toUtf8()) ? 0 : fail(QStringLiteral("cannot write the output"));
}

// Each command is registered by a static object at file scope; the usage text given here is the
// help shown for the command, so it must match what build parses.
const Command::Registration buildCommand({
    QStringLiteral("build"),
    QStringLiteral("build STATIONS.tsv OUT.cds [--empty-null|--empty-text] [--skip-overlong] [--amend FILE.tsv]...\n"
                   "      write a station table with the 20 standard columns from a TSV whose header\n"
                   "      names the columns (any order; missing columns are null). \\N is null; an\n"
                   "      empty cell is null unless the file has a \\N cell (then it is a dump and an\n"
                   "      empty cell is the empty text); the options force either reading. A text\n"
                   "      longer than its field is an error, or with --skip-overlong leaves its row out.\n"
                   "      --amend FILE.tsv: a TSV whose header names 电台地址 and the columns to change\n"
                   "      ('#' lines are comments); each line gives new cells for the one row with that\n"
                   "      address (an empty cell keeps the row's value). Applied in order, before the build."),
    build,
});

const Command::Registration dumpCommand({
    QStringLiteral("dump"),
    QStringLiteral("dump FILE.cds\n"
                   "      print the table as TSV: the file's columns in file order, \\N for null,\n"
                   "      \\\\ \\t \\n \\r inside texts, date-times YYYY-MM-DDTHH:MM:SS[.mmm]"),
    dump,
});

const Command::Registration filterCommand({
    QStringLiteral("filter"),
    QStringLiteral("filter FILE.cds 'EXPR' [--case-insensitive]\n"
                   "      print the 电台名称 of the rows matching the filter, in table order, one per\n"
                   "      line (escaped as in dump); exit status 2 when EXPR does not parse"),
    filter,
});

} // namespace
