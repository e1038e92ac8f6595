// The settings window's rules without widgets: its buttons, the e-reader
// commands, the location answer, themes and the magnifier's source rectangle.

#include "support/RecordingPrompter.h"

#include "platform/Paths.h"
#include "settings/Appearance.h"
#include "settings/KindleSync.h"
#include "settings/LocationLookup.h"
#include "settings/Settings.h"
#include "settings/SettingsForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kes;
using K = SettingKey;

namespace {

// Creates any missing parent folders first, then writes the bytes over whatever was there; a
// failed open fails the test but returns only from this helper, so the calling test keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An absent or unreadable file yields a marker text instead of empty bytes, so comparisons with
// expected content fail visibly and contains() checks stay false.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// init() gives each test its own temporary data folder, so settings files, device.ini and copy
// targets never carry over from one test to the next.
class TestSettingsRules : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Both recorders are made fresh in init(); the tests read back the prompt texts, the messages
    // with their icons, and the notes the code under test produced.
    std::unique_ptr<RecordingPrompter> m_prompter;
    std::unique_ptr<RecordingNotifier> m_notifier;

    // Builds a path below the current temporary folder, so it is usable only after init() has
    // created m_dir.
    QString path(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }

private Q_SLOTS:
    // The data-folder variable is set before ensureUserFolders() and before any Settings is built,
    // so that Settings::filePath and Paths::kesFile resolve inside the temporary folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        qputenv("KESTRUNE_DATA_DIR", m_dir->path().toLocal8Bit());
        QVERIFY(Paths::ensureUserFolders());
        m_prompter = std::make_unique<RecordingPrompter>();
        m_notifier = std::make_unique<RecordingNotifier>();
    }

    // The recorders are released in reverse order of creation; the temporary folder stays until
    // the next init() replaces it or the test object is destroyed.
    void cleanup()
    {
        m_notifier.reset();
        m_prompter.reset();
        qunsetenv("KESTRUNE_DATA_DIR");
    }

    // ---- OK / Apply / Cancel ------------------------------------------------

    void okAndApplyNeedOneTargetFolder_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("qr");
        QTest::addColumn<bool>("saves");
        // A missing pair is refused, and either folder existing on its own is enough to save.
        QTest::addRow("both missing") << false << false << false;
        QTest::addRow("only the QR folder") << false << true << true;
        QTest::addRow("only the recording folder") << true << false << true;
    }
    void okAndApplyNeedOneTargetFolder()
    {
        QFETCH(bool, recording);
        QFETCH(bool, qr);
        QFETCH(bool, saves);
        // Both folders point into the temporary folder, but only the flagged ones are created on
        // disk, so the check sees exactly the case in the data row.
        Settings settings;
        settings.setValue(K::RecordingFolder, path(QStringLiteral("rec")));
        settings.setValue(K::QrFolder, path(QStringLiteral("qr")));
        if (recording)
            QDir().mkpath(path(QStringLiteral("rec")));
        if (qr)
            QDir().mkpath(path(QStringLiteral("qr")));
        settings.setValue(K::BufferChoice, 3);
        SettingsForm form(settings);
        // A successful OK writes the option file; a refused OK writes nothing and shows the
        // folders-missing prompt exactly once.
        QCOMPARE(form.ok(), saves);
        QCOMPARE(QFileInfo::exists(Settings::filePath(SettingsFile::Option)), saves);
        QCOMPARE(m_prompter->texts(), saves ? QStringList() : QStringList{SettingsForm::foldersMissingText()});
        // Apply follows the same check; a refused Apply stays available.
        QCOMPARE(form.apply(), saves);
        // After a saved OK, the following Apply also succeeds and then turns itself off.
        QCOMPARE(form.applyAvailable(), !saves);
    }

    void applyWorksOncePerRunAndOkAfterIt()
    {
        Settings settings;
        QDir().mkpath(settings.stringValue(K::RecordingFolder));
        SettingsForm form(settings);
        QVERIFY(form.apply());
        QVERIFY(!form.applyAvailable());
        settings.setValue(K::BufferChoice, 4);
        // The second Apply is refused and leaves the file as the first one wrote it, which is why
        // buffer=4 is absent until OK saves it.
        QVERIFY(!form.apply());
        QVERIFY(!readFile(Settings::filePath(SettingsFile::Option)).contains("buffer=4"));
        QVERIFY(form.ok());
        QVERIFY(readFile(Settings::filePath(SettingsFile::Option)).contains("buffer=4"));
    }

    void aSaveThatFailsKeepsTheWindowOpenWithoutMessage()
    {
        Settings settings;
        QDir().mkpath(settings.stringValue(K::RecordingFolder));
        // A folder in the file's place: the file cannot be replaced.
        QDir().mkpath(Settings::filePath(SettingsFile::Option));
        // A distinctive value set before the failed save lets the test see afterwards that nothing
        // was reloaded from disk over it.
        settings.setValue(K::Province, QStringLiteral("四川"));
        SettingsForm form(settings);
        // The warning must be logged, because ignoreMessage fails the test if it never appears,
        // while the prompter records nothing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("settings not saved"));
        QVERIFY(!form.ok());
        QVERIFY(!form.apply());
        QVERIFY(form.applyAvailable());
        QVERIFY(m_prompter->messages.isEmpty());
        // Nothing was loaded back over the values in the window.
        QCOMPARE(settings.stringValue(K::Province), QStringLiteral("四川"));
    }

    void cancelRestoresAMissingRecordingFolderOnly()
    {
        Settings settings;
        // cancel() falls back to this value, which was captured when Settings was built.
        const QString atStart = settings.recordingFolderAtStart();
        SettingsForm form(settings);
        settings.setValue(K::RecordingFolder, path(QStringLiteral("nowhere")));
        settings.setValue(K::BufferChoice, 5);
        // First cancel: the typed folder does not exist, so it is put back to the start value; the
        // test also pins buffer() at 25000 afterwards.
        form.cancel();
        QCOMPARE(settings.stringValue(K::RecordingFolder), atStart);
        QCOMPARE(settings.buffer(), 25000);
        // An existing folder typed by the user stays.
        QDir().mkpath(path(QStringLiteral("mine")));
        settings.setValue(K::RecordingFolder, path(QStringLiteral("mine")));
        form.cancel();
        QCOMPARE(settings.stringValue(K::RecordingFolder), path(QStringLiteral("mine")));
    }

    void closingWritesTheDeviceListOnceAndFillsTheThreshold()
    {
        Settings settings;
        settings.setOutputDevices({QStringLiteral("内置音频"), QStringLiteral("USB 耳机")});
        settings.setValue(K::CollapseThreshold, QString());
        SettingsForm form(settings);
        // closed() writes the device names into device.ini, one per line with a closing newline,
        // and fills the empty collapse threshold with 5.
        form.closed();
        const QString deviceFile = Paths::kesFile(QStringLiteral("device.ini"));
        QCOMPARE(readFile(deviceFile), QByteArray("内置音频\nUSB 耳机\n"));
        QCOMPARE(settings.stringValue(K::CollapseThreshold), QStringLiteral("5"));
        // After a rescan reports another device, a second closed() leaves device.ini unchanged, so
        // the list is written only once.
        settings.rescanOutputDevices({QStringLiteral("HDMI")});
        form.closed();
        QCOMPARE(readFile(deviceFile), QByteArray("内置音频\nUSB 耳机\n"));
    }

    // ---- e-reader ------------------------------------------------------------

    void readerIsFoundByItsLabel_data()
    {
        // Mount points are /mnt/0, /mnt/1 and so on in label order, so the expected path shows
        // which label matched: only an exact, case-sensitive "Kindle" matches, the first match
        // wins, and no match gives an empty string.
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("found");
        QTest::addRow("last of several") << QStringList{"系统", "", "DATA", "Kindle"} << "/mnt/3";
        QTest::addRow("first of two readers") << QStringList{"Kindle", "Kindle"} << "/mnt/0";
        QTest::addRow("label case differs") << QStringList{"KINDLE", "kindle"} << "";
        QTest::addRow("no volumes") << QStringList{} << "";
    }
    void readerIsFoundByItsLabel()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, found);
        QList<KindleSync::Volume> volumes;
        for (int i = 0; i < labels.size(); ++i)
            volumes.append({QStringLiteral("/mnt/%1").arg(i), labels.at(i)});
        QCOMPARE(KindleSync::findReader(volumes), found);
    }

    void detectSetsTheDriveOrAsksForAManualChoice()
    {
        Settings settings;
        // A lone root volume without a label is not a reader, so detect() returns false, shows the
        // manual-connection prompt and sends no note.
        QVERIFY(!KindleSync::detect(settings, {{QStringLiteral("/"), QString()}}));
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("未找到 Kindle 阅读器，请手工连接。")});
        QVERIFY(m_notifier->notes.isEmpty());
        // With a labelled volume next to the root one, detect() stores its mount point as
        // KindleDrive and sends exactly one success note.
        QVERIFY(KindleSync::detect(
            settings, {{QStringLiteral("/"), QString()}, {QStringLiteral("/media/k"), QStringLiteral("Kindle")}}));
        QCOMPARE(settings.stringValue(K::KindleDrive), QStringLiteral("/media/k"));
        QCOMPARE(m_notifier->notes.size(), 1);
        QCOMPARE(m_notifier->notes.first().text, QStringLiteral("Kindle 阅读器连接成功！"));
    }

    void folderCopyTakesSubfoldersAndReplacesFiles()
    {
        // The source mixes a file that already exists at the target, a hidden file, a nested
        // non-ASCII folder and an empty folder; the target also holds a file that is not in the
        // source.
        writeFile(path("src/a.mobi"), "new a");
        writeFile(path("src/.hidden"), "h");
        writeFile(path("src/杂志/2024/b.azw3"), "b");
        QDir().mkpath(path("src/empty"));
        writeFile(path("dst/documents/a.mobi"), "old a");
        writeFile(path("dst/documents/keep.txt"), "k");
        QString error;
        // The copy must overwrite a.mobi, carry the hidden and nested entries, recreate the empty
        // folder and leave keep.txt alone, so it merges into the target instead of clearing it.
        QVERIFY2(KindleSync::copyDirectory(path("src"), path("dst/documents"), &error), qPrintable(error));
        QCOMPARE(readFile(path("dst/documents/a.mobi")), QByteArray("new a"));
        QCOMPARE(readFile(path("dst/documents/.hidden")), QByteArray("h"));
        QCOMPARE(readFile(path("dst/documents/杂志/2024/b.azw3")), QByteArray("b"));
        QVERIFY(QFileInfo(path("dst/documents/empty")).isDir());
        QCOMPARE(readFile(path("dst/documents/keep.txt")), QByteArray("k"));
        // A folder where a file should go stops the copy with a reason.
        QDir().mkpath(path("blocked/a.mobi"));
        QVERIFY(!KindleSync::copyDirectory(path("src"), path("blocked"), &error));
        QVERIFY(error.contains("a.mobi"));
    }

    void saveChoiceNeedsTheTargetFolder()
    {
        Settings settings;
        // KindleSys selects what is checked: 0 fails while the drive folder is absent, 2 fails
        // while KindleDirect is absent, and 1 passes once DK_Documents exists inside the drive
        // folder.
        settings.setValue(K::KindleSys, 0);
        settings.setValue(K::KindleDrive, path("reader"));
        QVERIFY(!KindleSync::saveChoice(settings));
        settings.setValue(K::KindleSys, 2);
        settings.setValue(K::KindleDirect, path("custom"));
        QVERIFY(!KindleSync::saveChoice(settings));
        // Each refusal adds its own prompt, in call order, and neither writes the Kindle settings
        // file.
        QCOMPARE(m_prompter->texts(), (QStringList{QStringLiteral("未找到Kindle阅读器,请重新连接！"),
                                                   QStringLiteral("请重新设置自定义保存目录！")}));
        QVERIFY(!QFileInfo::exists(Settings::filePath(SettingsFile::Kindle)));
        QDir().mkpath(path("reader/DK_Documents"));
        settings.setValue(K::KindleSys, 1);
        QVERIFY(KindleSync::saveChoice(settings));
        QVERIFY(readFile(Settings::filePath(SettingsFile::Kindle)).contains("kindlesys=1"));
    }

    void localSyncCopiesAndTellsTheOutcome()
    {
        Settings settings;
        settings.setValue(K::KindleSys, 0);
        settings.setValue(K::KindleDrive, path("reader"));
        // The sync is refused with a warning-icon message before KindleLocal points to an existing
        // folder.
        QVERIFY(!KindleSync::localSync(settings));
        QCOMPARE(m_prompter->messages.last().icon, Prompter::Icon::Warning);
        QCOMPARE(m_prompter->messages.last().text,
                 QStringLiteral("未找到同步目录,请检查 Kindle 是否已同电脑连接或者同步目录是否存在！"));

        writeFile(path("books/书.epub"), "e");
        settings.setValue(K::KindleLocal, path("books"));
        // The reader folder was never created here, so a successful copy also builds the documents
        // target.
        QVERIFY(KindleSync::localSync(settings));
        QCOMPARE(m_prompter->messages.last().text, QStringLiteral("本地同步已完成！"));
        QCOMPARE(readFile(path("reader/documents/书.epub")), QByteArray("e"));
        // The settings were saved before the copy.
        QVERIFY(readFile(Settings::filePath(SettingsFile::Kindle)).contains("local="));

        // A folder in the book's place on the reader makes the copy fail.
        QVERIFY(QFile::remove(path("reader/documents/书.epub")));
        QVERIFY(QDir().mkpath(path("reader/documents/书.epub")));
        // Unlike the refused case, a failed copy logs a warning and is reported with the error
        // icon.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("local sync failed"));
        QVERIFY(!KindleSync::localSync(settings));
        QCOMPARE(m_prompter->messages.last().icon, Prompter::Icon::Error);
        QCOMPARE(m_prompter->messages.last().text,
                 QStringLiteral("本地同步出错，请检查是否已连接 Kindle 或者目录是否正确。"));
    }

    // ---- location -------------------------------------------------------------

    void regionNameFromTheAnswer_data()
    {
        // Only a JSON object with a regionName string yields text; a fail status without that
        // field, non-JSON bytes and a top-level array all yield an empty string.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("region");
        QTest::addRow("text") << QByteArray(R"({"status":"success","regionName":"广东","city":"深圳"})") << "广东";
        QTest::addRow("missing") << QByteArray(R"({"status":"fail"})") << "";
        QTest::addRow("not json") << QByteArray("<html>busy</html>") << "";
        QTest::addRow("an array") << QByteArray(R"(["regionName"])") << "";
    }
    void regionNameFromTheAnswer()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, region);
        QCOMPARE(LocationLookup::regionName(json), region);
    }

    // ---- appearance ------------------------------------------------------------

    void themeTableAndCareWidths()
    {
        // Expected order of the seven themes by style name; index 0 has no style sheet, and
        // NightTheme indexes Obsidian at position 2.
        QStringList styles;
        for (const Appearance::Theme &theme : Appearance::themes())
            styles.append(theme.styleName);
        QCOMPARE(styles, (QStringList{"Windows", "Lavender Classico", "Obsidian", "Aqua Light Slate", "Luna", "Silver",
                                      "Windows10"}));
        QVERIFY(Appearance::themes().first().styleSheet.isEmpty());
        QCOMPARE(Appearance::themes().at(Appearance::NightTheme).styleName, QStringLiteral("Obsidian"));
        QVERIFY(!Appearance::isTheme(7));
        QVERIFY(!Appearance::isTheme(-1));
        QCOMPARE(Appearance::careModeOffWidth(0, false), 720);
        QCOMPARE(Appearance::careModeOffWidth(4, false), 715);
        QCOMPARE(Appearance::careModeOffWidth(4, true), 720);
    }

    void magnifierSource_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("source");
        const QRect screen(0, 0, 1280, 800);
        // The expected half-sizes equal the picture size divided by three times the ratio, rounded
        // half to even: 325/3 ≈ 108 and 429/3 = 143, so ratio 1 at (640,400) gives 640−108 = 532,
        // 400−143 = 257 and a 216 × 286 rectangle.
        const QSize picture(325, 429);
        // Halves: ratio 1 → 108 × 143, ratio 2 → 54 × 72 (71.5 to even), ratio 3 → 36 × 48.
        QTest::addRow("centre, ratio 1") << QPoint(640, 400) << 1 << screen << picture << QRect(532, 257, 216, 286);
        QTest::addRow("centre, ratio 2") << QPoint(640, 400) << 2 << screen << picture << QRect(586, 328, 108, 144);
        QTest::addRow("top-left, ratio 3") << QPoint(0, 0) << 3 << screen << picture << QRect(0, 0, 72, 96);
        // Near an edge the rectangle keeps its size and is pushed back inside the screen: at (5,5)
        // the corner 5−108 would be negative, so it is clamped to 0.
        QTest::addRow("top-left, ratio 1") << QPoint(5, 5) << 1 << screen << picture << QRect(0, 0, 216, 286);
        // 1279+108 runs past 1280, so the right edge is pinned to the screen's and x = 1280 − 216
        // = 1064.
        QTest::addRow("bottom-right, ratio 1")
            << QPoint(1279, 799) << 1 << screen << picture << QRect(1280 - 216, 800 - 286, 216, 286);
        QTest::addRow("top-right, ratio 3") << QPoint(1279, 0) << 3 << screen << picture << QRect(1280 - 72, 0, 72, 96);
        // Clamping uses the given screen's own origin: 1290 − 108 = 1182 lies left of 1280, so x
        // becomes 1280, while y = 300 − 143 = 157 fits.
        QTest::addRow("second screen's left edge")
            << QPoint(1290, 300) << 1 << QRect(1280, 0, 1024, 768) << picture << QRect(1280, 157, 216, 286);
        // 15/6 = 2.5 rounds down to the even 2, so the 4 × 4 rectangle starts at 100 − 2 = 98.
        QTest::addRow("half rounds down to even")
            << QPoint(100, 100) << 2 << screen << QSize(15, 15) << QRect(98, 98, 4, 4);
    }
    void magnifierSource()
    {
        QFETCH(QPoint, pointer);
        QFETCH(int, ratio);
        QFETCH(QRect, screen);
        QFETCH(QSize, picture);
        QFETCH(QRect, source);
        QCOMPARE(Appearance::magnifierSource(pointer, ratio, screen, picture), source);
    }
};

QTEST_GUILESS_MAIN(TestSettingsRules)
#include "TestSettingsRules.moc"
