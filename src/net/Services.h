#pragma once

#include <QHash>
#include <QString>

namespace kes {

// Endpoints and credentials of the online services (product web site, FTP and
// mail servers, codec archive, geolocation service, cloud drives, newspapers).
// They are read from services.ini: the copy shipped in the installation folder,
// overridden key by key by a copy in the user data folder. Nothing of this
// lives in code.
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
    QHash<QString, QString> m_values; // "section/key" in lower case → value
};

} // namespace kes
