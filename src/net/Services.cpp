#include "net/Services.h"

#include "platform/Paths.h"

#include <algorithm>

namespace kes {

Services Services::load()
{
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

} // namespace kes
