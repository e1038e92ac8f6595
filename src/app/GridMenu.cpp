#include "app/GridMenu.h"

#include "app/PlainText.h"
#include "catalogue/StationTable.h"
#include "playback/PlaybackCommands.h"

namespace kes {

GridMenu::GridMenu(PlaybackCommands &commands, StationTable &table, QWidget *parent)
    : QMenu(parent)
    , m_commands(commands)
    , m_table(table)
{
    m_presets = addMenu(QStringLiteral("添加到单键播放"));
    for (int slot = 0; slot < int(m_presetItems.size()); ++slot) {
        m_presetItems[slot] = m_presets->addAction(QString());
        connect(m_presetItems[slot], &QAction::triggered, &commands, [&commands, slot] { commands.storePreset(slot); });
    }
    addSeparator();
    m_play = addAction(QStringLiteral("播放"), &commands, &PlaybackCommands::togglePlay);
    m_record = addAction(QStringLiteral("录制当前电台"), &commands, &PlaybackCommands::record);
    addSeparator();
    m_startupCategory = addAction(QString(), this, [this] {
        const QString category = m_commands.lastSelectedCategory();
        if (!category.isEmpty())
            Q_EMIT startupCategoryChosen(category);
    });
    m_diagnose = addAction(QStringLiteral("诊断电台"), &commands, &PlaybackCommands::diagnose);
    connect(this, &QMenu::aboutToShow, this, &GridMenu::prepare);
    prepare();
}

void GridMenu::prepare()
{
    // Reading the captions loads the preset file while the presets are unchanged.
    const QStringList captions = m_commands.presetCaptions();
    m_captions.clear();
    for (int slot = 0; slot < int(m_presetItems.size()); ++slot) {
        m_captions.append(captions.value(slot));
        // An empty slot is still a place to store the station in.
        m_presetItems[slot]->setText(slotText(m_captions.last()));
    }

    const QString type = m_table.text(Field::StationKind);
    m_diagnose->setEnabled(type == QStringLiteral("普通电台")
                           || m_table.text(Field::Custom2) == QStringLiteral("港澳台"));
    // An empty category would save no start node at all and the next start
    // would show the load error.
    const QString category = m_commands.lastSelectedCategory();
    m_startupCategory->setText(QStringLiteral("下次启动后自动定位到 [") + category + QStringLiteral("] 类电台"));
    m_startupCategory->setEnabled(!category.isEmpty());
    m_play->setText(m_commands.isPlaying() ? QStringLiteral("停止播放") : QStringLiteral("播放"));
    const Recorder &recorder = m_commands.recorder();
    m_record->setText(recorder.indicators().itemText);
    // After its first use in a run the record item stays disabled.
    m_record->setEnabled(recorder.gridItemEnabled());
}

QString GridMenu::slotText(const QString &caption)
{
    return caption.isEmpty() ? QStringLiteral("(空)") : PlainText::menuText(caption);
}

} // namespace kes
