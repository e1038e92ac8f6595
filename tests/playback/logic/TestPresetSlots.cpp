/*
 * Tests PresetSlots, which holds eight station captions, saves them to an INI file under section
 * "music" with keys 0 to 7, and loads them back. Once a caption has been stored in the current
 * run, load leaves the captions unchanged. The tests also cover play targets, which prompt for an
 * empty or out-of-range slot, the menu item texts, and the default file path derived from the data
 * directory variable.
 */
#include "playback/PresetSlots.h"
#include "settings/IniFile.h"
#include "support/RecordingPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

class TestPresetSlots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void presetsStoreSaveAndLoad()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Kes/channel.dat");
        PresetSlots presets;
        presets.store(0, "中国之声");
        presets.store(7, "WNYC 93.9 FM");
        // Slot 8 is out of range. It is dropped, and the file still ends up with exactly eight
        // keys.
        presets.store(8, "ignored");
        QVERIFY(presets.changedThisRun());
        QVERIFY(presets.save(file));
        const IniFile ini(file);
        QCOMPARE(ini.readString(QStringLiteral("music"), QStringLiteral("0")), QStringLiteral("中国之声"));
        QCOMPARE(ini.readString(QStringLiteral("music"), QStringLiteral("7")), QStringLiteral("WNYC 93.9 FM"));
        // Empty slots are still written as keys.
        QVERIFY(ini.hasKey(QStringLiteral("music"), QStringLiteral("3")));
        QCOMPARE(ini.keys(QStringLiteral("music")).size(), 8);

        PresetSlots fresh;
        fresh.load(file);
        QCOMPARE(fresh.captions(), (QStringList{"中国之声", "", "", "", "", "", "", "WNYC 93.9 FM"}));
        QVERIFY(!fresh.changedThisRun());
        // Changed in this run: the file is no longer read.
        fresh.store(1, "经济之声");
        QFile::remove(file);
        IniFile other(file);
        other.writeString(QStringLiteral("music"), QStringLiteral("0"), "别的");
        QVERIFY(other.save());
        // The file now holds a different caption for slot 0, yet both captions stay as stored.
        fresh.load(file);
        QCOMPARE(fresh.caption(0), QStringLiteral("中国之声"));
        QCOMPARE(fresh.caption(1), QStringLiteral("经济之声"));
    }

    void presetsLoadKeepsCaptionsForMissingKeys()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("channel.dat");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An upper-case section with CRLF line ends is still found by the lower-case section
        // lookup.
        f.write("[MUSIC]\r\n2=Jazz\r\n");
        f.close();
        PresetSlots presets;
        // A missing file leaves all eight captions empty.
        presets.load(dir.filePath("missing.dat"));
        QCOMPARE(presets.captions(), QStringList(8, QString()));
        presets.load(file);
        QCOMPARE(presets.caption(2), QStringLiteral("Jazz"));
        // A slot with no key in the file stays empty.
        QCOMPARE(presets.caption(3), QString());
    }

    void presetPlayTargets()
    {
        RecordingPrompter prompter;
        PresetSlots presets;
        presets.store(4, "Jazz");
        QCOMPARE(presets.playTarget(4), std::optional<QString>("Jazz"));
        QVERIFY(!presets.playTarget(0));
        // Slot 9 is out of range. It prompts just as empty slot 0 does, which makes two identical
        // prompts in total.
        QVERIFY(!presets.playTarget(9));
        QCOMPARE(prompter.texts(), (QStringList{"请先设置预置电台！", "请先设置预置电台！"}));
        QVERIFY(prompter.messages[0].topmost);
        QCOMPARE(PresetSlots::previousItemText("Ctrl+Left"), QStringLiteral("上一个电台   Ctrl+Left"));
        QCOMPARE(PresetSlots::nextItemText("Ctrl+Right"), QStringLiteral("下一个电台   Ctrl+Right"));
        // The default file is the data directory plus "/Kes/channel.dat". The variable is unset
        // afterwards so that later tests do not inherit it.
        qputenv("KESTRUNE_DATA_DIR", "/data/user");
        QCOMPARE(PresetSlots::defaultFile(), QStringLiteral("/data/user/Kes/channel.dat"));
        qunsetenv("KESTRUNE_DATA_DIR");
    }
};

QTEST_GUILESS_MAIN(TestPresetSlots)
#include "TestPresetSlots.moc"
