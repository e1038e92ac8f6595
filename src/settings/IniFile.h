#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kes {

// One INI file with the rules of the Windows profile functions, so that files
// brought over from the Windows program read and write the same way:
//  - section and key names match case-insensitively; the first matching section
//    and the first matching key in it win;
//  - values are raw text: no quotes are added or removed, only leading and
//    trailing blanks are trimmed on reading;
//  - a missing file, section or key reads as the caller's default;
//  - writing keeps every other line as it was (spelling, order, comments,
//    foreign keys), replaces the value of an existing key in place, appends a new
//    key at the end of its section and a new section at the end of the file.
//
// The file is read once by the constructor (or reload()) and written whole by
// save(), atomically. Reading accepts UTF-8 (with or without BOM), UTF-16 with a
// BOM, and text that is not valid UTF-8 as GB18030, the code page of the Windows
// program's files. Writing always produces UTF-8 without BOM, keeping the line
// ends the file had (LF for a new file).
class IniFile {
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }
    // Whether the file existed and could be read when it was last read.
    bool existed() const { return m_existed; }
    // Re-reads the file, dropping unsaved writes.
    void reload();

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // Key names of a section in file order (first spelling of each).
    QStringList keys(const QString &section) const;
    QStringList sections() const;

    QString readString(const QString &section, const QString &key, const QString &fallback = {}) const;
    // Decimal or hexadecimal ("0x1F", "$1F") integer; any text that is not wholly
    // such a number ("", "abc", "12abc", "1.5") gives the fallback. This is how
    // the Windows program read its settings (its INI class converted the whole
    // text and fell back on failure), unlike GetPrivateProfileInt, which would
    // take the leading digits of "12abc" as 12. Hexadecimal is a 32-bit
    // pattern (0xFFFFFFFF is -1); decimal outside the int range falls back.
    int readInt(const QString &section, const QString &key, int fallback) const;
    // A number read as readInt: non-zero is true. Text that is not a number
    // ("true", "yes") gives the fallback.
    bool readBool(const QString &section, const QString &key, bool fallback) const;

    // CR and LF in a value would split it into lines that read back as other
    // keys; they are written as blanks.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInt(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value); // 1 or 0
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // Writes the file atomically (temporary file, then rename), creating its
    // folder when missing. On failure returns false, leaves the old file as it
    // was and keeps the reason in errorString().
    bool save();
    QString errorString() const { return m_error; }

    // The integer conversion used by readInt, for other texts that follow it.
    static bool parseInt(QStringView text, int *value);

private:
    enum class Kind {
        Other,
        Section,
        Entry
    };
    struct Line {
        QString text; // the line as it stands in the file, without line end
        Kind kind = Kind::Other;
        QString folded;           // case-folded, trimmed section or key name
        qsizetype valueStart = 0; // Entry: where the value begins in text
    };

    static Line parseLine(const QString &text);
    static QString fold(QStringView name);
    static QString decode(const QByteArray &bytes);
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(const QString &section, const QString &key) const;
    const Line *findEntry(const QString &section, const QString &key) const;

    QString m_path;
    QList<Line> m_lines;
    QString m_lineEnd = QStringLiteral("\n");
    bool m_existed = false;
    QString m_error;
};

} // namespace kes
