/*
 * Parses a station-table packet and feeds it to a CdsSink. The packet holds a header, column
 * descriptors and table parameters, then each record as a status byte, a map of two state bits per
 * column and the values of present cells. Every byte is read through ByteCursor, whose bounds
 * checks, like the other format checks, throw Malformed. read() catches that and keeps the
 * message, so a damaged file ends as one error. Each column gets a ColumnCodec once, and the codec
 * decodes its cells into CdsCell values. ChangeLogMerger joins original, modified and deleted
 * records into finished rows for the sink.
 */
#include "catalogue/CdsReader.h"

#include "catalogue/Station.h"

#include <QDate>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace kes {

namespace {

constexpr quint32 kSignature = 0xBDE01996;
constexpr int kHeaderSize = 24;

// Record status bits, tested with &, so one record may carry several.
enum RowStatus : quint8 {
    Original = 0x01,
    Deleted = 0x02,
    Inserted = 0x04,
    Modified = 0x08,
    Unused = 0x20,
};

// Per-cell states from the null map. Only Present cells have bytes in the record.
enum CellState : quint8 {
    Present = 0,
    NullValue = 1,
    NotChanged = 2
};

struct Malformed {
    QString message;
};

// Bounds-checked little-endian reading over the packet.
class ByteCursor {
public:
    explicit ByteCursor(const QByteArray &data)
        : m_begin(reinterpret_cast<const uchar *>(data.constData()))
        , m_end(m_begin + data.size())
        , m_pos(m_begin)
    {
    }

    qsizetype offset() const { return m_pos - m_begin; }
    qsizetype remaining() const { return m_end - m_pos; }

    // Refuses negative and overlong counts before advancing. The returned pointer points into the
    // packet's own data.
    const uchar *take(qsizetype count, const char *what)
    {
        if (count < 0 || count > remaining())
            throw Malformed{QStringLiteral("文件在偏移 %1 处截断（读取%2）").arg(offset()).arg(QLatin1String(what))};
        const uchar *at = m_pos;
        m_pos += count;
        return at;
    }
    quint8 u8(const char *what) { return *take(1, what); }
    quint16 u16(const char *what) { return qFromLittleEndian<quint16>(take(2, what)); }
    quint32 u32(const char *what) { return qFromLittleEndian<quint32>(take(4, what)); }

    // Unsigned little-endian integer of 1, 2 or 4 bytes.
    quint32 prefix(int width, const char *what)
    {
        // Width 4 takes the default branch; codecFor only lets widths 1, 2 and 4 through for
        // varying columns.
        switch (width) {
        case 1: return u8(what);
        case 2: return u16(what);
        default: return u32(what);
        }
    }

private:
    const uchar *m_begin;
    const uchar *m_end;
    const uchar *m_pos;
};

QString utf16Text(const uchar *data, qsizetype bytes)
{
    // An odd last byte is dropped. memcpy copies the little-endian units as they are stored, which
    // matches host order only on little-endian machines, hence the swap below.
    const qsizetype units = bytes / 2;
    QString text(units, Qt::Uninitialized);
    std::memcpy(text.data(), data, units * 2);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    for (QChar &c : text)
        c = QChar(qFromLittleEndian(c.unicode()));
#endif
    return text;
}

// Fixed-width strings end at the first terminator.
qsizetype terminatedLength(const uchar *data, qsizetype bytes, int unit)
{
    // Scans whole units only. In 2-byte units, 'A' 0 0 0 gives 2. Without a terminator, 7 bytes
    // give 6, leaving out the odd byte.
    for (qsizetype i = 0; i + unit <= bytes; i += unit) {
        if (data[i] == 0 && (unit == 1 || data[i + 1] == 0))
            return i;
    }
    return bytes - bytes % unit;
}

// Sign-extends the stored width to 64 bits, so the byte 0xFF gives -1. The default branch covers
// width 8, the last size that isIntegerSize admits.
qint64 signedValue(const uchar *p, int size)
{
    switch (size) {
    case 1: return static_cast<qint8>(p[0]);
    case 2: return qFromLittleEndian<qint16>(p);
    case 4: return qFromLittleEndian<qint32>(p);
    default: return qFromLittleEndian<qint64>(p);
    }
}

quint64 unsignedValue(const uchar *p, int size)
{
    switch (size) {
    case 1: return p[0];
    case 2: return qFromLittleEndian<quint16>(p);
    case 4: return qFromLittleEndian<quint32>(p);
    default: return qFromLittleEndian<quint64>(p);
    }
}

bool isIntegerSize(int size)
{
    return size == 1 || size == 2 || size == 4 || size == 8;
}

// How one column's values are laid out and decoded.
struct ColumnCodec {
    enum Decode : quint8 {
        Skip,
        SignedInt,
        UnsignedInt,
        Boolean,
        Double,
        Single,
        DateDays,
        TimeMs,
        Stamp,
        Ansi,
        Utf16,
        RawBytes
    };
    Decode decode = Skip;
    bool varying = false;
    int size = 0; // fixed value size or prefix width
};

ColumnCodec codecFor(const CdsColumn &column)
{
    // Type bits outside the base mask and the varying flag make the whole file unreadable, not
    // just the column skipped.
    if (column.type & ~(CdsColumn::kBaseMask | CdsColumn::kVarying))
        throw Malformed{QStringLiteral("列“%1”的类型 0x%2 不受支持").arg(column.name).arg(column.type, 0, 16)};
    const int base = column.baseType();
    const int size = column.size;
    ColumnCodec codec;
    codec.varying = column.isVarying();
    codec.size = size;
    if (codec.varying) {
        // For a varying column, size is the width of its length prefix, not of its values.
        if (size != 1 && size != 2 && size != 4)
            throw Malformed{QStringLiteral("列“%1”的长度前缀宽度 %2 无效").arg(column.name).arg(size)};
        // Other varying bases decode as Skip, which decodeVarying still stores as bytes after
        // consuming the value.
        codec.decode = base == CdsColumn::Unicode      ? ColumnCodec::Utf16
                       : base == CdsColumn::AnsiString ? ColumnCodec::Ansi
                       : base == CdsColumn::Bytes      ? ColumnCodec::RawBytes
                                                       : ColumnCodec::Skip;
        return codec;
    }
    if (base >= 12 && base <= 15) // nested records, arrays, tables, references
        throw Malformed{QStringLiteral("列“%1”的类型 %2 不受支持").arg(column.name).arg(base)};
    switch (base) {
    // Unexpected sizes fall back to Skip, which still consumes size bytes, so the values that
    // follow stay aligned.
    case CdsColumn::Int: codec.decode = isIntegerSize(size) ? ColumnCodec::SignedInt : ColumnCodec::Skip; break;
    case CdsColumn::UInt: codec.decode = isIntegerSize(size) ? ColumnCodec::UnsignedInt : ColumnCodec::Skip; break;
    case CdsColumn::Bool:
        codec.decode = (size == 1 || size == 2 || size == 4) ? ColumnCodec::Boolean : ColumnCodec::Skip;
        break;
    case CdsColumn::Float:
        codec.decode = size == 8 ? ColumnCodec::Double : size == 4 ? ColumnCodec::Single : ColumnCodec::Skip;
        break;
    case CdsColumn::Date: codec.decode = size == 4 ? ColumnCodec::DateDays : ColumnCodec::Skip; break;
    case CdsColumn::Time: codec.decode = size == 4 ? ColumnCodec::TimeMs : ColumnCodec::Skip; break;
    case CdsColumn::TimeStamp: codec.decode = size == 8 ? ColumnCodec::Stamp : ColumnCodec::Skip; break;
    case CdsColumn::AnsiString: codec.decode = ColumnCodec::Ansi; break;
    case CdsColumn::Unicode: codec.decode = ColumnCodec::Utf16; break;
    case CdsColumn::Bytes: codec.decode = ColumnCodec::RawBytes; break;
    default: codec.decode = ColumnCodec::Skip; break;
    }
    return codec;
}

// A date outside CdsDateTime's range is a format error, not a null cell.
void setDateTime(CdsCell &cell, std::optional<CdsDateTime> value, const CdsColumn &column)
{
    if (!value)
        throw Malformed{QStringLiteral("列“%1”的日期时间超出范围").arg(column.name)};
    cell.kind = CdsCell::DateTime;
    cell.integer = value->msecs;
}

void decodeFixed(const ColumnCodec &codec, const uchar *p, const CdsColumn &column, CdsCell &cell)
{
    switch (codec.decode) {
    case ColumnCodec::SignedInt:
        cell.kind = CdsCell::Integer;
        cell.integer = signedValue(p, codec.size);
        break;
    case ColumnCodec::UnsignedInt: {
        const quint64 value = unsignedValue(p, codec.size);
        // Values above qint64's maximum become reals, keeping their magnitude at the cost of
        // precision. StationSink refuses reals for integer fields.
        if (value > quint64(std::numeric_limits<qint64>::max())) {
            cell.kind = CdsCell::Real;
            cell.real = static_cast<double>(value);
        } else {
            cell.kind = CdsCell::Integer;
            cell.integer = static_cast<qint64>(value);
        }
        break;
    }
    case ColumnCodec::Boolean:
        cell.kind = CdsCell::Boolean;
        cell.integer = unsignedValue(p, codec.size) != 0;
        break;
    case ColumnCodec::Double:
        cell.kind = CdsCell::Real;
        cell.real = qFromLittleEndian<double>(p);
        break;
    case ColumnCodec::Single:
        cell.kind = CdsCell::Real;
        cell.real = qFromLittleEndian<float>(p);
        break;
    case ColumnCodec::DateDays: {
        // Days since 0001-01-01, counted from 1.
        const qint64 days = qFromLittleEndian<qint32>(p);
        // Shifts the count to days from 1899-12-30, the origin fromDays is given here. Day 1
        // becomes daysTo(0001-01-01), a negative count.
        const qint64 fromEpoch = QDate(1899, 12, 30).daysTo(QDate(1, 1, 1)) + days - 1;
        setDateTime(cell, CdsDateTime::fromDays(static_cast<double>(fromEpoch)), column);
        break;
    }
    case ColumnCodec::TimeMs: {
        const qint32 ms = qFromLittleEndian<qint32>(p);
        // A time must lie within one day. The cell keeps the raw millisecond count.
        if (ms < 0 || ms >= CdsDateTime::kMsPerDay)
            throw Malformed{QStringLiteral("列“%1”的时间超出范围").arg(column.name)};
        cell.kind = CdsCell::DateTime;
        cell.integer = ms;
        break;
    }
    case ColumnCodec::Stamp: setDateTime(cell, CdsDateTime::fromDays(qFromLittleEndian<double>(p)), column); break;
    case ColumnCodec::Ansi:
        cell.kind = CdsCell::Text;
        // Fixed-width strings are padded: the value ends at the first zero unit, or else fills the
        // column.
        cell.text = decodeAnsiText(QByteArrayView(p, terminatedLength(p, codec.size, 1)));
        break;
    case ColumnCodec::Utf16:
        cell.kind = CdsCell::Text;
        cell.text = utf16Text(p, terminatedLength(p, codec.size, 2));
        break;
    case ColumnCodec::RawBytes:
    // Skipped columns still keep their bytes, which a text field can take through decodeAnsiText.
    case ColumnCodec::Skip:
        cell.kind = CdsCell::Bytes;
        cell.bytes = QByteArray(reinterpret_cast<const char *>(p), codec.size);
        break;
    }
}

void decodeVarying(const ColumnCodec &codec, ByteCursor &in, const CdsColumn &column, CdsCell &cell)
{
    const quint32 length = in.prefix(codec.size, "值长度");
    // Checked before take() so the message names the column; take() would refuse the length as
    // well.
    if (length > quint32(in.remaining()))
        throw Malformed{
            QStringLiteral("列“%1”的值长度 %2 超出文件（偏移 %3）").arg(column.name).arg(length).arg(in.offset())};
    const uchar *p = in.take(length, "值");
    switch (codec.decode) {
    case ColumnCodec::Utf16:
        // UTF-16 values need whole units. An odd length fails the file, unlike fixed-width text,
        // where the odd byte is dropped.
        if (length % 2)
            throw Malformed{QStringLiteral("列“%1”的 UTF-16 文本长度 %2 为奇数（偏移 %3）")
                                .arg(column.name)
                                .arg(length)
                                .arg(in.offset())};
        cell.kind = CdsCell::Text;
        cell.text = utf16Text(p, length);
        break;
    case ColumnCodec::Ansi:
        cell.kind = CdsCell::Text;
        cell.text = decodeAnsiText(QByteArrayView(p, length));
        break;
    default:
        cell.kind = CdsCell::Bytes;
        cell.bytes = QByteArray(reinterpret_cast<const char *>(p), length);
        break;
    }
}

// Each parameter is a one-byte name length, the name, a two-byte value length, a two-byte type and
// then the value. Names and values stay raw bytes.
QList<CdsColumn::Param> readParams(ByteCursor &in)
{
    const quint16 count = in.u16("参数个数");
    QList<CdsColumn::Param> params;
    for (int i = 0; i < count; ++i) {
        CdsColumn::Param param;
        const quint8 nameLength = in.u8("参数名长度");
        param.name = QByteArray(reinterpret_cast<const char *>(in.take(nameLength, "参数名")), nameLength);
        const quint16 valueLength = in.u16("参数值长度");
        param.type = in.u16("参数类型");
        param.value = QByteArray(reinterpret_cast<const char *>(in.take(valueLength, "参数值")), valueLength);
        params.append(std::move(param));
    }
    return params;
}

CdsColumn readColumn(ByteCursor &in)
{
    CdsColumn column;
    const quint8 nameLength = in.u8("列名长度");
    // Column names are UTF-8 with a one-byte length, and StationSink matches fields by this name.
    column.name = QString::fromUtf8(reinterpret_cast<const char *>(in.take(nameLength, "列名")), nameLength);
    column.size = in.u16("字段大小");
    column.type = in.u16("字段类型");
    column.attributes = in.u16("字段属性");
    column.params = readParams(in);
    return column;
}

// Puts change-log records together into the rows they stand for.
class ChangeLogMerger {
public:
    ChangeLogMerger(CdsSink &sink, int &merged)
        : m_sink(sink)
        , m_merged(merged)
    {
    }

    // A held original is never emitted itself. It only lends unchanged cells to a modified record,
    // and it is counted as merged when dropped. Deleted or unused records flush a waiting modified
    // record and are counted. Records with none of the bits tested here go straight to the sink.
    // Cells are copied when held because read() reuses the vector for the next record.
    void record(quint8 status, std::vector<CdsCell> &cells, const std::vector<quint8> &states)
    {
        if (status & (Deleted | Unused)) {
            flush();
            dropOriginal();
            ++m_merged;
            return;
        }
        if (status & Original) {
            flush();
            dropOriginal();
            m_original = cells;
            return;
        }
        const bool hasUnchanged = std::find(states.begin(), states.end(), NotChanged) != states.end();
        // Original first, then modified. For example, an original with name A and interval 5,
        // followed by a modified record with name B and a NotChanged interval, gives one row with
        // B and 5, and adds 1 to the merged count.
        if ((status & Modified) && m_original) {
            fillUnchanged(cells, states, *m_original);
            m_original.reset();
            ++m_merged;
            emitRow(cells);
            return;
        }
        flush();
        dropOriginal();
        // A modified record with no NotChanged cell is complete and needs no original.
        if ((status & Modified) && hasUnchanged) {
            // The original may follow its modified record: wait for it.
            m_modified = cells;
            m_modifiedStates = states;
            return;
        }
        emitRow(cells);
    }

    // A modified record waiting for its original.
    bool takeOriginalFor(std::vector<CdsCell> &original)
    {
        // read() calls this for every original record before record(). An original that follows a
        // waiting modified record completes it instead of being held.
        if (!m_modified)
            return false;
        std::vector<CdsCell> cells = std::move(*m_modified);
        m_modified.reset();
        fillUnchanged(cells, m_modifiedStates, original);
        ++m_merged;
        emitRow(cells);
        return true;
    }

    // A modified record still waiting goes out alone, with its NotChanged cells left null. A held
    // original is dropped.
    void finish()
    {
        flush();
        dropOriginal();
    }

private:
    static void fillUnchanged(std::vector<CdsCell> &cells, const std::vector<quint8> &states,
                              const std::vector<CdsCell> &original)
    {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (states[i] == NotChanged)
                cells[i] = original[i];
        }
    }

    void dropOriginal()
    {
        if (m_original) {
            m_original.reset();
            ++m_merged;
        }
    }

    void flush()
    {
        if (!m_modified)
            return;
        std::vector<CdsCell> cells = std::move(*m_modified);
        m_modified.reset();
        emitRow(cells);
    }

    // A sink refusal becomes Malformed, which ends read() with the sink's message.
    void emitRow(std::vector<CdsCell> &cells)
    {
        QString error;
        if (!m_sink.row(cells, &error))
            throw Malformed{error};
    }

    // m_merged refers to the reader's counter, so the count outlives the merger.
    CdsSink &m_sink;
    int &m_merged;
    std::optional<std::vector<CdsCell>> m_original;
    std::optional<std::vector<CdsCell>> m_modified;
    std::vector<quint8> m_modifiedStates;
};

} // namespace

// Tries strict UTF-8 first. Any invalid sequence sends the whole value to GB18030 when Qt has that
// codec; otherwise the UTF-8 result, with replacement characters, is kept.
QString decodeAnsiText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    if (gb18030.isValid())
        return gb18030.decode(bytes);
    return text;
}

bool CdsReader::read(const QByteArray &packet, CdsSink &sink)
{
    // Each call starts clean, so one reader can read several packets.
    m_error.clear();
    m_merged = 0;
    try {
        ByteCursor in(packet);
        // Too short for the fixed header. The cursor would throw too, but with a less telling
        // message.
        if (packet.size() < kHeaderSize)
            throw Malformed{QStringLiteral("文件太短，不是数据包（%1 字节）").arg(packet.size())};
        if (in.u32("签名") != kSignature)
            throw Malformed{QStringLiteral("文件签名错误，不是电台数据包")};
        in.u16("主版本");
        in.u16("次版本");
        const quint32 headerSize = in.u32("头部大小");
        const quint16 columnCount = in.u16("列数");
        const quint32 rowCount = in.u32("行数");
        in.u32("数据集属性");
        in.u16("头部值");
        if (headerSize < kHeaderSize || headerSize > quint32(packet.size()))
            throw Malformed{QStringLiteral("头部大小 %1 无效").arg(headerSize)};
        // Skips header bytes beyond the fixed 24. The column check that follows assumes at least 9
        // bytes per column: name length (1), size (2), type (2), attributes (2) and parameter
        // count (2).
        in.take(headerSize - kHeaderSize, "头部");
        // Each column needs at least 9 bytes: a larger count cannot be real.
        if (columnCount > kMaxColumns || qint64(columnCount) * 9 > in.remaining())
            throw Malformed{QStringLiteral("列数 %1 不合理").arg(columnCount)};

        QList<CdsColumn> columns;
        std::vector<ColumnCodec> codecs;
        for (int i = 0; i < columnCount; ++i) {
            columns.append(readColumn(in));
            codecs.push_back(codecFor(columns.last()));
        }
        readParams(in); // table-level parameters: none that matter here

        // Two bits per column, so 20 columns take 5 bytes.
        const qsizetype nullMapBytes = (2 * columnCount + 7) / 8;
        // Each record needs at least its status byte and null map, so a larger row count cannot
        // fit. This check also bounds the capacity StationSink reserves.
        if (qint64(rowCount) * (1 + nullMapBytes) > in.remaining())
            throw Malformed{QStringLiteral("行数 %1 超出文件大小").arg(rowCount)};
        if (!sink.columns(columns, rowCount, &m_error))
            return false;

        ChangeLogMerger merger(sink, m_merged);
        // Allocated once and refilled for each record; every cell is reset to Null before its
        // state is read.
        std::vector<CdsCell> cells(columnCount);
        std::vector<quint8> states(columnCount);
        for (quint32 r = 0; r < rowCount; ++r) {
            const quint8 status = in.u8("行状态");
            const uchar *nullMap = in.take(nullMapBytes, "空值表");
            for (int c = 0; c < columnCount; ++c) {
                CdsCell &cell = cells[c];
                cell.kind = CdsCell::Null;
                // Column c uses bits (c % 4) * 2 of byte c / 4. Column 5 reads bits 2 and 3 of
                // byte 1, as CdsFormat writes them.
                states[c] = (nullMap[c / 4] >> ((c % 4) * 2)) & 3;
                if (states[c] != Present)
                    continue;
                const ColumnCodec &codec = codecs[c];
                if (codec.varying)
                    decodeVarying(codec, in, columns[c], cell);
                else
                    decodeFixed(codec, in.take(codec.size, "值"), columns[c], cell);
            }
            if ((status & Original) && merger.takeOriginalFor(cells))
                continue;
            merger.record(status, cells, states);
        }
        // Flushes a modified record still waiting at the end of the packet, and drops any held
        // original.
        merger.finish();
        return true;
    } catch (const Malformed &fault) {
        m_error = fault.message;
        return false;
    }
}

} // namespace kes
