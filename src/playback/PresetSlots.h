#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kes {

// The eight one-key presets: station names kept as the captions of the grid
// menu's "添加到单键播放" items and stored in channel.dat (section "music",
// keys 0..7) in the Kes folder.
class PresetSlots {
public:
    static constexpr int Count = 8;

    static QString defaultFile(); // <Kes folder>/channel.dat

    QString caption(int slot) const;
    QStringList captions() const;
    // Stores the station name in a slot; from then on the slots are no
    // longer reloaded from the file in this run.
    void store(int slot, const QString &stationName);
    bool changedThisRun() const { return m_changed; }

    // Reads the eight keys, each defaulting to the slot's current caption (at
    // start, and each time the grid menu opens while unchanged in this run).
    void load(const QString &file = defaultFile());
    // Writes all eight captions. False when the file cannot be
    // written (the message is the caller's to show).
    bool save(const QString &file = defaultFile()) const;

    // Play slot i: the station name to play, or none after telling the user
    // that the slot is unset.
    std::optional<QString> playTarget(int slot) const;

    // The tray menu's previous/next items with their hotkey texts.
    static QString previousItemText(const QString &hotkey) { return QStringLiteral("上一个电台   ") + hotkey; }
    static QString nextItemText(const QString &hotkey) { return QStringLiteral("下一个电台   ") + hotkey; }

private:
    std::array<QString, Count> m_captions;
    bool m_changed = false;
};

} // namespace kes
