/*
 * Converts between a Delphi binary component stream and the DelphiObject tree. Reader descends the
 * bytes recursively from the signature through objects, properties and values, and Writer emits
 * the same grammar from a tree. Both report problems by throwing StreamError, which
 * DelphiStream::read and write catch and turn into nullopt or an empty array plus an optional
 * message. Objects, property lists, lists, sets and collections each end with a 0 byte, so a Null
 * value or empty name cannot stand where such an end may be read. Reader keeps scalar payloads
 * verbatim and records the flag prefix, so writing a tree it read reproduces the bytes up to the
 * end of the root object.
 */
#include "catalogue/DelphiStream.h"

#include <QtEndian>

namespace kes {

namespace {

// Carries the message from the point of failure to the read or write entry point; Reader's
// messages already include the byte offset.
struct StreamError {
    QString message;
};

// Size of the fixed payload of a scalar type, -1 for the variable kinds.
int fixedPayloadSize(DelphiValueType type)
{
    switch (type) {
    case DelphiValueType::Int8: return 1;
    case DelphiValueType::Int16: return 2;
    case DelphiValueType::Int32:
    case DelphiValueType::Single: return 4;
    case DelphiValueType::Int64:
    case DelphiValueType::Currency:
    case DelphiValueType::Date:
    case DelphiValueType::Double: return 8;
    case DelphiValueType::Extended: return 10;
    // Tags without a payload count as fixed with size 0, so callers read or write only the type
    // byte.
    case DelphiValueType::Null:
    case DelphiValueType::False:
    case DelphiValueType::True:
    case DelphiValueType::Nil: return 0;
    default: return -1;
    }
}

class Reader {
public:
    // Holds a reference to bytes, so the Reader must not outlive the array it was given.
    explicit Reader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    DelphiObject readStream()
    {
        // A stream shorter than the four signature bytes or with different ones fails here;
        // parsing starts right after them.
        if (!m_bytes.startsWith(DelphiStream::Signature))
            fail(QStringLiteral("not a component stream (no \"TPF0\" signature)"));
        m_pos = 4;
        // The root object is depth 0; any bytes after its closing 0 are left unread.
        return readObject(0);
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // m_pos is the offset where the failure was found, counted from the start including the
        // signature.
        throw StreamError{QStringLiteral("offset %1: %2").arg(m_pos).arg(what)};
    }

    void need(qint64 count, const char *what) const
    {
        // Compares against the remaining length instead of adding to m_pos, so a huge count cannot
        // overflow; a negative count from a length field fails too.
        if (count < 0 || count > m_bytes.size() - m_pos)
            fail(QStringLiteral("stream ends inside %1").arg(QLatin1String(what)));
    }

    // Does not advance; callers use it to test for a 0 terminator before committing to a read.
    quint8 peek() const
    {
        need(1, "a value");
        return quint8(m_bytes.at(m_pos));
    }

    quint8 readByte(const char *what)
    {
        need(1, what);
        return quint8(m_bytes.at(m_pos++));
    }

    QByteArray readBytes(qint64 count, const char *what)
    {
        need(count, what);
        const QByteArray bytes = m_bytes.mid(m_pos, count);
        m_pos += count;
        return bytes;
    }

    qint32 readInt32(const char *what)
    {
        need(4, what);
        const qint32 value = qFromLittleEndian<qint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return value;
    }

    QByteArray readShortString(const char *what)
    {
        const quint8 length = readByte(what);
        return readBytes(length, what);
    }

    // Bounds recursion: each child object, list element or collection item adds one level, and
    // more than MaxNesting levels fails instead of exhausting the stack.
    void enter(int depth) const
    {
        if (depth > DelphiStream::MaxNesting)
            fail(QStringLiteral("nesting deeper than %1 levels").arg(DelphiStream::MaxNesting));
    }

    DelphiObject readObject(int depth)
    {
        enter(depth);
        DelphiObject object;
        // A first byte with high nibble 0xF is the flag prefix rather than the class name's length
        // byte; only its low nibble holds flags, and prefixed remembers the prefix even when that
        // nibble is 0.
        if ((peek() & 0xF0) == 0xF0) {
            object.prefixed = true;
            object.flags = readByte("the object flags") & 0x0F;
            if (object.flags & DelphiObject::ChildPos) {
                // The ChildPos position is a full typed value standing between the prefix and the
                // class name.
                DelphiValue position = readValue(depth);
                if (!position.isInteger())
                    fail(QStringLiteral("child position is not an integer"));
                object.position = std::move(position);
            }
        }
        object.className = readShortString("the class name");
        if (object.className.isEmpty())
            fail(QStringLiteral("empty class name"));
        object.name = readShortString("the object name");
        object.properties = readProperties(depth);
        // After the property list's 0, children follow until another 0 ends the object; peek has
        // checked that byte exists, so the increment steps over it.
        while (peek() != 0)
            object.children.push_back(readObject(depth + 1));
        ++m_pos;
        return object;
    }

    std::vector<DelphiProperty> readProperties(int depth)
    {
        std::vector<DelphiProperty> properties;
        // A 0 where a name's length byte is expected ends the list, which is why a property cannot
        // have an empty name.
        while (peek() != 0) {
            DelphiProperty property;
            property.name = readShortString("a property name");
            property.value = readValue(depth);
            properties.push_back(std::move(property));
        }
        ++m_pos;
        return properties;
    }

    DelphiValue readValue(int depth)
    {
        enter(depth);
        // start lets an invalid type be reported at the offset of the type byte rather than after
        // it.
        const qint64 start = m_pos;
        // The null value (0) has no payload. Where a 0 byte ends a list or a
        // collection it is read as that end before a value is asked for, so
        // here it is a property's value.
        const quint8 typeByte = readByte("a value type");
        if (typeByte > quint8(DelphiValueType::Double)) {
            m_pos = start;
            fail(QStringLiteral("invalid value type %1").arg(typeByte));
        }
        DelphiValue value;
        value.type = DelphiValueType(typeByte);
        // Fixed-size kinds, including the payload-free ones, take exactly their byte count and
        // return early.
        const int fixed = fixedPayloadSize(value.type);
        if (fixed >= 0) {
            value.data = readBytes(fixed, "a number");
            return value;
        }
        switch (value.type) {
        case DelphiValueType::String:
        case DelphiValueType::Ident: value.data = readShortString("a short string"); break;
        case DelphiValueType::Binary:
        case DelphiValueType::LString:
        // Binary, LString and Utf8String share a signed 32-bit byte-count prefix; a negative count
        // fails in need.
        case DelphiValueType::Utf8String: value.data = readBytes(readInt32("a length"), "a long value"); break;
        case DelphiValueType::WString: {
            const qint64 characters = readInt32("a length");
            // The prefix counts UTF-16 characters, so 3 gives 6 bytes; widening to qint64 keeps
            // the doubling from overflowing, and a negative count becomes -1 so need fails.
            value.data = readBytes(characters < 0 ? -1 : 2 * characters, "a wide string");
            break;
        }
        case DelphiValueType::List:
            // Elements are read until a 0 byte, which is why a Null element cannot be represented
            // inside a list.
            while (peek() != 0)
                value.list.push_back(readValue(depth + 1));
            ++m_pos;
            break;
        case DelphiValueType::Set:
            // Set elements are short strings ended by an empty one, i.e. a 0 length byte.
            for (QByteArray name = readShortString("a set"); !name.isEmpty(); name = readShortString("a set"))
                value.set.push_back(name);
            break;
        case DelphiValueType::Collection: readCollection(value, depth); break;
        default: fail(QStringLiteral("unexpected value type %1").arg(typeByte));
        }
        return value;
    }

    void readCollection(DelphiValue &collection, int depth)
    {
        while (peek() != 0) {
            DelphiCollectionItem item;
            const auto next = DelphiValueType(peek());
            // An item may be preceded by an integer index of up to 32 bits; the byte after it must
            // be the List marker that opens the item's properties.
            if (next == DelphiValueType::Int8 || next == DelphiValueType::Int16 || next == DelphiValueType::Int32)
                item.order = readValue(depth + 1);
            if (readByte("a collection item") != quint8(DelphiValueType::List)) {
                // Steps back so the error offset points at the offending byte.
                --m_pos;
                fail(QStringLiteral("collection item does not start with a list marker"));
            }
            item.properties = readProperties(depth + 1);
            collection.items.push_back(std::move(item));
        }
        ++m_pos;
    }

    const QByteArray &m_bytes;
    // Offset of the next unread byte; it never passes m_bytes.size(), since every advance follows
    // a need or peek check.
    qint64 m_pos = 0;
};

class Writer {
public:
    // Output always starts with the four signature bytes, so a successful write is never empty.
    QByteArray writeStream(const DelphiObject &component)
    {
        m_out.append(DelphiStream::Signature, 4);
        writeObject(component);
        return m_out;
    }

private:
    // Unlike Reader's, these messages carry no offset.
    [[noreturn]] static void fail(const QString &what) { throw StreamError{what}; }

    void writeByte(quint8 byte) { m_out.append(char(byte)); }

    void writeInt32(qint32 value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        m_out.append(bytes, 4);
    }

    void writeShortString(const QByteArray &text)
    {
        // The single length byte limits short strings to 255 bytes; the message shows at most the
        // first 40 of them.
        if (text.size() > 255)
            fail(QStringLiteral("short string longer than 255 bytes: %1").arg(QString::fromLatin1(text.left(40))));
        writeByte(quint8(text.size()));
        m_out.append(text);
    }

    // count is written as the prefix and may differ from bytes.size(): WString passes its
    // character count.
    void writeLong(const QByteArray &bytes, qsizetype count)
    {
        if (count > std::numeric_limits<qint32>::max())
            fail(QStringLiteral("value longer than 2 GiB"));
        writeInt32(qint32(count));
        m_out.append(bytes);
    }

    void writeObject(const DelphiObject &object)
    {
        // The prefix is written when flags are set or the read stream had one, so a bare 0xF0
        // prefix survives a round trip.
        if (object.flags || object.prefixed) {
            writeByte(0xF0 | (object.flags & 0x0F));
            if (object.flags & DelphiObject::ChildPos) {
                // ChildPos without an integer position fails rather than producing a stream that
                // Reader would reject.
                if (!object.position || !object.position->isInteger())
                    fail(QStringLiteral("object %1 has the child-position flag but no position")
                             .arg(QString::fromLatin1(object.name)));
                writeValue(*object.position);
            }
        }
        if (object.className.isEmpty())
            fail(QStringLiteral("object without a class name"));
        writeShortString(object.className);
        writeShortString(object.name);
        writeProperties(object.properties);
        for (const DelphiObject &child : object.children)
            writeObject(child);
        writeByte(0);
    }

    void writeProperties(const std::vector<DelphiProperty> &properties)
    {
        for (const DelphiProperty &property : properties) {
            if (property.name.isEmpty())
                fail(QStringLiteral("property without a name"));
            writeShortString(property.name);
            writeValue(property.value);
        }
        // This 0 ends the property list; an empty name is refused above because its 0 length byte
        // would read back as this end.
        writeByte(0);
    }

    void writeValue(const DelphiValue &value)
    {
        const int fixed = fixedPayloadSize(value.type);
        // Tags above Double are refused, and fixed-size tags must hold exactly their payload size,
        // so an Int32 with 2 data bytes fails.
        if (quint8(value.type) > quint8(DelphiValueType::Double))
            fail(QStringLiteral("invalid value type %1").arg(quint8(value.type)));
        if (fixed >= 0 && value.data.size() != fixed)
            fail(QStringLiteral("value of type %1 needs %2 bytes").arg(quint8(value.type)).arg(fixed));
        writeByte(quint8(value.type));
        if (fixed >= 0) {
            m_out.append(value.data);
            return;
        }
        switch (value.type) {
        case DelphiValueType::String:
        case DelphiValueType::Ident: writeShortString(value.data); break;
        case DelphiValueType::Binary:
        case DelphiValueType::LString:
        case DelphiValueType::Utf8String: writeLong(value.data, value.data.size()); break;
        case DelphiValueType::WString:
            // An odd byte count cannot be expressed as a count of two-byte characters.
            if (value.data.size() % 2)
                fail(QStringLiteral("wide string with an odd byte count"));
            writeLong(value.data, value.data.size() / 2);
            break;
        case DelphiValueType::List:
            for (const DelphiValue &element : value.list) {
                // Its 0 byte would read back as the end of the list.
                if (element.type == DelphiValueType::Null)
                    fail(QStringLiteral("null value inside a list"));
                writeValue(element);
            }
            writeByte(0);
            break;
        case DelphiValueType::Set:
            for (const QByteArray &name : value.set) {
                // An empty name would be written as a 0 length byte, which is the set's
                // terminator.
                if (name.isEmpty())
                    fail(QStringLiteral("empty set element"));
                writeShortString(name);
            }
            writeByte(0);
            break;
        case DelphiValueType::Collection:
            for (const DelphiCollectionItem &item : value.items) {
                // A Null index would write a 0 byte, which Reader takes as the end of the
                // collection.
                if (item.order && item.order->type == DelphiValueType::Null)
                    fail(QStringLiteral("null value as a collection item index"));
                if (item.order)
                    writeValue(*item.order);
                // Every item gets the List marker that Reader requires after the optional index.
                writeByte(quint8(DelphiValueType::List));
                writeProperties(item.properties);
            }
            writeByte(0);
            break;
        default: break;
        }
    }

    QByteArray m_out;
};

} // namespace

// Returns nullopt on any failure and fills error only when it is non-null.
std::optional<DelphiObject> DelphiStream::read(const QByteArray &stream, QString *error)
{
    try {
        return Reader(stream).readStream();
    } catch (const StreamError &e) {
        if (error)
            *error = e.message;
        return std::nullopt;
    }
}

// An empty array means failure, since successful output holds at least the signature; error is set
// only when it is non-null.
QByteArray DelphiStream::write(const DelphiObject &component, QString *error)
{
    try {
        return Writer().writeStream(component);
    } catch (const StreamError &e) {
        if (error)
            *error = e.message;
        return {};
    }
}

} // namespace kes
