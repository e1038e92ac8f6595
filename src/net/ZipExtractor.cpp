/*
 * Unpacks a zip archive in three passes. First every entry is checked (name, link, count, size,
 * compression ratio) before anything is written. Then files are unpacked into a temporary staging
 * folder beside the target. Finally each entry is renamed into the target. QTemporaryDir removes
 * the staging folder on every return, so a failure before the move leaves the target as it was.
 */
#include "net/ZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <zip.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace kes {

namespace {

struct ArchiveCloser {
    // Discarding closes the archive without writing anything back.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// Archives made on Chinese Windows carry GBK names without the UTF-8 flag.
QString decodeName(const char *raw)
{
    const QByteArray bytes(raw);
    // A stateless decoder, so hasError concerns this name alone. GB18030 covers GBK. Latin-1 comes
    // last because it never fails, so every byte string yields some name.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(bytes);
    if (!utf8.hasError())
        return name;
    // isValid is false when the platform offers no such codec.
    QStringDecoder gbk("GB18030");
    if (gbk.isValid()) {
        name = gbk(bytes);
        if (!gbk.hasError())
            return name;
    }
    return QString::fromLatin1(bytes);
}

bool isSymlink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // For archives made on Unix, the upper 16 bits of the external attributes hold the file mode.
    // A failed lookup counts as no link.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

struct Planned {
    zip_uint64_t index;
    QString path; // relative, "/" separated
    bool folder;
    qint64 size;
};

QString zipError(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// Moves everything staged into the target, replacing files of the same name.
bool moveInto(const QString &staging, const QString &target, const QList<Planned> &entries, QString &error)
{
    // Folders are created and files renamed one by one, in planning order. The move stops at the
    // first failure.
    for (const Planned &entry : entries) {
        const QString to = target + QLatin1Char('/') + entry.path;
        if (entry.folder) {
            if (!QDir().mkpath(to)) {
                error = QStringLiteral("cannot create folder ") + to;
                return false;
            }
            continue;
        }
        QDir().mkpath(QFileInfo(to).absolutePath());
        std::error_code code;
        const QString from = staging + QLatin1Char('/') + entry.path;
        // rename replaces an existing file of the same name. Staging and target share a file
        // system, so nothing is copied.
        std::filesystem::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), code);
        if (code) {
            error
                = QStringLiteral("cannot write ") + to + QStringLiteral(": ") + QString::fromStdString(code.message());
            return false;
        }
    }
    return true;
}

} // namespace

QString ZipExtractor::safeRelativePath(const QString &entryName)
{
    QString name = entryName;
    // Backslashes become separators. Empty and "." parts drop out, and any ".." rejects the whole
    // name: "a\b/./c" gives "a/b/c", "../x" and "/x" give empty, and "./" gives an empty join,
    // which extract also rejects.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return QString();
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return QString();
        if (part != QLatin1String("."))
            parts.append(part);
    }
    // A drive ("C:"), also after "./" steps: the archive was made for another
    // system's absolute paths.
    if (!parts.isEmpty() && parts.first().size() >= 2 && parts.first().at(1) == QLatin1Char(':'))
        return QString();
    return parts.join(QLatin1Char('/'));
}

ZipExtractor::Result ZipExtractor::extract(const QString &archivePath, const QString &targetDir, const Limits &limits,
                                           const std::atomic_bool *cancel)
{
    Result result;
    int openError = 0;
    // ZIP_CHECKCONS makes libzip check the archive's directory for consistency when opening.
    Archive archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        result.error = QStringLiteral("cannot open the archive: ") + QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }

    // Check every entry before writing anything.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count > limits.maxEntries) {
        result.error = QStringLiteral("the archive holds more than %1 entries").arg(limits.maxEntries);
        return result;
    }
    QList<Planned> entries;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        // Raw names, so decodeName chooses the encoding itself.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat) != 0) {
            result.error = zipError(archive.get());
            return result;
        }
        const QString name = decodeName(stat.name);
        const QString path = safeRelativePath(name);
        if (path.isEmpty() || isSymlink(archive.get(), zip_uint64_t(i))) {
            result.error = QStringLiteral("the archive entry \"%1\" would leave the target folder").arg(name);
            return result;
        }
        // The trailing separator marks a folder. It is read from the decoded name because
        // safeRelativePath strips it.
        const bool folder = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        const qint64 size = qint64(stat.size);
        const qint64 packed = qint64(stat.comp_size);
        // The entry is checked on its own and as part of the running total of every declared size.
        if (size > limits.maxEntryBytes || (total += size) > limits.maxTotalBytes) {
            result.error = QStringLiteral("the archive entry \"%1\" is too large").arg(name);
            return result;
        }
        // Only entries over 1 MiB are checked. A packed size of 0 counts as 1. 10 MiB from 10 KiB
        // gives 1024 in integer division, which is refused when maxRatio is below that.
        if (size > (1 << 20) && size / std::max<qint64>(packed, 1) > limits.maxRatio) {
            result.error = QStringLiteral("the archive entry \"%1\" is compressed suspiciously well").arg(name);
            return result;
        }
        entries.append({zip_uint64_t(i), path, folder, size});
    }

    if (!QDir().mkpath(targetDir)) {
        result.error = QStringLiteral("cannot create folder ") + targetDir;
        return result;
    }
    // Staging beside the target: the same file system, so moving in is a rename.
    const QString targetAbsolute = QDir(targetDir).absolutePath();
    // QTemporaryDir replaces the Xs with random characters, for example "codecs.unpacking-a1B2c3",
    // and deletes the folder with its contents when it goes out of scope.
    QTemporaryDir staging(targetAbsolute + QStringLiteral(".unpacking-XXXXXX"));
    if (!staging.isValid()) {
        result.error = QStringLiteral("cannot create a staging folder: ") + staging.errorString();
        return result;
    }
    char buffer[64 * 1024];
    for (const Planned &entry : entries) {
        const QString to = staging.path() + QLatin1Char('/') + entry.path;
        if (entry.folder) {
            QDir().mkpath(to);
            continue;
        }
        // Parent folders are created here because a file entry may come before its folder entry,
        // or have none.
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile out(to);
        if (!out.open(QIODevice::WriteOnly)) {
            result.error = QStringLiteral("cannot write ") + to + QStringLiteral(": ") + out.errorString();
            return result;
        }
        Entry in(zip_fopen_index(archive.get(), entry.index, 0));
        if (!in) {
            result.error = QStringLiteral("cannot read \"%1\": ").arg(entry.path) + zipError(archive.get());
            return result;
        }
        qint64 written = 0;
        for (;;) {
            if (cancel && cancel->load()) {
                result.error = QStringLiteral("unpacking was cancelled");
                return result;
            }
            const zip_int64_t read = zip_fread(in.get(), buffer, sizeof buffer);
            if (read < 0) {
                result.error = QStringLiteral("cannot read \"%1\": ").arg(entry.path)
                               + QString::fromUtf8(zip_file_strerror(in.get()));
                return result;
            }
            if (read == 0)
                break;
            written += read;
            // Reading stops at the declared size, which already passed the limits, so a false
            // header cannot get around them.
            if (written > entry.size) { // the header understated it
                result.error = QStringLiteral("the archive entry \"%1\" is larger than it says").arg(entry.path);
                return result;
            }
            if (out.write(buffer, read) != read) {
                result.error = QStringLiteral("cannot write ") + to + QStringLiteral(": ") + out.errorString();
                return result;
            }
        }
        // Everything must be written out before the file is moved into the target.
        if (!out.flush()) {
            result.error = QStringLiteral("cannot write ") + to + QStringLiteral(": ") + out.errorString();
            return result;
        }
        result.files.append(entry.path);
    }
    if (!moveInto(staging.path(), targetAbsolute, entries, result.error)) {
        // After a failed move the list is cleared, so ok stays false with no files named.
        result.files.clear();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace kes
