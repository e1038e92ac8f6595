/*
 * Qt Test suite that checks Settings against its schema. It covers defaults when no file exists,
 * the order in which load emits changed, the range rules applied both on load and on setValue,
 * saved output compared with fixture files, round trips, GB18030 input, and side effects such as
 * the show marker, the device list and restoring folders. Before each test, init creates a new
 * QTemporaryDir, points KESTRUNE_DATA_DIR at it and creates the user folders, and cleanup unsets
 * the variable. The tests rely on Paths placing option.dat and the Kes folder inside that
 * directory. Helpers build INI text from key/value pairs and map keys to their file names through
 * SettingsSchema, so mismatches print readable names.
 */
#include "settings/IniFile.h"
#include "settings/SettingLists.h"
#include "settings/Settings.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;
using K = SettingKey;

// SettingKey must be a registered metatype so it can be a QTest column type, be read back with
// QFETCH and be held in a QVariant.
Q_DECLARE_METATYPE(kes::SettingKey)

namespace {

using Values = QList<QPair<SettingKey, QVariant>>;

// An unreadable or absent file yields the text "<missing>" rather than an empty array, so a check
// for an empty file (as in showMarker) cannot pass when the file does not exist.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // The parent folder is created first, so a fixture can be written to a path whose folder does
    // not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A value other than the design value for every key of option.dat, each valid
// for its list.
Values optionValues()
{
    return {{K::StartHidden, 0},
            {K::StartupCategory, 20},
            {K::RunStartAction, true},
            {K::StartAction, 3},
            {K::TvWindowSize, 2},
            {K::TvWindowWidth, "800"},
            {K::TvWindowHeight, "600"},
            {K::CheckForUpdates, false},
            {K::CatalogueVersion, "202501010"},
            {K::GreetingSound, false},
            {K::ClearPresetsOnExit, true},
            {K::PlanRunnerEnabled, false},
            {K::GuessYouLike, false},
            {K::CollapseFavourites, true},
            {K::CollapseThreshold, "7"},
            {K::KillDownloadManagers, true},
            {K::PlanSetsSystemVolume, false},
            {K::BlindBoxGenre, 13},
            {K::PlanVolumeLevel, 2},
            {K::BufferChoice, 6},
            {K::OutputDevice, 1},
            {K::AutoOutputDevice, false},
            {K::RecordingFolder, "/home/听众/录音"},
            {K::OpenFolderAfterRecording, false},
            {K::OpenCloudDriveAfterRecording, true},
            {K::CloudDrive, 2},
            {K::BackgroundRecording, true},
            {K::FavouritesBackupFile, "/备份/fav.cds"},
            {K::FavouritesBackupTime, "最后备份于: 2024-05-01 08:00"},
            {K::CustomStationsBackupFile, "/备份/u.cds"},
            {K::CustomStationsBackupTime, "最后备份于: 2024-05-02"},
            {K::SpectrumOff, true},
            {K::HideSongTitle, true},
            {K::HideWorldClock, true},
            {K::TvModeEnabled, true},
            {K::LoopLocalFiles, true},
            {K::TvFontColour, 255},
            {K::SpectrumColour, -16777201},
            {K::DefaultSpectrumColour, true},
            {K::Province, "广东"},
            {K::QrFolder, "/home/听众/二维码"},
            {K::QrAutoClose, true},
            {K::QrAutoSave, true},
            {K::QrOpenCloudDrive, true},
            {K::EbookFolderLabel, "多看系统"},
            {K::ProxyEnabled, true},
            {K::ProxyAddress, "127.0.0.1:8080"},
            {K::ProxyProgram, "/opt/proxy tool/run"},
            {K::ProgrammePreview, true},
            {K::ProgrammePreviewTiming, 1},
            {K::ProgrammePreviewInterval, 4},
            {K::VolumeDownHotkey, 16461},
            {K::VolumeUpHotkey, 16450},
            {K::PlayStopHotkey, 16464},
            {K::PreviousHotkey, 49217},
            {K::NextHotkey, 49218},
            {K::MuteHotkey, 118},
            {K::RecordHotkey, 122},
            {K::SlowerHotkey, 8257},
            {K::NormalSpeedHotkey, 8258},
            {K::FasterHotkey, 8259},
            {K::KeptTvjh, "节目 单"}};
}

// Returns the key's name in its INI file as the schema gives it; this can be empty, which is why
// defaultsWithoutFile_data falls back to the key's number for row names.
QString fileKeyOf(SettingKey key)
{
    return SettingsSchema::entry(key).fileKey;
}

// Produces a single [info] section with LF line ends in UTF-8. Booleans are written as 1 or 0
// because QVariant::toString would give "true" or "false"; every other value goes through
// toString, so the int 16461 becomes "16461".
QByteArray iniText(const Values &values)
{
    QString text = "[info]\n";
    for (const auto &[key, value] : values) {
        const QString shown
            = value.typeId() == QMetaType::Bool ? QString::number(value.toBool() ? 1 : 0) : value.toString();
        text += fileKeyOf(key) + "=" + shown + "\n";
    }
    return text.toUtf8();
}

// Turns fired keys into file names so that a QCOMPARE failure on signal order lists readable
// names.
QStringList names(const QList<SettingKey> &keys)
{
    QStringList result;
    for (SettingKey key : keys)
        result.append(fileKeyOf(key));
    return result;
}

} // namespace

// Each private slot is a test; a slot ending in _data supplies the rows for the test of the same
// name.
class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function. Resetting m_dir deletes the previous QTemporaryDir and its
    // folder, so each test starts with no option.dat. The variable must be set before
    // ensureUserFolders so the folders are made inside the new directory.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        qputenv("KESTRUNE_DATA_DIR", m_dir->path().toLocal8Bit());
        QVERIFY(Paths::ensureUserFolders());
    }

    void cleanup() { qunsetenv("KESTRUNE_DATA_DIR"); }

    // loadPos and savePos must be 1-based and gap-free in the order loadOrder and saveOrder return
    // them, for both files. The two sizes for SettingsFile::Option pin how many entries the tables
    // hold.
    void tableIsConsistent()
    {
        for (SettingsFile file : {SettingsFile::Option, SettingsFile::Kindle}) {
            int position = 0;
            // ++position runs before the comparison, so the first entry must carry loadPos 1, the
            // second 2, and so on.
            for (const SettingEntry &entry : SettingsSchema::loadOrder(file))
                QCOMPARE(entry.loadPos, ++position);
            position = 0;
            for (const SettingEntry &entry : SettingsSchema::saveOrder(file))
                QCOMPARE(entry.savePos, ++position);
        }
        QCOMPARE(SettingsSchema::loadOrder(SettingsFile::Option).size(), 64);
        QCOMPARE(SettingsSchema::saveOrder(SettingsFile::Option).size(), 66);
        // Each key backed by a list pairs with that list, so the schema's count field must equal
        // the number of list items.
        const QList<QPair<SettingKey, QStringList>> lists
            = {{K::StartHidden, SettingLists::startWindowModes()},
               {K::StartupCategory, SettingLists::startNodes()},
               {K::StartAction, SettingLists::startActions()},
               {K::TvWindowSize, SettingLists::tvWindowModes()},
               {K::BlindBoxGenre, SettingLists::genreTexts()},
               {K::PlanVolumeLevel, SettingLists::timedVolumes()},
               {K::BufferChoice, SettingLists::bufferChoices()},
               {K::CloudDrive, SettingLists::cloudDrives()},
               {K::ProgrammePreviewTiming, SettingLists::pushTimings()},
               {K::ProgrammePreviewInterval, SettingLists::pushIntervals()},
               {K::KindleSys, SettingLists::kindleSystems()}};
        for (const auto &[key, items] : lists)
            QCOMPARE(SettingsSchema::entry(key).count, items.size());
        // StartupCategory defaults to 1, and firstRunDerivedValues depends on index 1 being 所有电台.
        // With 55 items the last index is 54, which is why select=55 is out of range in
        // valuesOutOfRange_data.
        QCOMPARE(SettingLists::startNodes().size(), 55);
        QCOMPARE(SettingLists::startNodes().at(1), QStringLiteral("所有电台"));
        // startNodeIndex must match "rap" to the item "RAP", so the match ignores case. Text that
        // is not in the list gives -1.
        QCOMPARE(SettingLists::startNodeIndex("rap"), SettingLists::startNodes().indexOf("RAP"));
        QCOMPARE(SettingLists::startNodeIndex("英语"), -1);
    }

    void defaultsWithoutFile_data()
    {
        QTest::addColumn<SettingKey>("key");
        QTest::addColumn<QVariant>("expected");
        // One row per schema key. The stored type matters: width, height, threshold and version
        // are strings, list choices and hotkeys are ints. An expected string starting with <Kes>
        // has those five characters replaced by Paths::kesDir() in defaultsWithoutFile.
        const Values defaults = {{K::StartHidden, 1},
                                 {K::StartupCategory, 1},
                                 {K::RunStartAction, false},
                                 {K::StartAction, 1},
                                 {K::TvWindowSize, 0},
                                 {K::TvWindowWidth, "650"},
                                 {K::TvWindowHeight, "450"},
                                 {K::CheckForUpdates, true},
                                 {K::CatalogueVersion, "202400210"},
                                 {K::GreetingSound, true},
                                 {K::ClearPresetsOnExit, false},
                                 {K::PlanRunnerEnabled, true},
                                 {K::GuessYouLike, true},
                                 {K::CollapseFavourites, false},
                                 {K::CollapseThreshold, "4"},
                                 {K::KillDownloadManagers, false},
                                 {K::PlanSetsSystemVolume, true},
                                 {K::BlindBoxGenre, 3},
                                 {K::PlanVolumeLevel, 0},
                                 {K::BufferChoice, 0},
                                 {K::OutputDevice, -1},
                                 {K::AutoOutputDevice, true},
                                 {K::RecordingFolder, "<Kes>/Records"},
                                 {K::OpenFolderAfterRecording, false},
                                 {K::OpenCloudDriveAfterRecording, false},
                                 {K::CloudDrive, 0},
                                 {K::BackgroundRecording, false},
                                 {K::FavouritesBackupFile, ""},
                                 {K::FavouritesBackupTime, "暂无备份信息"},
                                 {K::CustomStationsBackupFile, ""},
                                 {K::CustomStationsBackupTime, "暂无备份信息"},
                                 {K::SpectrumOff, false},
                                 {K::HideSongTitle, false},
                                 {K::HideWorldClock, false},
                                 {K::TvModeEnabled, false},
                                 {K::LoopLocalFiles, false},
                                 {K::TvFontColour, 0},
                                 {K::SpectrumColour, 0},
                                 {K::DefaultSpectrumColour, false},
                                 {K::Province, ""},
                                 {K::QrFolder, "<Kes>/QRcode"},
                                 {K::QrAutoClose, false},
                                 {K::QrAutoSave, false},
                                 {K::QrOpenCloudDrive, false},
                                 {K::EbookFolderLabel, "设置 Kindle 电子书保存路径"},
                                 {K::ProxyEnabled, false},
                                 {K::ProxyAddress, ""},
                                 {K::ProxyProgram, ""},
                                 {K::ProgrammePreview, false},
                                 {K::ProgrammePreviewTiming, 0},
                                 {K::ProgrammePreviewInterval, -1},
                                 {K::VolumeDownHotkey, 0},
                                 {K::VolumeUpHotkey, 0},
                                 {K::PlayStopHotkey, 0},
                                 {K::PreviousHotkey, 0},
                                 {K::NextHotkey, 0},
                                 {K::MuteHotkey, 0},
                                 {K::RecordHotkey, 0},
                                 {K::SlowerHotkey, 0},
                                 {K::NormalSpeedHotkey, 0},
                                 {K::FasterHotkey, 0},
                                 {K::KeptTvjh, ""},
                                 {K::UserName, ""},
                                 {K::UserMailbox, ""},
                                 {K::KindleDrive, "F:\\"},
                                 {K::KindleSys, 2},
                                 {K::KindleDirect, ""},
                                 {K::KindleLocal, ""},
                                 {K::KindleOpen, false},
                                 {K::QrOpenFolder, false}};
        // Adding a key to the schema without adding its default here makes this check fail.
        QCOMPARE(defaults.size(), SettingsSchema::keyCount);
        for (const auto &[key, value] : defaults)
            QTest::addRow("%s", qPrintable(fileKeyOf(key).isEmpty() ? QString::number(int(key)) : fileKeyOf(key)))
                << key << value;
    }

    // The fresh temporary folder holds no settings files, so load keeps every default. Keys that
    // belong to SettingsFile::Kindle are read again after loadKindle, so they are checked in the
    // state that call leaves them in.
    void defaultsWithoutFile()
    {
        QFETCH(SettingKey, key);
        QFETCH(QVariant, expected);
        Settings settings;
        settings.load();
        QVariant actual = settings.value(key);
        if (SettingsSchema::entry(key).file == SettingsFile::Kindle) {
            settings.loadKindle();
            actual = settings.value(key);
        }
        QVariant wanted = expected;
        // For example, "<Kes>/Records" becomes kesDir() followed by "/Records".
        if (expected.toString().startsWith("<Kes>"))
            wanted = QString(Paths::kesDir() + expected.toString().mid(5));
        QCOMPARE(actual, wanted);
        // Checking typeId separately makes the test fail when, say, TvWindowWidth holds the int
        // 650 instead of the string "650".
        QCOMPARE(actual.typeId(), wanted.typeId());
    }

    // Derived values on first run come from the defaults. BufferChoice 0 gives 500 ms,
    // StartupCategory 1 gives 所有电台, BlindBoxGenre 3 gives 新闻 (国内), and CloudDrive 0 picks the
    // first address. The addresses are set before load so that this value can be resolved.
    void firstRunDerivedValues()
    {
        Settings settings;
        settings.setCloudDriveAddresses({"https://pan.example/"});
        settings.load();
        QCOMPARE(settings.buffer(), 500);
        QCOMPARE(settings.startNodeText(), QStringLiteral("所有电台"));
        QCOMPARE(settings.genreText(), QStringLiteral("新闻 (国内)"));
        QCOMPARE(settings.cloudDriveAddress(), QStringLiteral("https://pan.example/"));
        QCOMPARE(settings.recordingFolderAtStart(), Paths::kesFile("Records"));
        QVERIFY(!QFile::exists(Paths::userFile("option.dat"))); // loading never creates it
    }

    void loadFiresInListedOrder()
    {
        // The file is written reversed, yet the expected order of changed signals below is
        // unchanged. This shows that load follows its own handler order, not the order of lines in
        // the file.
        Values values = optionValues();
        std::reverse(values.begin(), values.end()); // file order must not matter
        writeAll(Settings::filePath(SettingsFile::Option), iniText(values));

        Settings settings;
        QList<SettingKey> fired;
        QList<QVariant> seen;
        // The value is read inside the slot, so seen records each key's value at the moment it was
        // emitted, not after load finishes.
        connect(&settings, &Settings::changed, this, [&](SettingKey key) {
            fired.append(key);
            seen.append(settings.value(key));
        });
        settings.load();

        // open appears twice. OpenCloudDriveAfterRecording is true in optionValues, and handling
        // selnetpan switches open on and emits it. Later open is read from its own key and ends up
        // false.
        const QStringList listed = {"showtext",   "tvmode",    "dev",
                                    "color",      "fftcolor",  "rand",
                                    "buffer",     "tv",        "select",
                                    "netpan",     "cpu",       "defcolor",
                                    "lyric",      "route",     "time",
                                    "auto",       "ewm",       "tvsee",
                                    "emptydj",    "back",      "fft",
                                    "save",       "baidu",     "cici",
                                    "db",         "qrt",       "dr",
                                    "record",     "outwall",   "openproxy",
                                    "opentvshow", "selnetpan", "open" /* set by selnetpan's handling */,
                                    "sh",         "x",         "y",
                                    "ipc",        "scjd",      "openplay",
                                    "start",      "tvshow",    "hotkey",
                                    "hotkey1",    "hotkey2",   "hotkey5",
                                    "hotkey6",    "hotkey7",   "hotkey8",
                                    "hotkey12",   "hotkey13",  "hotkey14",
                                    "guess",      "favourite", "favouritetime",
                                    "ufav",       "ufavtime",  "proxyadd",
                                    "update",     "close",     "open" /* its own key, read later, wins */,
                                    "nomute",     "tvjh",      "timevolum"};
        QCOMPARE(names(fired), listed);
        const Values expected = optionValues();
        // For the open that directly follows selnetpan, the value seen must be true. For every
        // other fired key it must be that key's value from optionValues; a key missing from
        // optionValues would leave wanted invalid.
        for (qsizetype i = 0; i < fired.size(); ++i) {
            const bool openFromSelnetpan
                = fired.at(i) == K::OpenFolderAfterRecording && fired.value(i - 1) == K::OpenCloudDriveAfterRecording;
            QVariant wanted = openFromSelnetpan ? QVariant(true) : QVariant();
            for (const auto &[key, value] : expected) {
                if (key == fired.at(i) && !openFromSelnetpan)
                    wanted = value;
            }
            QCOMPARE(seen.at(i), wanted);
        }
        // After load, every value equals the file's value, including open=false, because open's
        // own key is handled after selnetpan.
        for (const auto &[key, value] : expected)
            QCOMPARE(settings.value(key), value);

        // Loading the same file again: only the handlers that fire run (and open
        // follows selnetpan, then its own key again).
        fired.clear();
        settings.load();
        // The test expects changed only for these twelve entries on the second load, with open
        // emitted once through selnetpan and once through its own key.
        QCOMPARE(names(fired), QStringList({"showtext", "tvmode", "rand", "buffer", "netpan", "tvsee", "openproxy",
                                            "selnetpan", "open", "sh", "openplay", "open"}));
    }

    // buffer=abc and cici=yes cannot be read as numbers, and rand and ipc are absent. In all four
    // cases the value set before load stays: BufferChoice stays 2, and buffer() then reports
    // 10000. A hotkey that is not in the file, however, reads as 0.
    void missingKeysKeepCurrentValuesButHotkeysReadNone()
    {
        writeAll(Settings::filePath(SettingsFile::Option), "[info]\nbuffer=abc\ncici=yes\n");
        Settings settings;
        settings.setValue(K::BlindBoxGenre, 5);
        settings.setValue(K::BufferChoice, 2);
        settings.setValue(K::GreetingSound, false);
        settings.setValue(K::MuteHotkey, 118);
        settings.setValue(K::Province, "上海");
        settings.load();
        QCOMPARE(settings.intValue(K::BlindBoxGenre), 5);
        QCOMPARE(settings.intValue(K::BufferChoice), 2);
        QCOMPARE(settings.buffer(), 10000);
        QCOMPARE(settings.boolValue(K::GreetingSound), false);
        QCOMPARE(settings.stringValue(K::Province), QStringLiteral("上海"));
        QCOMPARE(settings.intValue(K::MuteHotkey), 0);
    }

    // List indices outside the list become -1, and the last index is accepted. Choice groups clamp
    // high values to the last choice (start=9 gives 3) and values below none to -1. Hotkeys must
    // fit in 16 bits, otherwise they become 0, and 0x404D is read as hex, which equals 16461. dev
    // is accepted while no device list is known, and a colour may be any int.
    void valuesOutOfRange_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<SettingKey>("key");
        QTest::addColumn<int>("expected");
        QTest::addRow("list index too high") << QByteArray("select=55") << K::StartupCategory << -1;
        QTest::addRow("list index negative") << QByteArray("rand=-3") << K::BlindBoxGenre << -1;
        QTest::addRow("list last item") << QByteArray("netpan=13") << K::CloudDrive << 13;
        QTest::addRow("choice group clamped to last") << QByteArray("start=9") << K::StartAction << 3;
        QTest::addRow("choice group below none") << QByteArray("tvmode=-5") << K::TvWindowSize << -1;
        QTest::addRow("hotkey beyond 16 bits") << QByteArray("hotkey=70000") << K::VolumeDownHotkey << 0;
        QTest::addRow("hotkey negative") << QByteArray("hotkey2=-1") << K::PlayStopHotkey << 0;
        QTest::addRow("hotkey Alt+Ctrl+Shift+Z") << QByteArray("hotkey5=57434") << K::PreviousHotkey << 57434;
        QTest::addRow("hotkey in hex") << QByteArray("hotkey6=0x404D") << K::NextHotkey << 16461;
        QTest::addRow("device before the list is known") << QByteArray("dev=5") << K::OutputDevice << 5;
        QTest::addRow("colour any value") << QByteArray("color=-2147483648") << K::TvFontColour << int(-2147483648LL);
    }

    void valuesOutOfRange()
    {
        QFETCH(QByteArray, line);
        QFETCH(SettingKey, key);
        QFETCH(int, expected);
        writeAll(Settings::filePath(SettingsFile::Option), "[info]\n" + line + "\n");
        Settings settings;
        settings.load();
        QCOMPARE(settings.intValue(key), expected);
        // The value is first pushed far out of range and then set back, so the second setValue has
        // to pass the same check as the loaded value. If it is rejected, the final comparison
        // fails.
        settings.setValue(key, expected + 1000000);
        settings.setValue(key, expected);
        QCOMPARE(settings.intValue(key), expected); // a user change is held to the same rules
    }

    // dev=1 is kept while no device list exists and is still valid once two devices are known.
    // Index 2 is one past the end, so it becomes -1.
    void outputDevices()
    {
        writeAll(Settings::filePath(SettingsFile::Option), "[info]\ndev=1\n");
        Settings settings;
        settings.load();
        settings.setOutputDevices({"内置音频", "HDMI"});
        QCOMPARE(settings.intValue(K::OutputDevice), 1);
        settings.setValue(K::OutputDevice, 2);
        QCOMPARE(settings.intValue(K::OutputDevice), -1);
        settings.setValue(K::OutputDevice, 0);
        // Index 0 was 内置音频, which is not in the rescanned list, and the test expects -1 rather
        // than index 0 carried over to HDMI.
        settings.rescanOutputDevices({"HDMI", "USB"});
        QCOMPARE(settings.intValue(K::OutputDevice), -1);
        QCOMPARE(settings.outputDevices(), QStringList({"HDMI", "USB"}));
        settings.setOutputDevices({"只有一个"});
        // On reload, dev=1 is checked against the one-item list that is now set, so it becomes -1.
        settings.load();
        QCOMPARE(settings.intValue(K::OutputDevice), -1);
    }

    void saveWritesTheListedOrder()
    {
        Settings settings;
        settings.setValue(K::RecordingFolder, "/data/录音");
        settings.setValue(K::QrFolder, "/data/二维码");
        settings.setValue(K::VolumeDownHotkey, 16461);
        settings.setValue(K::FasterHotkey, 118);
        settings.setValue(K::SpectrumColour, -16777201);
        // On failure, errorString is printed as the reason.
        QVERIFY2(settings.save(), qPrintable(settings.errorString()));
        // Both sides are decoded as UTF-8 so that a mismatch shows readable text. The saved file
        // must match the fixture byte for byte in key order and values.
        QCOMPARE(QString::fromUtf8(readAll(Settings::filePath(SettingsFile::Option))),
                 QString::fromUtf8(readAll(KES_SETTINGS_FIXTURES "/option-saved.dat")));

        settings.setValue(K::KindleDrive, "/media/kindle");
        // Setting KindleSys to 1 fills KindleDirect at once, before any save or load.
        settings.setValue(K::KindleSys, 1);
        QCOMPARE(settings.stringValue(K::KindleDirect), QStringLiteral("DK_Documents"));
        settings.setValue(K::KindleLocal, "/home/书");
        settings.setValue(K::KindleOpen, true);
        QVERIFY(settings.saveKindle());
        QCOMPARE(readAll(Settings::filePath(SettingsFile::Kindle)), readAll(KES_SETTINGS_FIXTURES "/kindle-saved.dat"));
    }

    void saveKeepsForeignLinesAndFailsWhole()
    {
        const QString path = Settings::filePath(SettingsFile::Option);
        // The existing file uses a capitalised section and key, CRLF line ends, a key Settings
        // does not know and a second section.
        writeAll(path, "[Info]\r\nCICI=1\r\nmykey=mine\r\n[other]\r\na=b\r\n");
        Settings settings;
        settings.load();
        settings.setValue(K::GreetingSound, false);
        QVERIFY(settings.save());
        const QByteArray saved = readAll(path);
        // The saved file keeps the original case and line ends, updates CICI in place and keeps
        // mykey. Keys that were not in the file are added after the existing lines of that
        // section, starting with open, and the section ends with username and usermail before
        // [other], which is written back unchanged.
        QVERIFY(saved.startsWith("[Info]\r\nCICI=0\r\nmykey=mine\r\nopen=0\r\n"));
        QVERIFY(saved.endsWith("ufavtime=暂无备份信息\r\nusername=\r\nusermail=\r\n[other]\r\na=b\r\n"));

        // A save that cannot be done leaves the file as it was and says so.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
        QVERIFY(!settings.save());
        QVERIFY(!settings.errorString().isEmpty());
    }

    void roundTrip()
    {
        {
            Settings settings;
            for (const auto &[key, value] : optionValues())
                settings.setValue(key, value);
            settings.setValue(K::OpenFolderAfterRecording, false); // selnetpan turned it on
            settings.setValue(K::KindleDrive, "E:\\");
            settings.setValue(K::KindleSys, 2);
            settings.setValue(K::KindleDirect, "/mnt/阅读器/书");
            settings.setValue(K::KindleLocal, "电子 书");
            QVERIFY(settings.save());
            QVERIFY(settings.saveKindle());
        }
        Settings settings;
        settings.load();
        for (const auto &[key, value] : optionValues())
            QCOMPARE(settings.value(key), value);
        // The colour getters change only on load, as coloursReachTheirUsersAtLoad shows, so here
        // they must carry the values that were saved.
        QCOMPARE(settings.tvFontColour(), 255);
        QCOMPARE(settings.spectrumColour(), -16777201);
        // Saving again changes nothing.
        const QByteArray first = readAll(Settings::filePath(SettingsFile::Option));
        QVERIFY(settings.save());
        QCOMPARE(readAll(Settings::filePath(SettingsFile::Option)), first);

        settings.loadKindle();
        QCOMPARE(settings.stringValue(K::KindleDirect), QStringLiteral("/mnt/阅读器/书"));
        QCOMPARE(settings.stringValue(K::KindleDrive), QStringLiteral("E:\\"));
        QCOMPARE(settings.stringValue(K::EbookFolderLabel), QStringLiteral("自定义设置")); // the label shows the system
    }

    // The bytes are GB18030 with CRLF line ends, not UTF-8, and load must still decode the Chinese
    // path and province. select=3 maps to 今日收听 in the start node list.
    void gb18030FileFromWindows()
    {
        QStringEncoder encoder("GB18030");
        const QByteArray bytes = encoder(QString("[info]\r\nrecord=D:\\我的录音\r\nipc=浙江\r\nselect=3\r\n"));
        writeAll(Settings::filePath(SettingsFile::Option), bytes);
        Settings settings;
        settings.load();
        QCOMPARE(settings.stringValue(K::RecordingFolder), QStringLiteral("D:\\我的录音"));
        QCOMPARE(settings.stringValue(K::Province), QStringLiteral("浙江"));
        QCOMPARE(settings.startNodeText(), QStringLiteral("今日收听"));
    }

    void bufferMilliseconds_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("milliseconds");
        // Choice 0 gives 500 ms, and rows 1, 3 and 6 give 5000, 15000 and 30000. A choice of -1,
        // or 7 (past the list), leaves buffer() at the 20000 that choice 4 set.
        QTest::addRow("0 means half a second") << 0 << 500;
        QTest::addRow("5 s") << 1 << 5000;
        QTest::addRow("15 s") << 3 << 15000;
        QTest::addRow("30 s") << 6 << 30000;
        QTest::addRow("no choice keeps it") << -1 << 20000;
        QTest::addRow("beyond the list keeps it") << 7 << 20000;
    }

    void bufferMilliseconds()
    {
        QFETCH(int, choice);
        QFETCH(int, milliseconds);
        Settings settings;
        settings.setValue(K::BufferChoice, 4);
        // The spy is attached after choice 4 is set, so it counts only the second setValue.
        // Setting 4 again emits nothing, while -1 and 7 each emit once even though buffer() stays
        // the same.
        QSignalSpy spy(&settings, &Settings::changed);
        settings.setValue(K::BufferChoice, choice);
        QCOMPARE(settings.buffer(), milliseconds);
        QCOMPARE(spy.size(), choice == 4 ? 0 : 1);
    }

    void cloudDriveAddress()
    {
        Settings settings;
        QStringList addresses;
        // Thirteen addresses cover indices 0 to 12. The cloud drive list also has index 13, which
        // has no address.
        for (int i = 0; i < 13; ++i)
            addresses.append(QStringLiteral("https://drive%1.example/").arg(i));
        settings.setCloudDriveAddresses(addresses);
        QCOMPARE(settings.cloudDriveAddress(), addresses.at(0));
        settings.setValue(K::CloudDrive, 12);
        QCOMPARE(settings.cloudDriveAddress(), addresses.at(12));
        settings.setValue(K::CloudDrive, 13); // the empty item
        QCOMPARE(settings.cloudDriveAddress(), addresses.at(12));
        // 40 is outside the list and is stored as -1. The address still resolves to the last one
        // used.
        settings.setValue(K::CloudDrive, 40);
        QCOMPARE(settings.intValue(K::CloudDrive), -1);
        QCOMPARE(settings.cloudDriveAddress(), addresses.at(12));
    }

    void coloursReachTheirUsersAtLoad()
    {
        // setValue stores the colour numbers, but the getters keep reporting 0 until load applies
        // the values, so the new colours reach their users only after a save and a load.
        Settings settings;
        settings.setValue(K::TvFontColour, 0x0000FF);
        settings.setValue(K::SpectrumColour, 0x00FF00);
        QCOMPARE(settings.tvFontColour(), 0);
        QCOMPARE(settings.spectrumColour(), 0);
        QVERIFY(settings.save());
        settings.load();
        QCOMPARE(settings.tvFontColour(), 0x0000FF);
        QCOMPARE(settings.spectrumColour(), 0x00FF00);
    }

    void selnetpanCarriesOpen()
    {
        Settings settings;
        int openChanges = 0;
        // Counts changes to open. Switching selnetpan on turns open on (1). Switching open off
        // directly does not clear selnetpan (2). Switching selnetpan off afterwards leaves open
        // unchanged, so the count stays 2.
        settings.onChange(K::OpenFolderAfterRecording, this, [&] { ++openChanges; });
        settings.setValue(K::OpenCloudDriveAfterRecording, true);
        QVERIFY(settings.boolValue(K::OpenFolderAfterRecording));
        settings.setValue(K::OpenFolderAfterRecording, false);
        QVERIFY(settings.boolValue(K::OpenCloudDriveAfterRecording));
        settings.setValue(K::OpenCloudDriveAfterRecording, false);
        QCOMPARE(openChanges, 2);
    }

    void showMarker()
    {
        // StartHidden 0 must create show.txt, and 1 must delete it. Because 1 deletes the file,
        // setting 0 again recreates it with no content, which drops "old content".
        const QString marker = Paths::userFile("show.txt");
        Settings settings;
        settings.setValue(K::StartHidden, 0);
        QVERIFY(QFile::exists(marker));
        writeAll(marker, "old content");
        settings.setValue(K::StartHidden, 1);
        QVERIFY(!QFile::exists(marker));
        settings.setValue(K::StartHidden, 0);
        QCOMPARE(readAll(marker), QByteArray()); // created empty

        // A load with showtext 0 brings back a marker deleted by hand.
        QVERIFY(settings.save());
        QVERIFY(QFile::remove(marker));
        settings.load();
        QVERIFY(QFile::exists(marker));
        // A file with showtext=1 must remove the marker during load.
        writeAll(Settings::filePath(SettingsFile::Option), "[info]\nshowtext=1\n");
        settings.load();
        QVERIFY(!QFile::exists(marker));
    }

    void closingTheWindow()
    {
        const QString deviceFile = Paths::kesFile("device.ini");
        // The Kes folder is removed, so settingsWindowClosed must create it before writing
        // device.ini.
        QVERIFY(QDir(Paths::kesDir()).removeRecursively()); // the Kes folder is made when needed
        Settings settings;
        settings.setOutputDevices({"Built-in Audio 模拟立体声", "HDMI"});
        settings.setValue(K::CollapseThreshold, "");
        // On close the device list is written as UTF-8 with one name per line, and an empty
        // CollapseThreshold is replaced by "5".
        settings.settingsWindowClosed();
        QCOMPARE(readAll(deviceFile), QString("Built-in Audio 模拟立体声\nHDMI\n").toUtf8());
        QCOMPARE(settings.stringValue(K::CollapseThreshold), QStringLiteral("5"));

        // A rescan and a second close must not rewrite device.ini. writeDeviceListOnce reports
        // true even though it leaves the file as it was. A non-empty threshold such as "3" is
        // kept.
        settings.rescanOutputDevices({"USB"});
        settings.setValue(K::CollapseThreshold, "3");
        settings.settingsWindowClosed();
        QVERIFY(settings.writeDeviceListOnce({"other"}));
        QCOMPARE(readAll(deviceFile), QString("Built-in Audio 模拟立体声\nHDMI\n").toUtf8()); // written once
        QCOMPARE(settings.stringValue(K::CollapseThreshold), QStringLiteral("3"));
    }

    void cancelRestoresTheRecordFolder()
    {
        Settings settings;
        // The recording folder remembered at construction is the default under the Kes folder.
        // Once it exists, anyTargetFolderExists is true.
        const QString remembered = settings.recordingFolderAtStart();
        QVERIFY(QDir().mkpath(remembered));
        QVERIFY(settings.anyTargetFolderExists());
        const QString existing = m_dir->filePath("录音");
        QVERIFY(QDir().mkpath(existing));
        settings.setValue(K::RecordingFolder, existing);
        // An existing folder is kept, and restore reports false.
        QVERIFY(!settings.restoreRecordFolderIfMissing());
        QCOMPARE(settings.stringValue(K::RecordingFolder), existing);
        // An empty path or a missing folder is replaced by the remembered one, and restore reports
        // true.
        for (const QString &bad : {QString(), m_dir->filePath("不存在")}) {
            settings.setValue(K::RecordingFolder, bad);
            QVERIFY(settings.restoreRecordFolderIfMissing());
            QCOMPARE(settings.stringValue(K::RecordingFolder), remembered);
        }
        settings.setValue(K::RecordingFolder, m_dir->filePath("none1"));
        settings.setValue(K::QrFolder, m_dir->filePath("none2"));
        // With both the recording folder and the QR folder missing, no target folder exists.
        QVERIFY(!settings.anyTargetFolderExists());
    }

    void customTvWindowSize_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QSize>("size");
        // x and y must both read as non-zero numbers. "65O" with a letter O, an empty height or a
        // zero width gives no size, which value_or turns into an empty QSize.
        QTest::addRow("design values") << "650"
                                       << "450" << QSize(650, 450);
        QTest::addRow("not a number") << "65O"
                                      << "450" << QSize();
        QTest::addRow("empty height") << "800"
                                      << "" << QSize();
        QTest::addRow("zero") << "0"
                              << "450" << QSize();
    }

    void customTvWindowSize()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QSize, size);
        writeAll(Settings::filePath(SettingsFile::Option),
                 QString("[info]\nx=%1\ny=%2\nipc=after them\n").arg(x, y).toUtf8());
        Settings settings;
        settings.load();
        QCOMPARE(settings.customTvWindowSize().value_or(QSize()), size);
        QCOMPARE(settings.stringValue(K::Province), QStringLiteral("after them")); // loading went on
    }

    void kindle_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("direct");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("target");
        // kindlesys 0 sets the folder to "documents", and the target joins drive and folder with
        // "/". With kindlesys 1 a stored direct is kept, and because drive already ends in a
        // backslash, "G:\" and "mine" become "G:\mine". Custom system 2 uses direct alone as the
        // target. kindlesys 7 is treated as the last system, with an empty folder.
        QTest::addRow("reader system sets the folder")
            << QByteArray("[info]\ndrive=/media/kindle\nkindlesys=0\n") << "documents"
            << "原版 Kindle 系统"
            << "/media/kindle/documents";
        QTest::addRow("stored folder wins") << QByteArray("[info]\ndrive=G:\\\nkindlesys=1\ndirect=mine\n") << "mine"
                                            << "多看系统"
                                            << "G:\\mine";
        QTest::addRow("custom folder") << QByteArray("[info]\nkindlesys=2\ndirect=/home/书\n") << "/home/书"
                                       << "自定义设置"
                                       << "/home/书";
        QTest::addRow("system out of range is the last") << QByteArray("[info]\nkindlesys=7\n") << ""
                                                         << "自定义设置"
                                                         << "";
    }

    void kindle()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, direct);
        QFETCH(QString, label);
        QFETCH(QString, target);
        writeAll(Settings::filePath(SettingsFile::Kindle), file);
        Settings settings;
        // "before" never survives: loadKindle replaces it with the file's folder, the system's
        // folder or an empty string.
        settings.setValue(K::KindleDirect, "before");
        settings.loadKindle();
        QCOMPARE(settings.stringValue(K::KindleDirect), direct);
        QCOMPARE(settings.stringValue(K::EbookFolderLabel), label);
        QCOMPARE(settings.kindleSyncTarget(), target);
    }

private:
    // Owns the per-test data folder. It stays alive until the next init resets it or the test
    // object is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs the tests with a QCoreApplication and no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSettings)
#include "TestSettings.moc"
