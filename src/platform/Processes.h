#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kes {

struct ProcessInfo {
    qint64 pid = 0;
    QString name;       // the executable's file name, e.g. "kestrune"
    QString executable; // full path of the executable, empty when unreadable
};

// Listing and ending processes. Only processes of the current user are ever
// listed or ended.
class Processes {
public:
    static QList<ProcessInfo> listOwn();
    // Other running processes of this user that run the same executable file
    // as this process (compared by file identity, whatever the file is called).
    static QList<qint64> otherInstancesOfSelf();
    // Ends the processes of this user whose executable name is one of `names`
    // (case-insensitive, with or without a ".exe" ending). Returns how many were ended.
    static int endByName(const QStringList &names);
    static bool end(qint64 pid);
};

} // namespace kes
