/*
 * Holds the field table of a station row and the conversions between the row's stored values.
 * fieldDefs is a function-local static built on first use, so fieldDef and fieldByName share one
 * table in Field order. CdsDateTime converts between QDateTime, fractional day counts from the
 * 1899-12-30 epoch and its own millisecond count. Station keeps texts in one array, the two
 * date-times and the interval in separate members, and a bit mask of null fields. Its text and
 * null setters refresh the cached name hash whenever the field is Name.
 */
#include "catalogue/Station.h"

#include <string_view>

#include <QHash>

#include <cmath>
#include <limits>

namespace kes {

namespace {

// Most text fields hold up to 255 characters with a 2-byte length prefix; the bit-rate field is
// the exception, with 50 and 1.
FieldDef text(const char16_t *name, int maxLength = 255, int prefixBytes = 2)
{
    return {QString::fromUtf16(name), FieldType::Text, maxLength, prefixBytes};
}

const std::array<FieldDef, kFieldCount> &fieldDefs()
{
    // Must hold exactly kFieldCount entries in Field order, since fieldDef indexes it by the
    // enum's value.
    static const std::array<FieldDef, kFieldCount> defs = {
        text(u"电台名称"),
        text(u"电台国家"),
        text(u"电台类别"),
        text(u"编码率", 50, 1),
        FieldDef{QStringLiteral("开始时间"), FieldType::DateTime, 0, 0},
        FieldDef{QStringLiteral("结束时间"), FieldType::DateTime, 0, 0},
        text(u"收藏"),
        text(u"语言类型"),
        text(u"电台地址"),
        text(u"计划类型"),
        text(u"完成动作"),
        text(u"周期"),
        FieldDef{QStringLiteral("间隔"), FieldType::Int32, 0, 0},
        text(u"视频类型"),
        text(u"电台分组"),
        text(u"电台类型"),
        text(u"微博"),
        text(u"电台网址"),
        text(u"自定义1"),
        text(u"自定义2"),
    };
    return defs;
}

const QDate kEpoch(1899, 12, 30);
// Days from the epoch to 0001-01-01 and to 9999-12-31: the range a date-time may take.
constexpr qint64 kFirstDay = -693593;
// fromDays refuses whole-day counts outside kFirstDay..kLastDay.
constexpr qint64 kLastDay = 2958465;

} // namespace

const FieldDef &fieldDef(Field field)
{
    return fieldDefs()[fieldIndex(field)];
}

std::optional<Field> fieldByName(QStringView name)
{
    // Built once, on the first call, from fieldDefs; lookups need the exact name.
    static const QHash<QString, Field> byName = [] {
        QHash<QString, Field> map;
        for (int i = 0; i < kFieldCount; ++i)
            map.insert(fieldDefs()[i].name, static_cast<Field>(i));
        return map;
    }();
    // toString copies the view because the hash is keyed by QString.
    const auto it = byName.constFind(name.toString());
    if (it == byName.constEnd())
        return std::nullopt;
    return *it;
}

// --- CdsDateTime -------------------------------------------------------------

CdsDateTime CdsDateTime::fromDateTime(const QDateTime &dateTime)
{
    // Whole days from the epoch times kMsPerDay, plus the time's milliseconds; no time zone is
    // applied. 1899-12-29 12:00 gives -86400000 + 43200000 = -43200000.
    const qint64 days = kEpoch.daysTo(dateTime.date());
    return {days * kMsPerDay + dateTime.time().msecsSinceStartOfDay()};
}

std::optional<CdsDateTime> CdsDateTime::fromDays(double days)
{
    if (!std::isfinite(days))
        return std::nullopt;
    // The whole part counts days (negative before the epoch); the fraction,
    // whatever the sign, is the time of that day.
    const double whole = std::trunc(days);
    if (whole < kFirstDay || whole > kLastDay)
        return std::nullopt;
    // fabs makes the fraction count forward within the day in both directions: -1.5 gives whole -1
    // and ms 43200000, so msecs = -43200000, the same value fromDateTime gives for 1899-12-29
    // 12:00.
    const qint64 ms = std::llround(std::fabs(days - whole) * kMsPerDay);
    return CdsDateTime{static_cast<qint64>(whole) * kMsPerDay + ms};
}

qint64 CdsDateTime::day() const
{
    // Division truncates toward zero, so a negative remainder means the moment lies before that
    // day's start: -43200000 gives d = 0 and remainder -43200000, so day -1.
    qint64 d = msecs / kMsPerDay;
    if (msecs % kMsPerDay < 0)
        --d;
    return d;
}

double CdsDateTime::toDays() const
{
    const qint64 d = day();
    const double fraction = static_cast<double>(msOfDay()) / static_cast<double>(kMsPerDay);
    // For negative days the fraction is subtracted, mirroring fromDays: day -1 at 12:00 gives
    // -1.5.
    return d >= 0 ? static_cast<double>(d) + fraction : static_cast<double>(d) - fraction;
}

QDateTime CdsDateTime::toDateTime() const
{
    // msOfDay lies in 0..kMsPerDay-1, so the cast to int cannot overflow.
    return QDateTime(kEpoch.addDays(day()), QTime::fromMSecsSinceStartOfDay(static_cast<int>(msOfDay())));
}

// --- Station -----------------------------------------------------------------

QString truncatedText(const QString &text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    qsizetype cut = maxLength;
    // Stepping back over a high surrogate keeps the pair whole: with maxLength 3 and a pair at
    // units 2-3, only 2 units are kept.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

std::size_t Station::hashName(QStringView name)
{
    // Hashes the raw UTF-16 units, so equal names hash alike.
    return std::hash<std::u16string_view>{}(
        std::u16string_view(reinterpret_cast<const char16_t *>(name.utf16()), std::size_t(name.size())));
}

void Station::setNull(Field field)
{
    m_nulls |= bit(field);
    // Date-time and interval members keep their old values; isNull hides them.
    if (fieldDef(field).type == FieldType::Text)
        m_texts[fieldIndex(field)] = QString();
    nameChanged(field);
}

void Station::setText(Field field, QString &&text)
{
    // A text too long for the field goes through the copying overload, which truncates it; a text
    // that fits is moved in without a copy.
    if (text.size() > fieldDef(field).maxLength) {
        setText(field, static_cast<const QString &>(text));
        return;
    }
    m_texts[fieldIndex(field)] = std::move(text);
    m_nulls &= ~bit(field);
    nameChanged(field);
}

void Station::setText(Field field, const QString &text)
{
    const FieldDef &def = fieldDef(field);
    Q_ASSERT(def.type == FieldType::Text);
    m_texts[fieldIndex(field)] = truncatedText(text, def.maxLength);
    m_nulls &= ~bit(field);
    nameChanged(field);
}

std::optional<CdsDateTime> Station::dateTime(Field field) const
{
    if (isNull(field))
        return std::nullopt;
    return CdsDateTime{field == Field::StartTime ? m_start : m_end};
}

void Station::setDateTime(Field field, CdsDateTime value)
{
    Q_ASSERT(field == Field::StartTime || field == Field::EndTime);
    (field == Field::StartTime ? m_start : m_end) = value.msecs;
    m_nulls &= ~bit(field);
}

std::optional<qint32> Station::interval() const
{
    if (isNull(Field::Interval))
        return std::nullopt;
    return m_interval;
}

void Station::setInterval(qint32 value)
{
    m_interval = value;
    m_nulls &= ~bit(Field::Interval);
}

QVariant Station::value(Field field) const
{
    if (isNull(field))
        return QVariant();
    switch (fieldDef(field).type) {
    case FieldType::Text: return text(field);
    // The optional is engaged here because the null case returned above.
    case FieldType::DateTime: return dateTime(field)->toDateTime();
    case FieldType::Int32: return m_interval;
    }
    return QVariant();
}

bool Station::setValue(Field field, const QVariant &value)
{
    // A QString, even a null one, is a text; other null values (an invalid
    // QDateTime, ...) and an empty variant mean null.
    if (!value.isValid() || (value.typeId() != QMetaType::QString && value.isNull())) {
        setNull(field);
        return true;
    }
    switch (fieldDef(field).type) {
    case FieldType::Text:
        if (!value.canConvert<QString>())
            return false;
        setText(field, value.toString());
        return true;
    case FieldType::DateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid())
            return false;
        setDateTime(field, CdsDateTime::fromDateTime(dateTime));
        return true;
    }
    case FieldType::Int32: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // Out-of-range numbers are refused rather than cut: 3000000000 returns false and leaves
        // the field as it was.
        if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            return false;
        setInterval(static_cast<qint32>(number));
        return true;
    }
    }
    return false;
}

bool operator==(const Station &a, const Station &b)
{
    // Equal masks let the loop test only a's nulls. Values left in members under null fields (old
    // date-times or interval) play no part.
    if (a.m_nulls != b.m_nulls)
        return false;
    for (int i = 0; i < kFieldCount; ++i) {
        const Field field = static_cast<Field>(i);
        if (a.isNull(field))
            continue;
        switch (fieldDef(field).type) {
        case FieldType::Text:
            if (a.m_texts[i] != b.m_texts[i])
                return false;
            break;
        case FieldType::DateTime:
            if (a.dateTime(field) != b.dateTime(field))
                return false;
            break;
        case FieldType::Int32:
            if (a.m_interval != b.m_interval)
                return false;
            break;
        }
    }
    return true;
}

} // namespace kes
