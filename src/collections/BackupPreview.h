#pragma once

#include <QString>
#include <QStringList>

namespace kes {

// What the preview window shows: the file listed, its station names in file
// order (or sorted by the header), and the window's title for its mode.
class BackupPreview {
public:
    enum class Mode {
        None,
        Favourites,
        UserDefined,
        Shared,
        Dropped
    };

    static QString title(Mode mode);

    // Lists a file; on failure shows "导入错误，请查看路径或者文件是否有效。"
    // and keeps what was listed.
    bool list(const QString &path);
    QString path() const { return m_path; }
    const QStringList &names() const { return m_names; }

    // The header click: sorts by name without regard to case; each click
    // reverses the previous direction, the first sorts descending.
    void sortByName();
    bool sortedAscending() const { return m_ascending; }

private:
    QString m_path;
    QStringList m_names;
    bool m_ascending = true; // so that the first click turns it descending
};

} // namespace kes
