#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace kes {

// Column descriptor of a client-dataset data packet.
struct CdsColumn {
    struct Param {
        QByteArray name;  // e.g. "WIDTH"
        quint16 type = 0; // 2 = unsigned integer
        QByteArray value; // raw little-endian bytes
    };

    enum BaseType : int {
        Int = 1,
        UInt = 2,
        Bool = 3,
        Float = 4,
        Bcd = 5,
        Date = 6,
        Time = 7,
        TimeStamp = 8,
        AnsiString = 9,
        Unicode = 10,
        Bytes = 11,
    };
    static constexpr quint16 kVarying = 0x40;
    static constexpr quint16 kBaseMask = 0x3F;

    QString name;
    quint16 size = 0; // fixed: value size; varying: byte width of the length prefix
    quint16 type = 0;
    quint16 attributes = 0;
    QList<Param> params;

    int baseType() const { return type & kBaseMask; }
    bool isVarying() const { return type & kVarying; }
};

// One decoded value. Texts of both string kinds arrive as Text.
struct CdsCell {
    enum Kind : quint8 {
        Null,
        Text,
        Integer,
        Real,
        Boolean,
        DateTime,
        Bytes
    };
    Kind kind = Null;
    QString text;       // Text
    QByteArray bytes;   // Bytes: unknown types and byte fields, raw
    qint64 integer = 0; // Integer, Boolean (0/1), DateTime (ms since 1899-12-30)
    double real = 0;    // Real
};

// Receives what a reader decodes: the columns once, then each data row.
class CdsSink {
public:
    virtual ~CdsSink() = default;
    // Return false (with a message) to stop reading. storedRecords: the
    // record count of the packet (change-log records included).
    virtual bool columns(const QList<CdsColumn> &columns, quint32 storedRecords, QString *error) = 0;
    // Cells in column order; the sink may move values out of them.
    virtual bool row(std::vector<CdsCell> &cells, QString *error) = 0;
};

// Decodes a client-dataset binary data packet generically: any column set, the
// field types of the format (fixed-size integers, booleans, doubles, dates and
// date-times, 1-, 2- or 4-byte-prefixed texts and bytes; unknown fixed types are
// skipped by size). Every read is bounds-checked: a malformed packet gives an
// error, never a read out of bounds.
//
// Change-log rows are merged as the dataset would merge them: deleted and unused
// records are dropped; an original record (status 1) paired with its modified
// record (status 8) gives one row whose "not changed" cells come from the
// original; an original without its modified partner is dropped; inserted
// records are data.
class CdsReader {
public:
    bool read(const QByteArray &packet, CdsSink &sink);
    QString errorString() const { return m_error; }
    // Change-log records that did not become rows of their own (last read).
    int mergedRecords() const { return m_merged; }

    static constexpr int kMaxColumns = 4096;

private:
    QString m_error;
    int m_merged = 0;
};

// Text from a file written elsewhere in an 8-bit encoding: UTF-8 when valid,
// otherwise GB18030 (the code page of the Windows program's users).
QString decodeAnsiText(QByteArrayView bytes);

} // namespace kes
