/*
 * Holds the preview window's list. list loads a station file through ImportByName and keeps only
 * each row's name, replacing path and names only when the load succeeds. sortByName flips the
 * stored direction and then sorts the names in place, so the listed order depends on how often it
 * was called.
 */
#include "collections/BackupPreview.h"

#include "collections/ImportByName.h"
#include "platform/Prompter.h"

#include <algorithm>

namespace kes {

QString BackupPreview::title(Mode mode)
{
    switch (mode) {
    case Mode::Favourites: return QStringLiteral("预览收藏夹内容");
    case Mode::UserDefined: return QStringLiteral("预览自定义内容");
    case Mode::Shared: return QStringLiteral("预览共享收藏夹内容");
    case Mode::Dropped: return QStringLiteral("预览拖入文件内容");
    case Mode::None: break;
    }
    return QStringLiteral("预览电台内容");
}

bool BackupPreview::list(const QString &path)
{
    std::vector<Station> rows;
    QString error;
    // An empty path is refused without trying to read a file.
    if (path.isEmpty() || !ImportByName::loadFile(path, &rows, &error)) {
        Prompter::current().inform(QStringLiteral("导入错误，请查看路径或者文件是否有效。"));
        return false;
    }
    m_path = path;
    m_names.clear();
    m_names.reserve(static_cast<qsizetype>(rows.size()));
    for (const Station &row : rows)
        m_names.append(row.text(Field::Name));
    return true;
}

void BackupPreview::sortByName()
{
    m_ascending = !m_ascending;
    const bool ascending = m_ascending;
    // stable_sort keeps names that differ only in case, such as abc and ABC, in the order they
    // were listed.
    std::stable_sort(m_names.begin(), m_names.end(), [ascending](const QString &a, const QString &b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return ascending ? order < 0 : order > 0;
    });
}

} // namespace kes
