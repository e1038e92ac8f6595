#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kes {

// The recommended TV list `list.txt` of the user data folder: one station
// name per line (CR LF), in the order they were added; duplicates may occur.
class TvList {
public:
    explicit TvList(QString file);
    // list.txt in the user data folder.
    static TvList userList();

    QString file() const { return m_file; }
    // The drop-down's items: sorted without regard to case, a name that
    // differs from an earlier one only in case left out. None when the file
    // cannot be read.
    std::optional<QStringList> load() const;
    // The items the drop-down holds before list.txt was ever read.
    static QStringList initialItems();

    // Appends the name with spaces and control characters trimmed at both
    // ends (the file is created when missing). Returns the trimmed name, or
    // nothing when the file cannot be written.
    std::optional<QString> add(const QString &name) const;
    // The balloon that confirms an addition.
    static QString addedMessage(const QString &trimmedName);
    // Deletes the file when it exists; false when it exists and stays.
    bool clear() const;
    static QString clearedMessage() { return QStringLiteral("推荐列表已清空！"); }

    // The sorted, case-insensitively unique list of names.
    static QStringList sortedUnique(const QStringList &names);
    // Spaces and control characters removed at both ends.
    static QString trimmed(const QString &name);

private:
    QString m_file;
};

} // namespace kes
