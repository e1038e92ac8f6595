/*
 * Works from /proc: listOwn() walks the numeric entries, keeps those whose folder belongs to the
 * current user id, and reads each executable path, falling back to comm for the name.
 * otherInstancesOfSelf() and endByName() filter that list, skipping this process, and end() sends
 * SIGTERM after checking ownership again.
 */
#include "platform/Processes.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace kes {

namespace {

bool ownedByMe(const QString &procDir)
{
    struct stat st { };
    // A process that ended meanwhile fails stat and counts as not owned.
    if (::stat(QFile::encodeName(procDir).constData(), &st) != 0)
        return false;
    return st.st_uid == ::getuid();
}

QString normalisedName(QString name)
{
    name = name.toLower();
    // "Kestrune.EXE" and "kestrune" both become "kestrune".
    if (name.endsWith(QLatin1String(".exe")))
        name.chop(4);
    return name;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // Same device and inode means the same file, whatever path or link leads to it.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

QList<ProcessInfo> Processes::listOwn()
{
    QList<ProcessInfo> result;
    const QDir proc(QStringLiteral("/proc"));
    const auto entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString dir = QStringLiteral("/proc/") + entry;
        if (!ownedByMe(dir))
            continue;
        ProcessInfo info;
        info.pid = pid;
        // When the exe link cannot be read, the name comes from comm instead, trimmed of its
        // newline.
        info.executable = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        QFile comm(dir + QStringLiteral("/comm"));
        if (!info.executable.isEmpty())
            info.name = QFileInfo(info.executable).fileName();
        else if (comm.open(QIODevice::ReadOnly))
            info.name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        result.append(info);
    }
    return result;
}

QList<qint64> Processes::otherInstancesOfSelf()
{
    QList<qint64> result;
    const qint64 self = ::getpid();
    for (const ProcessInfo &p : listOwn()) {
        if (p.pid != self && sameFile(QStringLiteral("/proc/%1/exe").arg(p.pid), QStringLiteral("/proc/self/exe")))
            result.append(p.pid);
    }
    return result;
}

int Processes::endByName(const QStringList &names)
{
    QStringList wanted;
    for (const QString &n : names)
        wanted.append(normalisedName(n));
    int ended = 0;
    const qint64 self = ::getpid();
    for (const ProcessInfo &p : listOwn()) {
        if (p.pid != self && wanted.contains(normalisedName(p.name)) && end(p.pid))
            ++ended;
    }
    return ended;
}

bool Processes::end(qint64 pid)
{
    // Checked again because the pid may have been reused since listing; true means the signal was
    // sent, not that the process ended.
    if (!ownedByMe(QStringLiteral("/proc/%1").arg(pid)))
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

} // namespace kes
