/*
 * Tests when the codec pack counts as complete. CodecPack::countEntries counts the files and
 * folders beneath the folder that services.ini names, and isComplete is expected to fail at 19
 * entries and to hold at 20. With no folder named, there is nothing to install. A folder that does
 * not exist holds nothing, and a relative name resolves under the user data folder.
 */
#include "net/CodecPack.h"
#include "net/Services.h"
#include "support/RecordingPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Writes a services.ini whose [codecs] folder key holds folder, which may be empty, and loads it.
// If the file cannot be opened it is left unwritten.
Services servicesNaming(const QTemporaryDir &dir, const QString &folder)
{
    const QString ini = dir.filePath("services.ini");
    {
        QFile file(ini);
        if (file.open(QIODevice::WriteOnly))
            file.write("[codecs]\nfolder=" + folder.toUtf8() + "\n");
    }
    return Services::loadFiles({ini});
}

} // namespace

class TestCodecPack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moreThanNineteenEntriesCountingFolders()
    {
        QTemporaryDir dir;
        const QString codecs = dir.filePath("codecs");
        QDir().mkpath(codecs + "/nested");
        for (int i = 0; i < 17; ++i)
            touch(codecs + QStringLiteral("/c%1.so").arg(i));
        // 17 files, plus the nested folder, plus its file, make 19.
        touch(codecs + "/nested/inner.so"); // the folder and its file: 19
        const Services services = servicesNaming(dir, codecs);
        QCOMPARE(CodecPack::countEntries(codecs), 19);
        QVERIFY(!CodecPack::isComplete(services));

        // 19 stays incomplete and 20 is complete.
        QDir().mkpath(codecs + "/empty"); // an empty folder counts one
        QCOMPARE(CodecPack::countEntries(codecs), 20);
        QVERIFY(CodecPack::isComplete(services));
    }

    void folderConfiguration()
    {
        QTemporaryDir dir;
        // None named: libmpv brings its decoders, nothing to install, TV starts.
        RecordingPrompter prompter;
        QVERIFY(CodecPack::isComplete(servicesNaming(dir, QString())));
        QVERIFY(CodecPack::checkBeforeTv(servicesNaming(dir, QString())));
        QVERIFY(prompter.messages.isEmpty());
        // A named folder that does not exist holds nothing.
        QVERIFY(!CodecPack::isComplete(servicesNaming(dir, dir.filePath("absent"))));
        // A relative name lies in the user data folder.
        qputenv("KESTRUNE_DATA_DIR", dir.filePath("user").toLocal8Bit());
        QCOMPARE(CodecPack::folder(servicesNaming(dir, "codecs")), dir.filePath("user/codecs"));
        // Unset so the data folder override does not carry into later tests.
        qunsetenv("KESTRUNE_DATA_DIR");
    }
};

QTEST_GUILESS_MAIN(TestCodecPack)
#include "TestCodecPack.moc"
