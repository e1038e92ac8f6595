/*
 * Tests SoundControl, which maps a volume bar position to a stream volume, toggles mute and steps
 * the playback frequency. It writes each change through StreamAttributes. RecordingStream logs
 * every volume and frequency written, so tests can check the exact sequence of writes. The tests
 * also cover the prompts at the speed limits, the speed menu texts and the timed playback levels.
 */
#include "playback/SoundControl.h"
#include "playback/StreamAttributes.h"
#include "support/RecordingPrompter.h"

#include <QTest>

using namespace kes;

namespace {
class RecordingStream final : public StreamAttributes {
public:
    // Every value written, in order.
    QList<float> volumes;
    QList<float> frequencies;
    void setVolume(float volume) override { volumes.append(volume); }
    void setFrequency(float hz) override { frequencies.append(hz); }
};
} // namespace

class TestSoundControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Positions are held to the range 5 to 40, and the volume is position / 40. So 5 gives 0.125,
    // 35 gives 0.875, and 0 and 99 are held to 5 and 40.
    void volumeBar_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("kept");
        QTest::addColumn<float>("volume");
        QTest::addRow("lowest") << 5 << 5 << 0.125f;
        QTest::addRow("design value") << 35 << 35 << 0.875f;
        QTest::addRow("highest") << 40 << 40 << 1.0f;
        QTest::addRow("below range") << 0 << 5 << 0.125f;
        QTest::addRow("above range") << 99 << 40 << 1.0f;
    }
    void volumeBar()
    {
        QFETCH(int, position);
        QFETCH(int, kept);
        QFETCH(float, volume);
        RecordingStream stream;
        SoundControl sound(stream);
        sound.setVolumePosition(position);
        QCOMPARE(sound.volumePosition(), kept);
        // Setting the position writes its volume once.
        QCOMPARE(stream.volumes, QList<float>{volume});
        // When unmuted, the starting volume of an audio station is the bar volume.
        QCOMPARE(sound.startVolume(true), volume);
    }

    void muteOnAudioRow()
    {
        RecordingStream stream;
        SoundControl sound(stream);
        sound.setVolumePosition(5);
        // Drops the write from setVolumePosition, so only the writes made by mute remain.
        stream.volumes.clear();
        // On the audio row, muting writes 0 to the stream.
        const auto muted = sound.toggleMute(true);
        QVERIFY(muted.muted && sound.isMuted());
        QCOMPARE(muted.trayItemText, QStringLiteral("取消静音"));
        QCOMPARE(muted.buttonHint, QStringLiteral("取消静音"));
        QCOMPARE(muted.buttonPicture, 1);
        QCOMPARE(muted.taskbarPicture, 23);
        QCOMPARE(muted.trayPicture, 2);
        QCOMPARE(sound.startVolume(true), 0.0f); // a new audio station starts silent
        // For the other row, the starting volume ignores mute and follows the bar.
        QCOMPARE(sound.startVolume(false), 0.125f);
        const auto unmuted = sound.toggleMute(true);
        QVERIFY(!unmuted.muted && !sound.isMuted());
        QCOMPARE(unmuted.trayItemText, QStringLiteral("静音"));
        QCOMPARE(unmuted.buttonHint, QStringLiteral("静音"));
        QCOMPARE(unmuted.buttonPicture, 0);
        QCOMPARE(unmuted.taskbarPicture, 24);
        QCOMPARE(unmuted.trayPicture, 3);
        // Unmuting restores full volume even with the bar at its lowest.
        QCOMPARE(stream.volumes, (QList<float>{0.0f, 1.0f}));
    }

    // On the other row, mute only flips state and never writes a volume.
    void muteOnTvRowLeavesStreamAlone()
    {
        RecordingStream stream;
        SoundControl sound(stream);
        QVERIFY(sound.toggleMute(false).muted);
        QVERIFY(!sound.toggleMute(false).muted);
        QVERIFY(stream.volumes.isEmpty());
    }

    // Each step adds 6615 to 44100: 50715, 57330, 63945, then 70560. A fifth step is refused with
    // one information prompt and no frequency write.
    void fasterUntilRefused()
    {
        RecordingPrompter prompter;
        RecordingStream stream;
        SoundControl sound(stream);
        for (int expected : {50715, 57330, 63945, 70560}) {
            QVERIFY(sound.faster());
            QCOMPARE(sound.speed(), expected);
        }
        QVERIFY(!sound.faster());
        QCOMPARE(sound.speed(), 70560);
        QCOMPARE(stream.frequencies, (QList<float>{50715, 57330, 63945, 70560}));
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].text, QStringLiteral("播放速度已经是最快的了！"));
        QCOMPARE(prompter.messages[0].caption, QStringLiteral("Kestrune"));
        QVERIFY(prompter.messages[0].topmost);
        QCOMPARE(prompter.messages[0].icon, Prompter::Icon::Information);
        // normalSpeed writes 44100 back to the stream.
        sound.normalSpeed();
        QCOMPARE(stream.frequencies.last(), 44100.0f);
    }

    // Each step subtracts 6615 from 44100, down to 4410. The next step would go negative, so it is
    // held at 100; the step after that is refused with one prompt.
    void slowerStopsAt100()
    {
        RecordingPrompter prompter;
        RecordingStream stream;
        SoundControl sound(stream);
        QList<int> seen;
        while (sound.slower())
            seen.append(sound.speed());
        QCOMPARE(seen, (QList<int>{37485, 30870, 24255, 17640, 11025, 4410, 100}));
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("播放速度已经是最慢的了！")});
        // From 101, a step still succeeds and is held to 100.
        sound.setSpeed(101);
        QVERIFY(sound.slower());
        QCOMPARE(sound.speed(), 100);
    }

    void menuTextsAndTimedLevels()
    {
        // Each text is the label, three spaces, then the shortcut.
        const auto texts = SoundControl::speedMenuTexts("Ctrl+0", "Ctrl+Up", "Ctrl+Down");
        QCOMPARE(texts.normal, QStringLiteral("正常语速   Ctrl+0"));
        QCOMPARE(texts.faster, QStringLiteral("加快语速   Ctrl+Up"));
        QCOMPARE(texts.slower, QStringLiteral("降低语速   Ctrl+Down"));
        // Indices 0 to 2 give 0.2, 0.5 and 1.0. Any other index gives no level.
        QCOMPARE(SoundControl::timedPlaybackLevel(0), std::optional<double>(0.2));
        QCOMPARE(SoundControl::timedPlaybackLevel(1), std::optional<double>(0.5));
        QCOMPARE(SoundControl::timedPlaybackLevel(2), std::optional<double>(1.0));
        QVERIFY(!SoundControl::timedPlaybackLevel(3));
        QVERIFY(!SoundControl::timedPlaybackLevel(-1));
    }
};

QTEST_GUILESS_MAIN(TestSoundControl)
#include "TestSoundControl.moc"
