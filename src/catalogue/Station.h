#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace kes {

// The 20 fields of a station row, in file column order.
enum class Field : int {
    Name,          // 电台名称
    Country,       // 电台国家
    Category,      // 电台类别
    BitRate,       // 编码率
    StartTime,     // 开始时间
    EndTime,       // 结束时间
    Favourite,     // 收藏
    Language,      // 语言类型
    Address,       // 电台地址
    PlanKind,      // 计划类型
    FinishAction,  // 完成动作
    Cycle,         // 周期
    Interval,      // 间隔
    VideoKind,     // 视频类型
    Group,         // 电台分组
    StationKind,   // 电台类型
    Weibo,         // 微博
    ListenAddress, // 电台网址
    Custom1,       // 自定义1 (listened-today mark)
    Custom2,       // 自定义2 (region)
};
inline constexpr int kFieldCount = 20;

enum class FieldType {
    Text,
    DateTime,
    Int32
};

struct FieldDef {
    QString name; // the Chinese field name, also the file's column name
    FieldType type;
    int maxLength;   // texts: characters; 0 for the others
    int prefixBytes; // texts: byte width of the length prefix in the file
};

const FieldDef &fieldDef(Field field);
inline const QString &fieldName(Field field)
{
    return fieldDef(field).name;
}
std::optional<Field> fieldByName(QStringView name);
inline constexpr int fieldIndex(Field field)
{
    return static_cast<int>(field);
}

// Values the program writes into the fields.
namespace Vocab {
inline const QString kFavouriteMark = QStringLiteral("★");
inline const QString kListenedToday = QStringLiteral("今日收听");
inline const QString kAudioStation = QStringLiteral("普通电台");
inline const QString kTvStation = QStringLiteral("电视台");
inline const QString kUserDefined = QStringLiteral("用户自定义");
inline const QString kPg18 = QStringLiteral("PG18+");
} // namespace Vocab

// A date-time field value: milliseconds since 1899-12-30 00:00, the epoch of
// the file's day counts, with no time zone (wall-clock time as entered).
struct CdsDateTime {
    qint64 msecs = 0;

    static constexpr qint64 kMsPerDay = 86400000;
    static CdsDateTime fromDateTime(const QDateTime &dateTime);
    // std::nullopt for values outside years 1..9999 or not finite.
    static std::optional<CdsDateTime> fromDays(double days);
    QDateTime toDateTime() const;
    double toDays() const; // whole days + (milliseconds of the day) / 86400000
    qint64 day() const;    // floor(msecs / day)
    qint64 msOfDay() const { return msecs - day() * kMsPerDay; }
    friend bool operator==(CdsDateTime a, CdsDateTime b) = default;
    friend auto operator<=>(CdsDateTime a, CdsDateTime b) = default;
};

// One row of the station table. Null and empty texts are kept apart (the file
// keeps them apart too), although filters and the UI treat them alike.
class Station {
public:
    Station() { m_nulls = kAllNull; }

    bool isNull(Field field) const { return m_nulls & bit(field); }
    void setNull(Field field);

    // Text of a text field; an empty string for null. Undefined for the
    // date-time and integer fields (use value()).
    const QString &text(Field field) const { return m_texts[fieldIndex(field)]; }
    // Sets a text field, cut to the field's maximum length.
    void setText(Field field, const QString &text);
    void setText(Field field, QString &&text);

    std::optional<CdsDateTime> dateTime(Field field) const;
    void setDateTime(Field field, CdsDateTime value);
    std::optional<qint32> interval() const;
    void setInterval(qint32 value);

    // Any field as a variant: null QVariant for null, QString, QDateTime, int.
    QVariant value(Field field) const;
    // Sets any field from a variant (null/invalid → null); false when the value
    // cannot be converted to the field's type (the field is then unchanged).
    bool setValue(Field field, const QVariant &value);

    // A hash of the 电台名称 text, kept as the name is set, so that a pass
    // over many rows can compare names without reading them.
    std::size_t nameHash() const { return m_nameHash; }
    static std::size_t hashName(QStringView name);

    friend bool operator==(const Station &a, const Station &b);

private:
    void nameChanged(Field field)
    {
        if (field == Field::Name)
            m_nameHash = hashName(m_texts[fieldIndex(Field::Name)]);
    }

    static constexpr quint32 kAllNull = (1u << kFieldCount) - 1;
    static quint32 bit(Field field) { return 1u << fieldIndex(field); }

    std::array<QString, kFieldCount> m_texts; // texts of the text fields
    qint64 m_start = 0;
    qint64 m_end = 0;
    qint32 m_interval = 0;
    quint32 m_nulls;
    std::size_t m_nameHash = hashName({});
};

// Cuts a text to at most maxLength UTF-16 units without splitting a surrogate pair.
QString truncatedText(const QString &text, int maxLength);

} // namespace kes
