/*
 * Reads, appends to and deletes the recommended-list file, and shapes its names for the drop-down.
 * load decodes each non-empty line and passes the names through sortedUnique; add appends a
 * trimmed name as a UTF-8 line ending in CR LF.
 */
#include "tv/TvList.h"

#include "platform/Paths.h"
#include "playback/StreamText.h"

#include <QFile>

#include <algorithm>

namespace kes {

TvList::TvList(QString file)
    : m_file(std::move(file))
{
}

TvList TvList::userList()
{
    return TvList(Paths::userFile(QStringLiteral("list.txt")));
}

QStringList TvList::initialItems()
{
    return {QStringLiteral("CCTV-1 综合频道"), QStringLiteral("下拉选择推荐频道"), QStringLiteral("CCTV-1"),
            QStringLiteral("CCTV-2"),          QStringLiteral("CCTV-3"),           QStringLiteral("上海东方卫视"),
            QStringLiteral("北京卫视")};
}

std::optional<QStringList> TvList::load() const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList names;
    // Files of the Windows program are in its code page; ours are UTF-8.
    for (QByteArray line : file.readAll().split('\n')) {
        // Splitting on LF leaves a trailing CR on each CR LF line, which is cut off; empty lines,
        // such as the one after the final CR LF, are skipped.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            names.append(StreamText::decode(line));
    }
    return sortedUnique(names);
}

QStringList TvList::sortedUnique(const QStringList &names)
{
    QStringList sorted;
    for (const QString &name : names) {
        // Each name is placed by binary search into the result, which is already sorted, so the
        // first spelling met of a case-insensitive duplicate is the one kept. Example: b, A, a
        // gives A, b.
        const auto place = std::lower_bound(sorted.begin(), sorted.end(), name, [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        if (place != sorted.end() && place->compare(name, Qt::CaseInsensitive) == 0)
            continue;
        sorted.insert(place, name);
    }
    return sorted;
}

QString TvList::trimmed(const QString &name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    // Every code unit at or below 0x20 counts as blank; an all-blank name yields an empty string,
    // which is still appended as an empty line.
    while (begin < end && name.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && name.at(end - 1).unicode() <= 0x20)
        --end;
    return name.mid(begin, end - begin);
}

std::optional<QString> TvList::add(const QString &name) const
{
    const QString line = trimmed(name);
    QFile file(m_file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return std::nullopt;
    // Append mode creates a missing file; the flush makes a write error show up here.
    if (file.write(line.toUtf8() + "\r\n") < 0 || !file.flush())
        return std::nullopt;
    return line;
}

QString TvList::addedMessage(const QString &trimmedName)
{
    return QLatin1Char('<') + trimmedName + QStringLiteral("> 已成功添加到推荐列表中。");
}

bool TvList::clear() const
{
    return !QFile::exists(m_file) || QFile::remove(m_file);
}

} // namespace kes
