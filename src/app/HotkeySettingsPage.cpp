/*
 * Builds the hotkey page from GlobalHotkeyBinding::rows(). Each row gets a label, a HotkeyEdit and
 * a red message label, stored in m_rows at the action's integer value. An edited field writes its
 * setting and calls change on the binding straight away. The binding's stateChanged signal then
 * refreshes that row's message through showState. load fills the fields from Settings and the
 * messages from the binding, and apply writes every field's value back.
 */
#include "app/HotkeySettingsPage.h"

#include "app/HotkeyEdit.h"
#include "settings/Settings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kes {

namespace {

using Action = GlobalHotkeyBinding::Action;

bool isSpeedKey(Action action)
{
    return action == Action::Slower || action == Action::NormalSpeed || action == Action::Faster;
}

} // namespace

HotkeySettingsPage::HotkeySettingsPage(Settings &settings, GlobalHotkeyBinding &hotkeys, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_hotkeys(hotkeys)
{
    auto *group = new QGroupBox(QStringLiteral("快捷键设置 (Kestrune在后台时也能响应)"), this);
    auto *speedGroup = new QGroupBox(QStringLiteral("播放语速"), group);
    auto *grid = new QGridLayout;
    auto *speedGrid = new QGridLayout(speedGroup);
    for (const GlobalHotkeyBinding::Row &row : GlobalHotkeyBinding::rows()) {
        // The speed actions go into the nested "播放语速" box's grid and all other actions into the
        // main grid, each on the next free row.
        QGridLayout *layout = isSpeedKey(row.action) ? speedGrid : grid;
        QWidget *owner = isSpeedKey(row.action) ? static_cast<QWidget *>(speedGroup) : group;
        const int line = layout->rowCount();
        auto *label = new QLabel(QString::fromUtf8(row.label), owner);
        auto *field = new HotkeyEdit(owner);
        auto *message = new QLabel(owner);
        message->setTextFormat(Qt::PlainText);
        message->setStyleSheet(QStringLiteral("color: #c00000;"));
        label->setBuddy(field);
        layout->addWidget(label, line, 0);
        layout->addWidget(field, line, 1);
        layout->addWidget(message, line, 2);
        // field(), rowMessage and showState all find a row by this same index.
        m_rows[int(row.action)] = {field, message};
        const Action action = row.action;
        // The action is copied before capture, so each lambda keeps its own row's action.
        connect(field, &HotkeyEdit::valueEdited, this, [this, action](int value) { fieldEdited(action, value); });
    }
    grid->setColumnStretch(2, 1);
    speedGrid->setColumnStretch(2, 1);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(grid);
    groupLayout->addWidget(speedGroup);
    auto *page = new QVBoxLayout(this);
    page->addWidget(group);
    page->addStretch(1);

    // This connection goes before load so that later state changes reach the rows; load itself
    // calls showState for the first messages.
    connect(&m_hotkeys, &GlobalHotkeyBinding::stateChanged, this, &HotkeySettingsPage::showState);
    load();
}

void HotkeySettingsPage::load()
{
    for (const GlobalHotkeyBinding::Row &row : GlobalHotkeyBinding::rows()) {
        field(row.action)->setValue(m_settings.intValue(row.key));
        showState(row.action);
    }
}

void HotkeySettingsPage::apply()
{
    for (const GlobalHotkeyBinding::Row &row : GlobalHotkeyBinding::rows())
        m_settings.setValue(row.key, field(row.action)->value());
}

QString HotkeySettingsPage::rowMessage(Action action) const
{
    return m_rows.at(int(action)).message->text();
}

void HotkeySettingsPage::fieldEdited(Action action, int value)
{
    // The settings key is looked up by indexing rows() with the action's value, so this relies on
    // rows() being in action order.
    m_settings.setValue(GlobalHotkeyBinding::rows().at(int(action)).key, value);
    m_hotkeys.change(action, value);
}

void HotkeySettingsPage::showState(Action action)
{
    // A value loaded from the file after the registration takes effect at the next start.
    QString text;
    // Example: the binding started with combination A, and the field now shows B loaded from the
    // file, so the row reads "下次启动后生效" instead of the binding's own state text.
    if (m_hotkeys.isStarted() && m_hotkeys.value(action) != field(action)->value())
        text = QStringLiteral("下次启动后生效");
    else
        text = GlobalHotkeyBinding::stateText(m_hotkeys.state(action));
    m_rows.at(int(action)).message->setText(text);
    m_rows.at(int(action)).message->setToolTip(text);
}

} // namespace kes
