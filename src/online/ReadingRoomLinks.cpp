/*
 * Builds the reading room's web addresses by appending fixed paths to the configured site root,
 * and assembles the back-issues message from two configured values. Every value is trimmed once,
 * in the constructor.
 */
#include "online/ReadingRoomLinks.h"

#include "net/Services.h"

namespace kes {

ReadingRoomLinks::ReadingRoomLinks(const Services &services)
    : m_root(services.siteRoot().trimmed())
    , m_group(services.value(QStringLiteral("reading"), QStringLiteral("group")).trimmed())
    , m_support(services.value(QStringLiteral("mail"), QStringLiteral("support")).trimmed())
{
}

// Joins root and path as plain strings, adding or removing no slash, so "//book/index.html" keeps
// its double slash. An empty root, an unparsable result or one without a host gives an invalid
// QUrl, which callers can test with isValid().
QUrl ReadingRoomLinks::site(const QString &path) const
{
    if (m_root.isEmpty())
        return QUrl();
    const QUrl url(m_root + path);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

QUrl ReadingRoomLinks::listeningPage() const
{
    return site(QStringLiteral("/voan.html"));
}

QUrl ReadingRoomLinks::transcript() const
{
    return site(QStringLiteral("/voan/mp3/voa.docx"));
}

QUrl ReadingRoomLinks::recording() const
{
    return site(QStringLiteral("/voan/mp3/voa.mp3"));
}

QUrl ReadingRoomLinks::magazinesIndex() const
{
    return site(QStringLiteral("//book/index.html"));
}

QUrl ReadingRoomLinks::magazinesNodePage() const
{
    return site(QStringLiteral("/book/index.html"));
}

QUrl ReadingRoomLinks::neutralPage() const
{
    return site(QStringLiteral("/1.html"));
}

QString ReadingRoomLinks::backIssuesMessage() const
{
    return QStringLiteral("请从百度网盘客户端添加群号：") + m_group + QStringLiteral(" 查看过期刊物。如发生错误，请邮件至：")
           + m_support + QStringLiteral(" 寻求帮助！");
}

} // namespace kes
