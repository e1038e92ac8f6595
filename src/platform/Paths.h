#pragma once

#include <QString>

namespace kes {

// Where the program keeps and finds its files. Every call asks the system
// afresh (nothing is cached), so a test may change KESTRUNE_DATA_DIR between runs.
class Paths {
public:
    // The user data folder (rd.cds, rd.dat, option.dat, ...). KESTRUNE_DATA_DIR
    // overrides the standard location ~/.local/share/Kestrune.
    static QString userDataDir();
    // Subfolder "Kes" of the user data folder (ll.dat, channel.dat, device.ini, ...).
    static QString kesDir();
    // The folder of the running executable.
    static QString installDir();
    // Where the shipped seed files (rd.cds, rd.dat, services.ini, ...) are: the
    // installation folder itself, or ../share/kestrune beside it.
    static QString seedDir();
    static QString documentsDir();
    // A Windows shell-folder name ("Personal", "Desktop", "My Music", ...) as
    // this desktop's folder; empty for a name without a counterpart.
    static QString shellFolder(const QString &name);

    static QString userFile(const QString &name) { return userDataDir() + QLatin1Char('/') + name; }
    static QString kesFile(const QString &name) { return kesDir() + QLatin1Char('/') + name; }
    static QString seedFile(const QString &name) { return seedDir() + QLatin1Char('/') + name; }

    // Creates the user data folder and its Kes folder when missing.
    static bool ensureUserFolders();
};

} // namespace kes
