/*
 * Turns station-table packets into Station rows and back. Loading hands the packet to CdsReader
 * together with a StationSink. The sink first maps each column to a field by name and picks one
 * conversion per column, then turns each row's cells into a Station appended to the result. Saving
 * builds the whole packet in one buffer through PacketWriter: the header, one descriptor per field
 * in field order, then every row as a status byte, a two-bit null map and the non-null values. The
 * buffer is then handed to QSaveFile.
 */
#include "catalogue/CdsFormat.h"

#include "catalogue/CdsReader.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace kes {

namespace {

// --- reading -----------------------------------------------------------------

enum class Conversion : quint8 {
    Ignore,
    ToText,
    ToDateTime,
    ToInt
};

// Text fields take any column. Date-time fields take fixed-width time stamps, dates, times and
// floats, and the integer field takes fixed-width integers and booleans. Varying columns feed only
// text fields.
Conversion conversionFor(const CdsColumn &column, Field field)
{
    const int base = column.baseType();
    switch (fieldDef(field).type) {
    case FieldType::Text: return Conversion::ToText;
    case FieldType::DateTime:
        if (column.isVarying())
            return Conversion::Ignore;
        return (base == CdsColumn::TimeStamp || base == CdsColumn::Date || base == CdsColumn::Time
                || base == CdsColumn::Float)
                   ? Conversion::ToDateTime
                   : Conversion::Ignore;
    case FieldType::Int32:
        if (column.isVarying())
            return Conversion::Ignore;
        return (base == CdsColumn::Int || base == CdsColumn::UInt || base == CdsColumn::Bool) ? Conversion::ToInt
                                                                                              : Conversion::Ignore;
    }
    return Conversion::Ignore;
}

// Text is moved out, leaving the cell's string empty. Reals use 17 significant digits, so a double
// prints back to the same value. Byte values go through decodeAnsiText.
QString cellAsText(CdsCell &cell)
{
    switch (cell.kind) {
    case CdsCell::Text: return std::move(cell.text);
    case CdsCell::Integer: return QString::number(cell.integer);
    case CdsCell::Boolean: return cell.integer ? QStringLiteral("True") : QStringLiteral("False");
    case CdsCell::Real: return QString::number(cell.real, 'g', 17);
    case CdsCell::DateTime: return CdsDateTime{cell.integer}.toDateTime().toString(Qt::ISODateWithMs);
    case CdsCell::Bytes: return decodeAnsiText(cell.bytes);
    case CdsCell::Null: break;
    }
    return QString();
}

class StationSink : public CdsSink {
public:
    explicit StationSink(std::vector<Station> &rows)
        : m_rows(rows)
    {
    }

    bool columns(const QList<CdsColumn> &columns, quint32 storedRecords, QString *) override
    {
        // Bounded by the file size already; with the room a station table keeps
        // for rows added later.
        m_rows.reserve(CdsFormat::roomFor(storedRecords));
        // One target per column, indexed like the reader's cells; a column that is not mapped
        // keeps Ignore.
        m_targets.assign(columns.size(), Target{});
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const std::optional<Field> field = fieldByName(columns[i].name);
            if (!field || m_mapped[fieldIndex(*field)])
                continue; // unknown, or a second column of the same name
            m_targets[i] = {*field, conversionFor(columns[i], *field)};
            // A field counts as taken only when its column can be converted. With two columns of
            // one field's name, the first of an unusable type, the first is ignored and the second
            // still maps.
            m_mapped[fieldIndex(*field)] = m_targets[i].conversion != Conversion::Ignore;
        }
        return true;
    }

    bool row(std::vector<CdsCell> &cells, QString *error) override
    {
        Station station;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Target &target = m_targets[i];
            CdsCell &cell = cells[i];
            // Null cells and ignored columns leave the station's field untouched.
            if (target.conversion == Conversion::Ignore || cell.kind == CdsCell::Null)
                continue;
            if (!store(station, target, cell, error))
                return false;
        }
        m_rows.push_back(std::move(station));
        return true;
    }

private:
    struct Target {
        Field field = Field::Name;
        Conversion conversion = Conversion::Ignore;
    };

    bool store(Station &station, const Target &target, CdsCell &cell, QString *error)
    {
        switch (target.conversion) {
        case Conversion::ToText: station.setText(target.field, cellAsText(cell)); return true;
        case Conversion::ToDateTime: return storeDateTime(station, target.field, cell, error);
        case Conversion::ToInt:
            // Reals are refused even when they are whole, and so are values outside 32 bits: a
            // UInt cell of 3000000000 fails here. The row number in the message is the count of
            // stations accepted so far plus one. It can therefore differ from the record's place
            // in the file when change-log records were merged.
            if (cell.kind == CdsCell::Real || cell.integer < std::numeric_limits<qint32>::min()
                || cell.integer > std::numeric_limits<qint32>::max()) {
                *error = QStringLiteral("第 %1 行的“%2”超出 32 位整数范围")
                             .arg(m_rows.size() + 1)
                             .arg(fieldName(target.field));
                return false;
            }
            station.setInterval(static_cast<qint32>(cell.integer));
            return true;
        case Conversion::Ignore: break;
        }
        return true;
    }

    bool storeDateTime(Station &station, Field field, const CdsCell &cell, QString *error)
    {
        if (cell.kind == CdsCell::DateTime) {
            station.setDateTime(field, CdsDateTime{cell.integer});
            return true;
        }
        if (cell.kind == CdsCell::Real) {
            // A real is taken as a day count. When fromDays gives no value, the row fails.
            if (const std::optional<CdsDateTime> value = CdsDateTime::fromDays(cell.real)) {
                station.setDateTime(field, *value);
                return true;
            }
        }
        *error = QStringLiteral("第 %1 行的“%2”不是有效的日期时间").arg(m_rows.size() + 1).arg(fieldName(field));
        return false;
    }

    std::vector<Station> &m_rows;
    std::vector<Target> m_targets;
    // Which fields already have a usable column, one slot per field through fieldIndex.
    std::array<bool, kFieldCount> m_mapped{};
};

// --- writing -----------------------------------------------------------------

constexpr quint16 kTextType = CdsColumn::Unicode | CdsColumn::kVarying; // 0x004A
constexpr quint16 kDateTimeType = CdsColumn::TimeStamp;                 // 0x0008
constexpr quint16 kIntType = CdsColumn::Int;                            // 0x0001
// Two state bits per field, rounded up to whole bytes. With 20 fields that is (40 + 7) / 8 = 5
// bytes.
constexpr int kNullMapBytes = (2 * kFieldCount + 7) / 8;

class PacketWriter {
public:
    explicit PacketWriter(qsizetype expected) { m_out.reserve(expected); }

    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v) { raw(qToLittleEndian(v)); }
    void u32(quint32 v) { raw(qToLittleEndian(v)); }
    void bytes(const void *data, qsizetype size) { m_out.append(static_cast<const char *>(data), size); }
    template <typename T>
    void raw(T value)
    {
        bytes(&value, sizeof value);
    }
    // Moves the buffer out; the writer is empty afterwards.
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

// The header is exactly 24 bytes (4 + 2 + 2 + 4 + 2 + 4 + 4 + 2), matching the size it records.
// CdsReader reads the signature and the counts from the same places.
void writeHeader(PacketWriter &out, quint32 rowCount)
{
    out.u32(0xBDE01996);
    out.u16(1);  // major version
    out.u16(0);  // minor version
    out.u32(24); // header size
    out.u16(kFieldCount);
    out.u32(rowCount);
    out.u32(3);      // dataset attributes
    out.u16(0x026B); // as the original writer puts it
}

void writeColumn(PacketWriter &out, const FieldDef &def)
{
    const QByteArray name = def.name.toUtf8();
    // The name length is a single byte, as CdsReader reads it.
    out.u8(static_cast<quint8>(name.size()));
    out.bytes(name.constData(), name.size());
    switch (def.type) {
    case FieldType::Text:
        // For text, the size slot holds the width of the length prefix written before each value.
        // WIDTH counts bytes, two per UTF-16 unit, so a limit of 100 characters is written as 200.
        out.u16(static_cast<quint16>(def.prefixBytes));
        out.u16(kTextType);
        out.u16(0);
        out.u16(1); // one parameter: WIDTH, the maximum byte length
        out.u8(5);
        out.bytes("WIDTH", 5);
        out.u16(2); // value length
        out.u16(2); // unsigned integer
        out.u16(static_cast<quint16>(def.maxLength * 2));
        break;
    case FieldType::DateTime:
        // Date-times are 8-byte time stamps, which CdsReader reads back as a double day count.
        out.u16(8);
        out.u16(kDateTimeType);
        out.u16(0);
        out.u16(0);
        break;
    case FieldType::Int32:
        out.u16(4);
        out.u16(kIntType);
        out.u16(0);
        out.u16(0);
        break;
    }
}

void writeText(PacketWriter &out, const FieldDef &def, const QString &text)
{
    // Stations cut their texts when set; cutting here too keeps every file valid.
    QString cut;
    // Characters beyond maxLength are cut with truncatedText, and the byte count below is taken
    // from the cut value.
    const bool tooLong = text.size() > def.maxLength;
    if (tooLong)
        cut = truncatedText(text, def.maxLength);
    const QString &value = tooLong ? cut : text;
    const quint32 bytes = static_cast<quint32>(value.size() * 2);
    // This prefix width must match the one written in the column descriptor, because the reader
    // uses it to find where each value ends.
    if (def.prefixBytes == 1)
        out.u8(static_cast<quint8>(bytes));
    else
        out.u16(static_cast<quint16>(bytes));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // A QString holds UTF-16 in host order, so on little-endian hosts its buffer already is the
    // file's bytes. Big-endian hosts write each unit swapped.
    out.bytes(value.constData(), bytes);
#else
    for (QChar c : value)
        out.u16(c.unicode());
#endif
}

void writeRow(PacketWriter &out, const Station &station)
{
    // Status 0 carries no original, modified, deleted or unused bit, so CdsReader passes each such
    // row straight to its sink.
    out.u8(0); // unchanged: the saved table holds no change log
    std::array<quint8, kNullMapBytes> nullMap{};
    for (int i = 0; i < kFieldCount; ++i) {
        // Sets state 1 (null) in the field's two bits; field 5, for example, sets bit 2 of byte 1.
        // Present fields keep 0 and are the only ones followed by a value.
        if (station.isNull(static_cast<Field>(i)))
            nullMap[i / 4] |= quint8(1u << ((i % 4) * 2));
    }
    out.bytes(nullMap.data(), nullMap.size());
    for (int i = 0; i < kFieldCount; ++i) {
        const Field field = static_cast<Field>(i);
        if (station.isNull(field))
            continue;
        const FieldDef &def = fieldDef(field);
        switch (def.type) {
        case FieldType::Text: writeText(out, def, station.text(field)); break;
        case FieldType::DateTime: out.raw(qToLittleEndian(station.dateTime(field)->toDays())); break;
        case FieldType::Int32: out.raw(qToLittleEndian(*station.interval())); break;
        }
    }
}

} // namespace

CdsFormat::LoadResult CdsFormat::decode(const QByteArray &packet)
{
    LoadResult result;
    StationSink sink(result.rows);
    CdsReader reader;
    // The sink fills result.rows as records arrive. The merged count is kept even when reading
    // fails.
    result.ok = reader.read(packet, sink);
    result.mergedChangeLogRecords = reader.mergedRecords();
    if (!result.ok) {
        result.error = reader.errorString();
        // On failure, no partial rows are returned.
        result.rows.clear();
    }
    return result;
}

CdsFormat::LoadResult CdsFormat::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LoadResult result;
        result.error = QStringLiteral("无法打开文件 %1：%2").arg(path, file.errorString());
        return result;
    }
    LoadResult result = decode(file.readAll());
    if (!result.ok)
        result.error = QStringLiteral("%1：%2").arg(path, result.error);
    return result;
}

QByteArray CdsFormat::encode(const std::vector<Station> &rows)
{
    // Reserves about 300 bytes per row, plus 1024 for the header and columns.
    PacketWriter out(1024 + qsizetype(rows.size()) * 300);
    writeHeader(out, static_cast<quint32>(rows.size()));
    for (int i = 0; i < kFieldCount; ++i)
        writeColumn(out, fieldDef(static_cast<Field>(i)));
    // A zero parameter count, read by CdsReader as the table-level parameter list.
    out.u16(0); // no table-level parameters
    for (const Station &station : rows)
        writeRow(out, station);
    return out.take();
}

bool CdsFormat::save(const QString &path, const std::vector<Station> &rows, QString *error)
{
    const QByteArray packet = encode(rows);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and only commit() replaces the target. A short write
    // or a failed commit therefore leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(packet) != packet.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法保存文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace kes
