#pragma once

#include "net/TransferOptions.h"
#include "settings/IniFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kes {

// Endpoints and credentials of the online services (product web site, FTP and
// mail servers, codec archive, geolocation service, cloud drives, newspapers).
// They are read from services.ini: the copy shipped in the installation folder,
// overridden key by key by a copy in the user data folder. Nothing of this
// lives in code. Both copies read with the program's INI rules (IniFile):
// section and key names match case-insensitively, values are raw text.
class Services {
public:
    // Loads the shipped file and the user's override.
    static Services load();
    // Loads the given files in order, later ones overriding earlier ones.
    static Services loadFiles(const QStringList &files);

    // "section/key" → value; empty when not configured.
    QString value(const QString &section, const QString &key) const;
    bool has(const QString &section, const QString &key) const;

    // Common endpoints.
    QString siteRoot() const { return value(QStringLiteral("site"), QStringLiteral("root")); }
    // The product web site's address of `path` ("/cn1.xml"); invalid when no
    // site is configured.
    QUrl siteUrl(const QString &path) const;
    // The product FTP server's address of `remotePath`
    // ("wwwroot/download/cn/rd.cds", relative to the account's home); each
    // path segment is encoded, so no part of it can name another folder than
    // the one written. Invalid when no FTP host is configured or a segment is
    // "." or "..".
    QUrl ftpUrl(const QString &remotePath) const;
    // Options for the web site's transfers: the configured trust store.
    TransferOptions webOptions() const;
    // Options for the FTP server's transfers: the trust store and the account.
    TransferOptions ftpOptions() const;

private:
    QList<IniFile> m_files; // in load order: the last one holding a key wins
};

} // namespace kes
