#pragma once

#include <QMenu>
#include <QStringList>

#include <array>

namespace kes {

class PlaybackCommands;
class StationTable;

// The station grid's context menu. It is brought up to date each time it opens
// (prepare()): preset captions, play and record captions, the enabled state of
// "诊断电台", and the start-up category item's caption.
class GridMenu : public QMenu {
    Q_OBJECT
public:
    GridMenu(PlaybackCommands &commands, StationTable &table, QWidget *parent = nullptr);

    // The opening handling; the tray menu runs it too.
    void prepare();
    // The eight slots' station names read by the last prepare() ("" for an empty slot).
    QStringList presetCaptions() const { return m_captions; }
    // How a menu shows a slot: its station name, or "(空)".
    static QString slotText(const QString &caption);

    QAction *presetsItem() const { return m_presets->menuAction(); }
    QAction *playItem() const { return m_play; }
    QAction *recordItem() const { return m_record; }
    QAction *startupCategoryItem() const { return m_startupCategory; }
    QAction *diagnoseItem() const { return m_diagnose; }

Q_SIGNALS:
    // The start-up category command for this category (`rkind`).
    void startupCategoryChosen(const QString &category);

private:
    PlaybackCommands &m_commands;
    StationTable &m_table;
    QMenu *m_presets = nullptr;
    std::array<QAction *, 8> m_presetItems{};
    QStringList m_captions;
    QAction *m_play = nullptr;
    QAction *m_record = nullptr;
    QAction *m_startupCategory = nullptr;
    QAction *m_diagnose = nullptr;
};

} // namespace kes
