/*
 * Keeps the user's XDG autostart entry for the program. path() fixes where it lives, isEnabled()
 * reads it, and apply() writes or removes it. apply() builds the Exec line with execValue(), so
 * that program paths containing spaces, quotes, backslashes or % survive both the argument quoting
 * and the value escaping of a desktop entry.
 */
#include "platform/AutostartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace kes {

QString AutostartEntry::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/kestrune.desktop");
}

bool AutostartEntry::isEnabled()
{
    QFile file(path());
    // A missing or unreadable file counts as off.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Only keys inside the [Desktop Entry] group count: any later group header clears inEntry,
        // so the same keys in other groups are ignored.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry
                 && (line == QLatin1String("Hidden=true") || line == QLatin1String("X-GNOME-Autostart-enabled=false")))
            return false;
    }
    // A present entry with neither switch-off key counts as enabled.
    return true;
}

QString AutostartEntry::execValue(const QString &program)
{
    // Desktop entry quoting: characters that need it make the argument a
    // quoted one, in which " ` $ \ are escaped with a backslash; the value's
    // own escaping then doubles every backslash, and % is written %%.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool quote = std::any_of(program.begin(), program.end(), [](QChar c) { return reserved.contains(c); });
    QString argument;
    for (QChar c : program) {
        if (quote
            && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            argument += QLatin1Char('\\');
        argument += c;
    }
    if (quote)
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    // This doubling runs after quoting, so it also doubles the backslashes added above.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return argument;
}

bool AutostartEntry::apply(bool on, const QString &program)
{
    const QString file = path();
    if (!on) {
        // An entry that is already absent counts as removed successfully.
        if (!QFile::exists(file) || QFile::remove(file))
            return true;
        qWarning("Kestrune: the autostart entry %s could not be removed", qPrintable(file));
        return false;
    }
    const QString executable
        = QFileInfo(program.isEmpty() ? QCoreApplication::applicationFilePath() : program).absoluteFilePath();
    // QSaveFile writes a temporary file and replaces the entry only on commit(), so a failed write
    // leaves the previous entry as it was.
    QSaveFile entry(file);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !entry.open(QIODevice::WriteOnly)) {
        qWarning("Kestrune: the autostart entry %s could not be written: %s", qPrintable(file),
                 qPrintable(entry.errorString()));
        return false;
    }
    // The whole file is replaced, so an earlier Hidden=true or X-GNOME-Autostart-enabled=false is
    // dropped, and isEnabled() then reads the entry as on.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Kestrune\n"
                                        "Comment=Kestrune 网络收音机\n"
                                        "Exec=%1\n"
                                        "Icon=kestrune\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(executable));
    entry.write(text.toUtf8());
    if (!entry.commit()) {
        qWarning("Kestrune: the autostart entry %s could not be written: %s", qPrintable(file),
                 qPrintable(entry.errorString()));
        return false;
    }
    return true;
}

} // namespace kes
