#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kes {

enum class SettingKey;

// The lists whose item index a setting stores. The settings files keep the index,
// so these lists, their order included, are part of the file format.
class SettingLists {
public:
    // `showtext`: how the program starts.
    static QStringList startWindowModes();
    // `select`: the category-tree node chosen after start (index 1, "所有电台",
    // by default). The program goes to the first tree node with that text.
    static QStringList startNodes();
    // The start-node entry for a category name, letter case ignored; -1 when the
    // list does not offer it.
    static int startNodeIndex(const QString &category);
    // `start`: what happens after start when `openplay` is on.
    static QStringList startActions();
    // `tvmode`: TV window size.
    static QStringList tvWindowModes();

    // `rand`: the genre of the one-click ("blind box") genre button.
    struct Genre {
        QString text;     // the list item, also the button's hint
        QString category; // station field "电台类别" to match
        bool domestic;    // "电台国家" = "中国" (true) or anything else (false)
    };
    static QList<Genre> genres();
    static QStringList genreTexts();

    // `timevolum`: system volume a plan sets when it starts playback.
    static QStringList timedVolumes();
    // `buffer`: seconds offered, and the stream buffer length that each gives.
    static QStringList bufferChoices();
    // Milliseconds for a buffer choice; -1 when the index is no choice.
    static int bufferMilliseconds(int index);
    // `netpan`: 13 cloud-drive services and a last, empty item (index 13) that
    // leaves the derived address unchanged.
    static QStringList cloudDrives();
    // `tvshow` and `tv`: programme-preview push timing (stored only).
    static QStringList pushTimings();
    static QStringList pushIntervals();
    // `scjd`: favourites collapse threshold texts.
    static QStringList groupThresholds();
    // `ipc`: suggestions offered for the local-media province (free text).
    static QStringList provinces();

    // kindle.dat `kindlesys`: the e-reader's system, and the folder on the reader
    // that each gives ("" for the custom folder).
    static QStringList kindleSystems();
    static QString kindleTargetFolder(int system);
    // kindle.dat `drive` offered on Windows; on this platform mount points take
    // their place, so the stored text is kept whatever it is.
    static QStringList kindleDrives();

    // The ten global hotkeys in registration order, with their captions.
    struct Hotkey {
        SettingKey key;
        QString caption;
    };
    static QList<Hotkey> hotkeys();
};

} // namespace kes
