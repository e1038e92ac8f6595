#include "net/Services.h"

#include "platform/Paths.h"

#include <QFile>
#include <QStringList>

namespace kes {

namespace {
QString keyOf(const QString &section, const QString &key)
{
    return section.trimmed().toLower() + QLatin1Char('/') + key.trimmed().toLower();
}
} // namespace

Services Services::load()
{
    return loadFiles({Paths::seedFile(QStringLiteral("services.ini")), Paths::userFile(QStringLiteral("services.ini"))});
}

Services Services::loadFiles(const QStringList &files)
{
    Services services;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QString section;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
                continue;
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                section = line.mid(1, line.size() - 2);
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                services.m_values.insert(keyOf(section, line.left(eq)), line.mid(eq + 1).trimmed());
        }
    }
    return services;
}

QString Services::value(const QString &section, const QString &key) const
{
    return m_values.value(keyOf(section, key));
}

bool Services::has(const QString &section, const QString &key) const
{
    return m_values.contains(keyOf(section, key));
}

} // namespace kes
