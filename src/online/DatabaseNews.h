#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kes {

// The database news file (cn1.xml) of the product web site: the catalogue
// version on the server, the recommendation shown in the status panel and the
// news text of the catalogue. The document element's direct children are read
// by name (the first of each name); the document element's own name is not
// checked. All ten must be present.
class DatabaseNews {
public:
    // Nothing when the text is not well-formed XML or an element is missing.
    static std::optional<DatabaseNews> parse(const QByteArray &xml);
    static std::optional<DatabaseNews> parseFile(const QString &path);

    // A version text as the number versions are compared by: decimal digits
    // that fit a 32-bit integer; nothing for any other text.
    static std::optional<qint32> versionNumber(const QString &text);
    // Whether the server's catalogue is newer than the installed one; nothing
    // when either version is not a number.
    static std::optional<bool> isNewer(const QString &serverVersion, const QString &installedVersion);

    QString people() const { return m_people; }           // the about page's number
    QString location() const { return m_location; }       // location look-up service address
    QString serverVersion() const { return m_version; }   // catalogue version on the server
    QString contact() const { return m_contact; }         // QQ number, Skype name or mail address
    QString web() const { return m_web; }                 // a web address (kept, unused)
    QString name() const { return m_name; }               // the recommender's display name
    QString title() const { return m_title; }             // recommended station, or "共享收藏夹"
    QString contactKind() const { return m_contactKind; } // "QQ", "Skype", "电子邮件" or "匿名推荐"
    QString genre() const { return m_genre; }             // description of the recommended station
    QString memo() const { return m_memo; }               // news text of the current catalogue

    friend bool operator==(const DatabaseNews &, const DatabaseNews &) = default;

private:
    QString m_people;
    QString m_location;
    QString m_version;
    QString m_contact;
    QString m_web;
    QString m_name;
    QString m_title;
    QString m_contactKind;
    QString m_genre;
    QString m_memo;
};

} // namespace kes

Q_DECLARE_METATYPE(kes::DatabaseNews)
