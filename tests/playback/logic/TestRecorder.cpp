/*
 * Tests Recorder, whose command() starts a recording when idle and stops it when recording.
 * Starting builds a timestamped ".mp3" name in the chosen folder and hands it to a
 * RecordingEncoder. Starting is refused when the host is not playing or the folder is unusable.
 * Background mode mutes the host for the length of the recording. After a normal stop, the host
 * opens the folder and the cloud address as the options ask. FileEncoder really creates each file,
 * so tests can check that it exists and how clashing names are resolved; FakeHost counts every
 * host callback. Further tests cover name cleaning, the byte limit on names, and options read from
 * Settings.
 */
#include "playback/Recorder.h"
#include "playback/RecordingEncoder.h"
#include "settings/Settings.h"
#include "support/RecordingPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {
// Creates the file as a real encoder would, and fails where it cannot.
class FileEncoder final : public RecordingEncoder {
public:
    // Each file passed to a successful start, in order.
    QStringList started;
    // Counts only stops that end a running recording, so a stop with nothing running is not
    // counted.
    int stops = 0;
    bool running = false;
    bool refuse = false; // as when the file system cannot take the file
    // Opening the file creates it on disk. A later start in the same second therefore finds the
    // name already taken.
    bool startRecording(const QString &file) override
    {
        QFile out(file);
        if (refuse || !out.open(QIODevice::WriteOnly))
            return false;
        started.append(file);
        running = true;
        return true;
    }
    void stopRecording() override
    {
        stops += running ? 1 : 0;
        running = false;
    }
};

class FakeHost final : public Recorder::Host {
public:
    bool playing = true;
    bool muted = false;
    int settingsShown = 0;
    // In these tests this counts one call for each command(), refused ones included.
    int planTimerStops = 0;
    QStringList opened;
    bool streamPlaying() const override { return playing; }
    bool isMuted() const override { return muted; }
    void toggleMute() override { muted = !muted; }
    void showRecordingSettings() override { ++settingsShown; }
    void openFolder(const QString &folder) override { opened.append("folder:" + folder); }
    void openUrl(const QString &url) override { opened.append("url:" + url); }
    void stopPlanCompletionTimer() override { ++planTimerStops; }
};

// This fixed time yields the stamp seen in every expected name: year through seconds, with no
// separators.
const QDateTime start(QDate(2024, 3, 9), QTime(18, 5, 7));

// Only the folder and the background flag are set. With the other options at their defaults, tests
// assert that nothing is opened after a stop.
Recorder::Options folderOnly(const QString &folder, bool background = false)
{
    Recorder::Options options;
    options.folder = folder;
    options.background = background;
    return options;
}
} // namespace

class TestRecorder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A name is the folder, "/", the cleaned title, " - ", the stamp and ".mp3". Only '/' and NUL
    // become '_'; dots and the characters '?' and '*' are kept. An empty title leaves the name
    // starting with " - ".
    void fileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addRow("plain") << "X"
                               << "X - 20240309180507.mp3";
        QTest::addRow("dots kept") << "WNYC 93.9 FM"
                                   << "WNYC 93.9 FM - 20240309180507.mp3";
        QTest::addRow("chinese") << "中国之声"
                                 << "中国之声 - 20240309180507.mp3";
        QTest::addRow("slash") << "AC/DC Radio"
                               << "AC_DC Radio - 20240309180507.mp3";
        QTest::addRow("nul") << QString("a") + QChar(0) + "b"
                             << "a_b - 20240309180507.mp3";
        QTest::addRow("windows-only characters kept") << "What? *Now*"
                                                      << "What? *Now* - 20240309180507.mp3";
        QTest::addRow("empty") << ""
                               << " - 20240309180507.mp3";
    }
    void fileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(Recorder::fileName("/rec", title, start), "/rec/" + name);
        // A trailing slash on the folder does not produce a doubled separator.
        QCOMPARE(Recorder::fileName("/rec/", title, start), "/rec/" + name);
    }

    void longNamesFitTheLimit()
    {
        // mid(5) drops "/rec/". The title is 200 characters of 3 UTF-8 bytes each, 600 bytes in
        // all, and is cut so that the whole name stays within 255 bytes.
        const QString name = Recorder::fileName("/rec", QString(200, QChar(0x4E2D)), start).mid(5);
        QVERIFY(name.toUtf8().size() <= 255);
        QVERIFY(name.endsWith(" - 20240309180507.mp3"));
        QVERIFY(name.startsWith(QChar(0x4E2D)));
        // The title is 100 one-byte letters plus 60 four-byte emoji, 340 bytes. The stem limit is
        // 234, which is 255 less the 21 bytes of " - ", the 14-digit stamp and ".mp3".
        const QString emoji = QString(100, QLatin1Char('x')) + QString::fromUtf8("😀").repeated(60);
        const QString cut = Recorder::safeFileStem(emoji);
        QVERIFY(cut.toUtf8().size() <= 234);
        // The cut never leaves half a surrogate pair. The UTF-8 round trip confirms that the
        // result is whole UTF-16.
        QVERIFY(!cut.back().isHighSurrogate());
        QCOMPARE(QString::fromUtf8(cut.toUtf8()), cut);
    }

    // Only an existing directory counts as usable. An empty path, a missing path and a regular
    // file are all rejected.
    void checkDirectoryName()
    {
        QTemporaryDir dir;
        QVERIFY(Recorder::isUsableFolder(dir.path()));
        QVERIFY(!Recorder::isUsableFolder(QString()));
        QVERIFY(!Recorder::isUsableFolder(dir.path() + "/missing"));
        QFile file(dir.path() + "/file");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(!Recorder::isUsableFolder(file.fileName()));
    }

    void defaultFolderIsInKes()
    {
        // The default folder is "Kes/Records" under the data directory.
        qputenv("KESTRUNE_DATA_DIR", "/data/user");
        QCOMPARE(Recorder::defaultFolder(), QStringLiteral("/data/user/Kes/Records"));
        qunsetenv("KESTRUNE_DATA_DIR");
    }

    void startAndStop()
    {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        FileEncoder encoder;
        FakeHost host;
        Recorder recorder(encoder, host);
        // Background off, with both after-recording actions on and a cloud address given.
        const Recorder::Options options{dir.path(), false, true, true, "https://pan.example/"};
        // While idle, the grid item is enabled.
        QVERIFY(recorder.gridItemEnabled());
        QCOMPARE(recorder.indicators().buttonHint, QStringLiteral("开始录音"));

        QCOMPARE(recorder.command(options, "WNYC 93.9 FM", start), Recorder::Outcome::Started);
        // The file exists because FileEncoder created it under the name Recorder built.
        QVERIFY(QFile::exists(dir.path() + "/WNYC 93.9 FM - 20240309180507.mp3"));
        QVERIFY(recorder.isRecording());
        const auto on = recorder.indicators();
        QCOMPARE(on.buttonPicture, 1);
        QCOMPARE(on.buttonHint, QStringLiteral("停止录音"));
        QCOMPARE(on.itemText, QStringLiteral("停止录制当前电台"));
        QCOMPARE(on.itemTag, 1);
        QVERIFY(on.blinking);
        // The tray shows picture 8 while recording and picture 3 after a stop.
        QCOMPARE(recorder.trayPicture(), std::optional<int>(8));
        QVERIFY(!recorder.gridItemEnabled());
        // Without background mode, starting leaves the host unmuted.
        QVERIFY(!host.muted);
        // The after-recording actions wait for the stop.
        QVERIFY(host.opened.isEmpty());

        host.playing = false; // a stalled stream can still be stopped
        // The title is ignored when the command stops a recording.
        QCOMPARE(recorder.command(options, "ignored", start), Recorder::Outcome::Stopped);
        QCOMPARE(encoder.stops, 1);
        const auto off = recorder.indicators();
        QCOMPARE(off.buttonPicture, 0);
        QCOMPARE(off.itemText, QStringLiteral("录制当前电台"));
        QCOMPARE(off.itemTag, 0);
        QVERIFY(!off.blinking);
        QCOMPARE(recorder.trayPicture(), std::optional<int>(3));
        // After a stop, the folder is opened before the cloud address.
        QCOMPARE(host.opened, (QStringList{"folder:" + dir.path(), "url:https://pan.example/"}));
        // Two commands, so two plan-timer stops.
        QCOMPARE(host.planTimerStops, 2);
        QVERIFY(prompter.messages.isEmpty());
    }

    // Two recordings started in the same second get two files; a failed
    // encoder returns the indicators to idle without the after-recording
    // actions, and takes back the background mute.
    void sameSecondAndAbandonedRecordings()
    {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        FileEncoder encoder;
        FakeHost host;
        Recorder recorder(encoder, host);
        // Background on, with only one of the two after-recording actions set.
        const Recorder::Options options{dir.path(), true, true, false, QString()};
        QCOMPARE(recorder.command(options, "台", start), Recorder::Outcome::Started);
        QCOMPARE(recorder.command(options, "台", start), Recorder::Outcome::Stopped);
        // The first file already exists, so the second start in the same second gets " (2)" before
        // the extension.
        QCOMPARE(recorder.command(options, "台", start), Recorder::Outcome::Started);
        QCOMPARE(encoder.started,
                 (QStringList{dir.path() + "/台 - 20240309180507.mp3", dir.path() + "/台 - 20240309180507 (2).mp3"}));
        QVERIFY(host.muted);
        // Clears what the stop opened, so the check after abandon() sees only its own effects.
        host.opened.clear();
        // abandon() returns true only when a recording was running. The second call at the end
        // returns false.
        QVERIFY(recorder.abandon());
        QVERIFY(!recorder.isRecording());
        QVERIFY(!host.muted);
        QCOMPARE(encoder.stops, 2);
        // The tray returns to the same idle picture as after a normal stop.
        QCOMPARE(recorder.trayPicture(), std::optional<int>(3));
        QVERIFY(host.opened.isEmpty());
        QVERIFY(!recorder.abandon());
    }

    void backgroundModeMutesWhileRecording()
    {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        FileEncoder encoder;
        FakeHost host;
        Recorder recorder(encoder, host);
        const Recorder::Options options = folderOnly(dir.path(), true);
        QCOMPARE(recorder.command(options, "A", start), Recorder::Outcome::Started);
        QVERIFY(host.muted);
        QCOMPARE(recorder.command(options, "A", start), Recorder::Outcome::Stopped);
        QVERIFY(!host.muted);
        QVERIFY(host.opened.isEmpty());
        // Already muted by the user: stays muted while recording, unmuted after.
        host.muted = true;
        QCOMPARE(recorder.command(options, "A", start.addSecs(1)), Recorder::Outcome::Started);
        QVERIFY(host.muted);
        recorder.command(options, "A", start);
        QVERIFY(!host.muted);
    }

    // Not playing gives NotPlaying with no beep and no settings page. A missing folder gives
    // NoFolder, beeps once and opens the recording settings. Both prompts are topmost information
    // boxes.
    void refusals_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("settingsShown");
        QTest::addColumn<int>("beeps");
        QTest::addRow("not playing") << false << true << int(Recorder::Outcome::NotPlaying)
                                     << QStringLiteral("只能在播放状态下使用录音功能哦！") << 0 << 0;
        QTest::addRow("no folder") << true << false << int(Recorder::Outcome::NoFolder)
                                   << QStringLiteral("当前录音目录为空或者不存在,请选择“录音设置”标签,重新进行设置。")
                                   << 1 << 1;
    }
    void refusals()
    {
        QFETCH(bool, playing);
        QFETCH(bool, folderExists);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(int, settingsShown);
        QFETCH(int, beeps);
        QTemporaryDir dir;
        RecordingPrompter prompter;
        FileEncoder encoder;
        FakeHost host;
        host.playing = playing;
        Recorder recorder(encoder, host);
        // "/gone" is never created, so the folder check fails.
        const QString folder = folderExists ? dir.path() : dir.path() + "/gone";
        QCOMPARE(int(recorder.command(folderOnly(folder), "A", start)), outcome);
        QCOMPARE(prompter.texts(), QStringList{message});
        QVERIFY(prompter.messages[0].topmost);
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Information);
        QCOMPARE(host.settingsShown, settingsShown);
        QCOMPARE(prompter.beeps.size(), beeps);
        QVERIFY(!recorder.isRecording());
        QVERIFY(encoder.started.isEmpty());
        // After a refusal the grid item reads disabled, unlike the enabled state of a fresh
        // recorder.
        QVERIFY(!recorder.gridItemEnabled());
        // The plan timer is stopped even though nothing started.
        QCOMPARE(host.planTimerStops, 1);
    }

    void encoderThatCannotCreateItsFileIsReported()
    {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        FileEncoder encoder;
        FakeHost host;
        Recorder recorder(encoder, host);
        // With refuse set, startRecording fails before creating any file.
        encoder.refuse = true;
        QCOMPARE(recorder.command(folderOnly(dir.path(), true), "A", start), Recorder::Outcome::StartFailed);
        QVERIFY(!recorder.isRecording());
        QCOMPARE(recorder.indicators().buttonHint, QStringLiteral("开始录音"));
        // After a failed start with no earlier recording, there is no tray picture at all.
        QVERIFY(!recorder.trayPicture());
        QVERIFY(!host.muted); // the background mute is taken back
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Error);
        // The error prompt ends with the full path that could not be created.
        QVERIFY(prompter.messages[0].text.endsWith(dir.path() + "/A - 20240309180507.mp3"));
    }

    void optionsFromSettings()
    {
        QTemporaryDir dir;
        // Settings are read under a temporary data directory, so no real settings are touched.
        qputenv("KESTRUNE_DATA_DIR", dir.path().toLocal8Bit());
        Settings settings;
        settings.setCloudDriveAddresses({"https://pan.example/0", "https://pan.example/1"});
        settings.setValue(SettingKey::RecordingFolder, dir.path());
        settings.setValue(SettingKey::BackgroundRecording, true);
        settings.setValue(SettingKey::OpenFolderAfterRecording, false);
        // CloudDrive indexes the address list, so index 1 selects the second address.
        settings.setValue(SettingKey::CloudDrive, 1);
        settings.setValue(SettingKey::OpenCloudDriveAfterRecording, true);
        const auto options = Recorder::Options::fromSettings(settings);
        QCOMPARE(options.folder, dir.path());
        QVERIFY(options.background);
        QVERIFY(options.openCloud);
        // openFolder follows whatever the stored setting reads back as.
        QCOMPARE(options.openFolder, settings.boolValue(SettingKey::OpenFolderAfterRecording));
        QCOMPARE(options.cloudAddress, QStringLiteral("https://pan.example/1"));
        qunsetenv("KESTRUNE_DATA_DIR");
    }

    void modeHints()
    {
        QCOMPARE(Recorder::modeHint(false), QStringLiteral("当前模式：正常录音"));
        QCOMPARE(Recorder::modeHint(true), QStringLiteral("当前模式：后台录音"));
    }
};

QTEST_GUILESS_MAIN(TestRecorder)
#include "TestRecorder.moc"
