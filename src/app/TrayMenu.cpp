/*
 * Keeps the tray icon's menu in step with playback. The constructor creates the menu items once
 * and wires most of them straight to PlaybackCommands slots; the exit item re-emits exitChosen.
 * prepare() runs at construction and again before every opening. It first lets the grid menu
 * prepare itself, then copies the eight preset captions, the now-playing name, the play or stop
 * text, the record text and the hotkey texts of previous and next. The visibility setters hide
 * whole submenus while another page or a TV window is shown.
 */
#include "app/TrayMenu.h"

#include "app/GridMenu.h"
#include "app/PlainText.h"
#include "playback/PlaybackCommands.h"
#include "settings/HotkeyCode.h"
#include "settings/Settings.h"

namespace kes {

TrayMenu::TrayMenu(PlaybackCommands &commands, GridMenu &gridMenu, Settings &settings, QWidget *parent)
    : QMenu(parent)
    , m_commands(commands)
    , m_gridMenu(gridMenu)
    , m_settings(settings)
{
    m_nowPlaying = addAction(QStringLiteral("暂无播放内容"));
    addSeparator();
    m_presets = addMenu(QStringLiteral("播放预置电台"));
    // m_presetItems has eight slots, so eight preset items are made.
    for (int slot = 0; slot < int(m_presetItems.size()); ++slot) {
        m_presetItems[slot] = m_presets->addAction(QString());
        // The slot is captured by value, so each item plays its own slot. commands is captured by
        // reference and must outlive the menu.
        connect(m_presetItems[slot], &QAction::triggered, &commands, [&commands, slot] { commands.playPreset(slot); });
    }
    m_playback = addMenu(QStringLiteral("播放控制"));
    m_play = m_playback->addAction(QStringLiteral("播放"), &commands, &PlaybackCommands::togglePlay);
    m_playback->addAction(QStringLiteral("随机播放"), &commands, &PlaybackCommands::randomPlay);
    m_playback->addSeparator();
    m_playback->addAction(QStringLiteral("静音"), &commands, &PlaybackCommands::toggleMute);
    m_playback->addAction(QStringLiteral("正常播放速度"), &commands, &PlaybackCommands::normalSpeed);
    m_record = addAction(QStringLiteral("录制当前电台"), &commands, &PlaybackCommands::record);
    // The separator's action is kept so that setTvWindowShown can hide it.
    m_afterRecord = addSeparator();
    // Previous and next get their texts from prepare(), because those texts depend on the hotkey
    // settings.
    m_previous = addAction(QString(), &commands, &PlaybackCommands::previous);
    m_next = addAction(QString(), &commands, &PlaybackCommands::next);
    addSeparator();
    m_exit = addAction(QStringLiteral("退出"), this, &TrayMenu::exitChosen);
    connect(this, &QMenu::aboutToShow, this, &TrayMenu::prepare);
    // Runs once now, so the items have their texts before the first aboutToShow.
    prepare();
}

void TrayMenu::prepare()
{
    // The grid menu prepares first, so the captions copied below are its current ones.
    m_gridMenu.prepare();
    const QStringList captions = m_gridMenu.presetCaptions();
    for (int slot = 0; slot < int(m_presetItems.size()); ++slot) {
        // An empty slot has nothing to play.
        m_presetItems[slot]->setText(GridMenu::slotText(captions.value(slot)));
        m_presetItems[slot]->setEnabled(!captions.value(slot).isEmpty());
    }
    const QString name = m_commands.nowPlayingName();
    // A name is shown through PlainText::menuText; an empty name shows the "nothing playing" text.
    m_nowPlaying->setText(name.isEmpty() ? QStringLiteral("暂无播放内容") : PlainText::menuText(name));
    m_play->setText(m_commands.isPlaying() ? QStringLiteral("停止") : QStringLiteral("播放"));
    m_record->setText(m_commands.recorder().indicators().itemText);
    // Each item's text is built from the text form of the hotkey number stored in the settings.
    m_previous->setText(
        PresetSlots::previousItemText(HotkeyCode::text(m_settings.intValue(SettingKey::PreviousHotkey))));
    m_next->setText(PresetSlots::nextItemText(HotkeyCode::text(m_settings.intValue(SettingKey::NextHotkey))));
}

void TrayMenu::setPlaybackEntriesVisible(bool visible)
{
    m_presets->menuAction()->setVisible(visible);
    m_playback->menuAction()->setVisible(visible);
}

void TrayMenu::setTvWindowShown(bool shown)
{
    setPlaybackEntriesVisible(!shown);
    m_afterRecord->setVisible(!shown);
    // Hiding the TV window makes the record item visible again; showing it leaves the record
    // item's visibility as it was.
    if (!shown)
        m_record->setVisible(true);
}

} // namespace kes
