#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kes {

// Commands of other parts of the program that the main window's menus and keys
// call. The playback side connects them; a menu item whose command is not
// connected is not shown, and a key whose command is not connected does nothing.
struct WindowCommands {
    std::function<void()> playStop;        // play/stop toggle (space, menus)
    std::function<void()> randomPlay;
    std::function<void()> previousStation;
    std::function<void()> nextStation;
    std::function<void()> muteToggle;
    std::function<void()> normalSpeed;
    // "即时调整...": the settings window on its playback page, speed control focused.
    std::function<void()> adjustSpeedNow;
    std::function<void()> record;          // record command (start or stop)
    std::function<void()> diagnose;        // diagnose the current station
    std::function<void()> playSelected;    // Enter in the grid, double click
    std::function<void(int)> playPreset;   // preset slot 0..7 (keys 1..8, tray menu)
    std::function<void(int)> storePreset;  // store the current station in slot 0..7
    // The eight preset captions; loads the preset file while the presets are
    // unchanged in this run (each time the grid menu opens).
    std::function<QStringList()> presetCaptions;
    std::function<void()> catalogueUpdate; // the tray balloon's click, the tray's update item
    std::function<void()> programUpdate;
    // The PG18+ download, run when the node "PG18+" shows no rows.
    std::function<void()> pg18Download;
    // The blind-box toolbar button: its command and the hint set on mouse entry.
    std::function<void()> blindBox;
    std::function<QString()> blindBoxHint = [] { return QString(); };
    // The grid's selection handling, after each node change and search.
    std::function<void()> selectionHandling;
    // The page-change handling (TV mode), after each change of the main page set.
    std::function<void(int)> pageChanged;
    // The TV page's browser goes to "about:blank" (before leaving the TV page).
    std::function<void()> blankTvPage;
    // The play and record toolbars and the volume bar: off while the plan list shows.
    std::function<void(bool)> setPlaybackControlsEnabled;

    // State the menus show.
    std::function<bool()> isPlaying = [] { return false; };
    std::function<bool()> isRecording = [] { return false; };
    // The name of the station played last; empty before the first play.
    std::function<QString()> nowPlayingName = [] { return QString(); };
    // "电台类别" of the row current at the last selection handling (`rkind`).
    std::function<QString()> lastSelectedCategory = [] { return QString(); };
    // The text of a hotkey value as menus show it ("Ctrl+Alt+A"; empty for 0).
    std::function<QString(int)> hotkeyText = [](int) { return QString(); };
};

} // namespace kes
