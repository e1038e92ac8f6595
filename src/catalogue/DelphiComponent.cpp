/*
 * Builds and interprets the values of a Delphi component tree. The static builders pick a stream
 * type tag and encode the payload as little-endian bytes, in the form DelphiValue stores them. The
 * to* accessors decode those bytes back into integers, doubles or text, chosen by the type tag.
 * The decoders expect data to hold the payload size of its type, which the stream reader's
 * fixed-size reads provide. DelphiObject keeps its properties in a vector in stream order, so
 * lookups are linear and a replaced property keeps its place.
 */
#include "catalogue/DelphiComponent.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace kes {

namespace {

// Encodes value in the byte order the stream stores numbers in; the array has exactly sizeof(T)
// bytes, so a qint16 of 300 gives the bytes 2C 01.
template <typename T>
QByteArray littleEndianBytes(T value)
{
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Reads sizeof(T) bytes from the front of bytes, so the caller must pass at least that many.
template <typename T>
T fromLittleEndianBytes(const QByteArray &bytes)
{
    return qFromLittleEndian<T>(bytes.constData());
}

// True when every UTF-16 unit is at most 0x7F, so toLatin1 later maps each character to one
// identical byte; an empty text counts as ASCII.
bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

// 80-bit x87 extended: sign, 15-bit exponent (bias 16383), 64-bit mantissa
// with an explicit integer bit.
double extendedToDouble(const QByteArray &bytes)
{
    const quint64 mantissa = qFromLittleEndian<quint64>(bytes.constData());
    const quint16 signExponent = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const int exponent = signExponent & 0x7FFF;
    const double sign = (signExponent & 0x8000) ? -1.0 : 1.0;
    // Multiplying by the sign keeps a negative zero as -0.0.
    if (exponent == 0 && mantissa == 0)
        return sign * 0.0;
    // An all-ones exponent is infinity or NaN; shifting out the explicit integer bit leaves only
    // the fraction, which is zero for infinity.
    if (exponent == 0x7FFF)
        return (mantissa << 1) ? std::nan("") : sign * HUGE_VAL;
    // The 64-bit mantissa is taken as a whole number, so the scale is the unbiased exponent minus
    // 63: 1.0 is stored as exponent 16383 with mantissa 0x8000000000000000, giving 2^63 * 2^-63 =
    // 1.
    return sign * std::ldexp(double(mantissa), exponent - 16383 - 63);
}

} // namespace

// Picks the narrowest signed type whose range holds value: 100 becomes Int8 with one byte, 200
// becomes Int16 (bytes C8 00), 70000 becomes Int32.
DelphiValue DelphiValue::integer(qint64 value)
{
    DelphiValue v;
    if (value >= -128 && value <= 127) {
        v.type = DelphiValueType::Int8;
        v.data = littleEndianBytes<qint8>(qint8(value));
    } else if (value >= -32768 && value <= 32767) {
        v.type = DelphiValueType::Int16;
        v.data = littleEndianBytes<qint16>(qint16(value));
    } else if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()) {
        v.type = DelphiValueType::Int32;
        v.data = littleEndianBytes<qint32>(qint32(value));
    } else {
        v.type = DelphiValueType::Int64;
        v.data = littleEndianBytes<qint64>(value);
    }
    return v;
}

// ASCII text is stored one byte per character, as String when it fits the one-byte length prefix
// (up to 255) and LString beyond that, so 300 ASCII characters give an LString; any non-ASCII
// character makes the whole text Utf8String.
DelphiValue DelphiValue::text(const QString &value)
{
    DelphiValue v;
    if (isAscii(value)) {
        v.data = value.toLatin1();
        v.type = v.data.size() <= 255 ? DelphiValueType::String : DelphiValueType::LString;
    } else {
        v.data = value.toUtf8();
        v.type = DelphiValueType::Utf8String;
    }
    return v;
}

DelphiValue DelphiValue::ident(const QByteArray &name)
{
    DelphiValue v;
    v.type = DelphiValueType::Ident;
    v.data = name;
    return v;
}

// Booleans carry no payload; the value lives in the type tag alone.
DelphiValue DelphiValue::boolean(bool value)
{
    DelphiValue v;
    v.type = value ? DelphiValueType::True : DelphiValueType::False;
    return v;
}

DelphiValue DelphiValue::binary(const QByteArray &bytes)
{
    DelphiValue v;
    v.type = DelphiValueType::Binary;
    v.data = bytes;
    return v;
}

// Copies the double's bit pattern into an integer so it can be stored little endian whatever the
// host's byte order.
DelphiValue DelphiValue::real(double value)
{
    DelphiValue v;
    v.type = DelphiValueType::Double;
    v.data = QByteArray(sizeof(double), Qt::Uninitialized);
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, v.data.data());
    return v;
}

bool DelphiValue::isInteger() const
{
    switch (type) {
    case DelphiValueType::Int8:
    case DelphiValueType::Int16:
    case DelphiValueType::Int32:
    case DelphiValueType::Int64: return true;
    default: return false;
    }
}

bool DelphiValue::isText() const
{
    switch (type) {
    case DelphiValueType::String:
    case DelphiValueType::LString:
    case DelphiValueType::WString:
    case DelphiValueType::Utf8String:
    case DelphiValueType::Ident: return true;
    default: return false;
    }
}

// Only the four integer tags yield a number; Single, Double, Currency and the others return
// nullopt here and are handled by toReal.
std::optional<qint64> DelphiValue::toInteger() const
{
    switch (type) {
    case DelphiValueType::Int8: return fromLittleEndianBytes<qint8>(data);
    case DelphiValueType::Int16: return fromLittleEndianBytes<qint16>(data);
    case DelphiValueType::Int32: return fromLittleEndianBytes<qint32>(data);
    case DelphiValueType::Int64: return fromLittleEndianBytes<qint64>(data);
    default: return std::nullopt;
    }
}

// Integer tags are tried first, so every integer value also converts; an Int64 beyond 2^53 may
// lose its low bits in the double.
std::optional<double> DelphiValue::toReal() const
{
    if (const auto whole = toInteger())
        return double(*whole);
    switch (type) {
    case DelphiValueType::Single: {
        const quint32 bits = fromLittleEndianBytes<quint32>(data);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return double(value);
    }
    case DelphiValueType::Double:
    // Date has the same eight-byte IEEE layout as Double and is returned as that raw number.
    case DelphiValueType::Date: {
        const quint64 bits = fromLittleEndianBytes<quint64>(data);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Currency is a 64-bit integer with four implied decimals: a stored 12345 reads as 1.2345.
    case DelphiValueType::Currency: return double(fromLittleEndianBytes<qint64>(data)) / 10000.0;
    case DelphiValueType::Extended: return extendedToDouble(data);
    default: return std::nullopt;
    }
}

QString DelphiValue::toText() const
{
    switch (type) {
    // Wide strings are UTF-16 code units of two little-endian bytes each; halving the size leaves
    // out a trailing odd byte.
    case DelphiValueType::WString: {
        QString text(data.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(data.constData() + 2 * i));
        return text;
    }
    case DelphiValueType::Utf8String: return QString::fromUtf8(data);
    case DelphiValueType::String:
    case DelphiValueType::LString:
    case DelphiValueType::Ident: {
        // A stateless UTF-8 pass comes first; any invalid sequence sets hasError and sends the
        // bytes to GB18030, and where that codec is unavailable Latin-1 maps each byte to one
        // character, so decoding always yields text.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(data);
        if (!utf8.hasError())
            return text;
        QStringDecoder gb18030("GB18030");
        return gb18030.isValid() ? QString(gb18030(data)) : QString::fromLatin1(data);
    }
    // Non-text tags give an empty string, the same as an empty text, so isText is what tells the
    // two apart.
    default: return {};
    }
}

// Linear search by exact byte-wise name, returning the first match or null; the pointer points
// into properties and is invalidated when the vector grows, as when setProperty appends.
const DelphiValue *DelphiObject::property(const QByteArray &propertyName) const
{
    for (const DelphiProperty &p : properties) {
        if (p.name == propertyName)
            return &p.value;
    }
    return nullptr;
}

// Replacing in place keeps the property at its stream position, so a written stream keeps the
// property order; an unknown name goes at the end.
void DelphiObject::setProperty(const QByteArray &propertyName, DelphiValue value)
{
    for (DelphiProperty &p : properties) {
        if (p.name == propertyName) {
            p.value = std::move(value);
            return;
        }
    }
    properties.push_back({propertyName, std::move(value)});
}

} // namespace kes
