#pragma once

#include <QMenu>

#include <array>

namespace kes {

class GridMenu;
class PlaybackCommands;
class Settings;

// The tray icon's menu, brought up to date each time it opens: the grid menu's
// opening handling runs first, the preset captions are copied from it, and the
// previous/next items carry their hotkey texts.
class TrayMenu : public QMenu {
    Q_OBJECT
public:
    TrayMenu(PlaybackCommands &commands, GridMenu &gridMenu, Settings &settings, QWidget *parent = nullptr);

    void prepare();
    // Hidden while a page other than the station browser shows.
    void setPlaybackEntriesVisible(bool visible);
    // While a TV window shows: no playback control, presets, nor the
    // separator below the record item.
    void setTvWindowShown(bool shown);

    QAction *nowPlayingItem() const { return m_nowPlaying; }
    QMenu *presetsMenu() const { return m_presets; }
    QMenu *playbackMenu() const { return m_playback; }
    QAction *playItem() const { return m_play; }
    QAction *recordItem() const { return m_record; }
    QAction *previousItem() const { return m_previous; }
    QAction *nextItem() const { return m_next; }
    QAction *exitItem() const { return m_exit; }

Q_SIGNALS:
    void exitChosen();

private:
    PlaybackCommands &m_commands;
    GridMenu &m_gridMenu;
    Settings &m_settings;
    QAction *m_nowPlaying = nullptr;
    QMenu *m_presets = nullptr;
    std::array<QAction *, 8> m_presetItems{};
    QMenu *m_playback = nullptr;
    QAction *m_play = nullptr;
    QAction *m_record = nullptr;
    QAction *m_afterRecord = nullptr;
    QAction *m_previous = nullptr;
    QAction *m_next = nullptr;
    QAction *m_exit = nullptr;
};

} // namespace kes
