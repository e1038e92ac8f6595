/*
 * Holds the INI files of the service settings in load order and answers key lookups across them.
 * value walks from the last file back, so later files override earlier ones key by key. The URL
 * and option builders derive everything from value.
 */
#include "net/Services.h"

#include "platform/Paths.h"

#include <algorithm>

namespace kes {

Services Services::load()
{
    // The shipped copy comes first and the user's copy last, so the user's keys win.
    return loadFiles(
        {Paths::seedFile(QStringLiteral("services.ini")), Paths::userFile(QStringLiteral("services.ini"))});
}

Services Services::loadFiles(const QStringList &files)
{
    Services services;
    for (const QString &path : files)
        services.m_files.append(IniFile(path)); // a missing file holds no key
    return services;
}

QString Services::value(const QString &section, const QString &key) const
{
    // hasKey decides, not emptiness. A key set to an empty value in a later file still overrides a
    // non-empty one in an earlier file.
    for (auto file = m_files.crbegin(); file != m_files.crend(); ++file) {
        if (file->hasKey(section, key))
            return file->readString(section, key);
    }
    return QString();
}

bool Services::has(const QString &section, const QString &key) const
{
    return std::any_of(m_files.cbegin(), m_files.cend(),
                       [&](const IniFile &file) { return file.hasKey(section, key); });
}

QUrl Services::siteUrl(const QString &path) const
{
    const QString root = siteRoot().trimmed();
    if (root.isEmpty())
        return QUrl();
    // Plain concatenation adds no separator, so the path must bring its leading "/".
    return QUrl(root + path);
}

QUrl Services::ftpUrl(const QString &remotePath) const
{
    const QString host = value(QStringLiteral("ftp"), QStringLiteral("host")).trimmed();
    if (host.isEmpty())
        return QUrl();
    QUrl url(QStringLiteral("ftp://") + host);
    // A host value that carries its own path is refused, so remotePath is the only source of the
    // path.
    if (!url.isValid() || !url.path().isEmpty())
        return QUrl();
    QStringList segments;
    // Empty segments drop out: "a//b/" becomes "/a/b". Encoding each segment keeps "%", "?" or "#"
    // in a name from being read as an escape, a query or a fragment.
    for (const QString &segment : remotePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QUrl(); // would leave the folder the path names
        segments << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    url.setPath(QLatin1Char('/') + segments.join(QLatin1Char('/')), QUrl::StrictMode);
    return url;
}

TransferOptions Services::webOptions() const
{
    TransferOptions options;
    options.caFile = value(QStringLiteral("tls"), QStringLiteral("cafile")).trimmed();
    return options;
}

TransferOptions Services::ftpOptions() const
{
    // FTP shares the web site's trust store; the login values are taken untrimmed.
    TransferOptions options = webOptions();
    options.user = value(QStringLiteral("ftp"), QStringLiteral("user"));
    options.password = value(QStringLiteral("ftp"), QStringLiteral("password"));
    return options;
}

} // namespace kes
