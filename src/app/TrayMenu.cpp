#include "app/TrayMenu.h"

#include "app/GridMenu.h"
#include "app/PlainText.h"
#include "app/WindowCommands.h"
#include "settings/Settings.h"

namespace kes {

TrayMenu::TrayMenu(WindowCommands &commands, GridMenu &gridMenu, Settings &settings, QWidget *parent)
    : QMenu(parent), m_commands(commands), m_gridMenu(gridMenu), m_settings(settings)
{
    m_nowPlaying = addAction(QStringLiteral("暂无播放内容"));
    addSeparator();
    m_updates = addMenu(QStringLiteral("更新"));
    m_programUpdate = addCommand(m_updates, QStringLiteral("程序更新..."), &WindowCommands::programUpdate);
    m_catalogueUpdate = addCommand(m_updates, QStringLiteral("电台数据库更新"), &WindowCommands::catalogueUpdate);
    m_presets = addMenu(QStringLiteral("播放预置电台"));
    for (int slot = 0; slot < int(m_presetItems.size()); ++slot) {
        m_presetItems[slot] = m_presets->addAction(QString());
        connect(m_presetItems[slot], &QAction::triggered, this, [this, slot] {
            if (m_commands.playPreset)
                m_commands.playPreset(slot);
        });
    }
    m_playback = addMenu(QStringLiteral("播放控制"));
    m_play = addCommand(m_playback, QStringLiteral("播放"), &WindowCommands::playStop);
    m_random = addCommand(m_playback, QStringLiteral("随机播放"), &WindowCommands::randomPlay);
    m_playback->addSeparator();
    m_mute = addCommand(m_playback, QStringLiteral("静音"), &WindowCommands::muteToggle);
    m_normalSpeed = addCommand(m_playback, QStringLiteral("正常播放速度"), &WindowCommands::normalSpeed);
    m_record = addCommand(this, QStringLiteral("录制当前电台"), &WindowCommands::record);
    addSeparator();
    m_previous = addCommand(this, QString(), &WindowCommands::previousStation);
    m_next = addCommand(this, QString(), &WindowCommands::nextStation);
    addSeparator();
    m_exit = addAction(QStringLiteral("退出"), this, &TrayMenu::exitChosen);
    connect(this, &QMenu::aboutToShow, this, &TrayMenu::prepare);
    prepare();
}

QAction *TrayMenu::addCommand(QMenu *menu, const QString &caption,
                              std::function<void()> WindowCommands::*command)
{
    return menu->addAction(caption, this, [this, command] {
        if (m_commands.*command)
            (m_commands.*command)();
    });
}

void TrayMenu::showConnectedItems()
{
    m_programUpdate->setVisible(bool(m_commands.programUpdate));
    m_catalogueUpdate->setVisible(bool(m_commands.catalogueUpdate));
    m_updates->menuAction()->setVisible(m_programUpdate->isVisible() || m_catalogueUpdate->isVisible());
    m_presets->menuAction()->setVisible(m_playbackEntriesVisible && bool(m_commands.playPreset)
                                        && bool(m_commands.presetCaptions));
    m_play->setVisible(bool(m_commands.playStop));
    m_random->setVisible(bool(m_commands.randomPlay));
    m_mute->setVisible(bool(m_commands.muteToggle));
    m_normalSpeed->setVisible(bool(m_commands.normalSpeed));
    m_playback->menuAction()->setVisible(m_playbackEntriesVisible
                                         && (m_play->isVisible() || m_random->isVisible() || m_mute->isVisible()
                                             || m_normalSpeed->isVisible()));
    m_record->setVisible(bool(m_commands.record));
    m_previous->setVisible(bool(m_commands.previousStation));
    m_next->setVisible(bool(m_commands.nextStation));
}

void TrayMenu::prepare()
{
    m_gridMenu.prepare();
    showConnectedItems();
    const QStringList captions = m_gridMenu.presetCaptions();
    for (int slot = 0; slot < int(m_presetItems.size()); ++slot) {
        // An empty slot has nothing to play.
        m_presetItems[slot]->setText(GridMenu::slotText(captions.value(slot)));
        m_presetItems[slot]->setEnabled(!captions.value(slot).isEmpty());
    }
    const QString name = m_commands.nowPlayingName();
    m_nowPlaying->setText(name.isEmpty() ? QStringLiteral("暂无播放内容") : PlainText::menuText(name));
    m_play->setText(m_commands.isPlaying() ? QStringLiteral("停止") : QStringLiteral("播放"));
    m_record->setText(m_commands.isRecording() ? QStringLiteral("停止录制当前电台") : QStringLiteral("录制当前电台"));
    m_previous->setText(QStringLiteral("上一个电台   ") + m_commands.hotkeyText(m_settings.intValue(SettingKey::Hotkey5)));
    m_next->setText(QStringLiteral("下一个电台   ") + m_commands.hotkeyText(m_settings.intValue(SettingKey::Hotkey6)));
}

void TrayMenu::setPlaybackEntriesVisible(bool visible)
{
    m_playbackEntriesVisible = visible;
    showConnectedItems();
}

} // namespace kes
