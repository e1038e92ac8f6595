#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

namespace kes {

// Unpacks a zip archive into a folder, refusing archives that would write
// outside it or blow up in size. Every entry is checked before anything is
// written: absolute names, drive letters, ".." steps and symbolic links make
// the whole archive refused. Sizes are bounded per entry, in total and in
// their ratio to the compressed size, and counted again while inflating so an
// archive that lies about them is caught. Entries are inflated into a staging
// folder beside the target and moved in only when all of them were read and
// their checksums matched: a truncated or broken archive leaves the target
// as it was. A blocking call, meant for a worker thread.
class ZipExtractor {
public:
    struct Limits {
        qint64 maxEntryBytes = qint64(1) << 30; // 1 GiB
        qint64 maxTotalBytes = qint64(4) << 30; // 4 GiB
        qint64 maxEntries = 100000;
        qint64 maxRatio = 200; // inflated : compressed
    };
    struct Result {
        bool ok = false;
        QString error;     // empty when ok
        QStringList files; // relative paths of the files written, in archive order
    };

    static Result extract(const QString &archivePath, const QString &targetDir, const Limits &limits,
                          const std::atomic_bool *cancel = nullptr);
    static Result extract(const QString &archivePath, const QString &targetDir)
    {
        return extract(archivePath, targetDir, Limits());
    }

    // The entry name as a relative path with "/" separators, or empty when
    // it would leave the target folder (absolute, a drive, a ".." step).
    static QString safeRelativePath(const QString &entryName);
};

} // namespace kes
