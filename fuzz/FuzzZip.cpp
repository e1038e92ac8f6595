// Archives downloaded for the meditation music and the codec pack: any bytes
// unpack either completely inside the target folder or not at all; no entry
// name leaves the folder, no link is written, and a refused archive leaves
// the target as it was. The entry-name check alone holds for any text.
#include "FuzzCheck.h"

#include "net/ZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using kes::ZipExtractor;

namespace {

void checkEntryName(const QString &name)
{
    const QString path = ZipExtractor::safeRelativePath(name);
    if (path.isEmpty())
        return;
    kes::fuzz::require(!path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')),
                       "a safe path is relative, with forward slashes");
    kes::fuzz::require(!(path.size() >= 2 && path.at(1) == QLatin1Char(':')), "a safe path names no drive");
    for (const QString &segment : path.split(QLatin1Char('/')))
        kes::fuzz::require(segment != QLatin1String(".."), "a safe path has no parent step");
}

QStringList everythingIn(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        kes::fuzz::require(!QFileInfo(path).isSymLink(), "nothing unpacked is a link");
        found << path;
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = kes::fuzz::input(data, size);
    checkEntryName(QString::fromUtf8(bytes.left(512)));

    static QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("in.zip"));
    const QString target = dir.filePath(QStringLiteral("out/target"));
    QDir(dir.filePath(QStringLiteral("out"))).removeRecursively();
    QDir().mkpath(target);
    {
        QFile file(archive);
        kes::fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the archive file opens");
        file.write(bytes);
    }
    ZipExtractor::Limits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    limits.maxEntries = 1000;
    const ZipExtractor::Result result = ZipExtractor::extract(archive, target, limits);

    const QStringList written = everythingIn(target);
    if (!result.ok)
        kes::fuzz::require(written.isEmpty(), "a refused archive leaves the target as it was");
    const QString root = QDir(target).canonicalPath() + QLatin1Char('/');
    for (const QString &path : written)
        kes::fuzz::require(QFileInfo(path).canonicalFilePath().startsWith(root), "everything stays in the target");
    // Nothing lands beside the target folder either.
    for (const QString &path : everythingIn(dir.filePath(QStringLiteral("out"))))
        kes::fuzz::require(path.startsWith(target + QLatin1Char('/')) || path == target,
                           "nothing is written beside the target");
    return 0;
}
