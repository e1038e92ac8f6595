#include "app/GridMenu.h"

#include "app/PlainText.h"
#include "app/WindowCommands.h"
#include "catalogue/StationTable.h"

namespace kes {

GridMenu::GridMenu(WindowCommands &commands, StationTable &table, QWidget *parent)
    : QMenu(parent), m_commands(commands), m_table(table)
{
    m_presets = addMenu(QStringLiteral("添加到单键播放"));
    for (int slot = 0; slot < int(m_presetItems.size()); ++slot) {
        m_presetItems[slot] = m_presets->addAction(QString());
        connect(m_presetItems[slot], &QAction::triggered, this, [this, slot] {
            if (m_commands.storePreset)
                m_commands.storePreset(slot);
        });
    }
    addSeparator();
    m_play = addAction(QStringLiteral("播放"), this, [this] {
        if (m_commands.playStop)
            m_commands.playStop();
    });
    m_record = addAction(QStringLiteral("录制当前电台"), this, [this] {
        if (m_commands.record)
            m_commands.record();
    });
    addSeparator();
    m_startupCategory = addAction(QString(), this, [this] {
        const QString category = m_commands.lastSelectedCategory();
        if (!category.isEmpty())
            Q_EMIT startupCategoryChosen(category);
    });
    m_diagnose = addAction(QStringLiteral("诊断电台"), this, [this] {
        if (m_commands.diagnose)
            m_commands.diagnose();
    });
    connect(this, &QMenu::aboutToShow, this, &GridMenu::prepare);
    prepare();
}

void GridMenu::showConnectedItems()
{
    m_presets->menuAction()->setVisible(bool(m_commands.storePreset) && bool(m_commands.presetCaptions));
    m_play->setVisible(bool(m_commands.playStop));
    m_record->setVisible(bool(m_commands.record));
    m_diagnose->setVisible(bool(m_commands.diagnose));
}

void GridMenu::prepare()
{
    showConnectedItems();
    // Reading the captions loads the preset file while the presets are unchanged.
    const QStringList captions = m_commands.presetCaptions ? m_commands.presetCaptions() : QStringList();
    m_captions.clear();
    for (int slot = 0; slot < int(m_presetItems.size()); ++slot) {
        m_captions.append(captions.value(slot));
        // An empty slot is still a place to store the station in.
        m_presetItems[slot]->setText(slotText(m_captions.last()));
    }

    const QString type = m_table.text(Field::StationKind);
    m_diagnose->setEnabled(type == QStringLiteral("普通电台") || m_table.text(Field::Custom2) == QStringLiteral("港澳台"));
    // An empty category would save no start node at all and the next start
    // would show the load error.
    const QString category = m_commands.lastSelectedCategory();
    m_startupCategory->setText(QStringLiteral("下次启动后自动定位到 [") + category + QStringLiteral("] 类电台"));
    m_startupCategory->setEnabled(!category.isEmpty());
    m_play->setText(m_commands.isPlaying() ? QStringLiteral("停止播放") : QStringLiteral("播放"));
    m_record->setText(m_commands.isRecording() ? QStringLiteral("停止录制当前电台") : QStringLiteral("录制当前电台"));
}

QString GridMenu::slotText(const QString &caption)
{
    return caption.isEmpty() ? QStringLiteral("(空)") : PlainText::menuText(caption);
}

} // namespace kes
