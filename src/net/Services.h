#pragma once

#include "settings/IniFile.h"

#include <QList>
#include <QString>
#include <QStringList>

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

private:
    QList<IniFile> m_files; // in load order: the last one holding a key wins
};

} // namespace kes
