/*
 * Edits the proxy setting: an on/off switch, an editable address box, and a button that imports
 * suggested addresses through ProxySuggestions. load() fills the controls from Settings and the
 * stored suggestion list. apply() writes both values back with the address trimmed; nothing
 * reaches Settings before it is called. The import button works only while the switch is on and no
 * import is running; importFinished() re-enables it and reports the outcome.
 */
#include "app/ProxySettingsPage.h"

#include "platform/Prompter.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kes {

ProxySettingsPage::ProxySettingsPage(Settings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    auto *group = new QGroupBox(this);
    m_switch = new QCheckBox(QStringLiteral("代理服务器:(需重启后才能生效)"), group);
    m_address = new QComboBox(group);
    m_address->setEditable(true);
    // Typed addresses are not added to the suggestion list; apply() reads the edit text directly.
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->setToolTip(QStringLiteral("例如:202.22.30.298:80"));
    m_address->lineEdit()->setPlaceholderText(QStringLiteral("例如:202.22.30.298:80"));
    m_address->setMinimumContentsLength(22);
    m_import = new QPushButton(QStringLiteral("导入最新代理服务器地址"), group);

    auto *line = new QHBoxLayout;
    line->addWidget(m_address, 1);
    line->addWidget(m_import);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_switch);
    groupLayout->addLayout(line);
    auto *page = new QVBoxLayout(this);
    page->addWidget(group);
    page->addStretch(1);

    connect(m_switch, &QCheckBox::toggled, this, &ProxySettingsPage::switchToggled);
    connect(m_import, &QPushButton::clicked, this, [this] {
        // Disables the button at once if an import is now running.
        m_suggestions.import();
        m_import->setEnabled(m_switch->isChecked() && !m_suggestions.isImporting());
    });
    connect(&m_suggestions, &ProxySuggestions::finished, this, &ProxySettingsPage::importFinished);
    load();
}

void ProxySettingsPage::load()
{
    // Suggestions are filled first, because showSuggestions() keeps the text already typed; the
    // stored address set next then wins.
    showSuggestions(ProxySuggestions::load());
    m_switch->setChecked(m_settings.boolValue(SettingKey::ProxyEnabled));
    m_address->setEditText(m_settings.stringValue(SettingKey::ProxyAddress));
    // Called directly because setChecked emits toggled only when the state changes, and the box
    // and button must still follow an unchanged state.
    switchToggled(m_switch->isChecked());
}

void ProxySettingsPage::apply()
{
    m_settings.setValue(SettingKey::ProxyEnabled, m_switch->isChecked());
    m_settings.setValue(SettingKey::ProxyAddress, m_address->currentText().trimmed());
}

void ProxySettingsPage::switchToggled(bool on)
{
    m_address->setEnabled(on);
    m_import->setEnabled(on && !m_suggestions.isImporting());
}

void ProxySettingsPage::showSuggestions(const QStringList &addresses)
{
    // clear() would also clear the edit text, so it is saved and restored so a refresh keeps the
    // user's address.
    const QString typed = m_address->currentText();
    m_address->clear();
    m_address->addItems(addresses);
    m_address->setEditText(typed);
}

void ProxySettingsPage::importFinished(ProxySuggestions::Outcome outcome, const QStringList &addresses,
                                       const QString &error)
{
    // The import has ended, so the button depends only on the switch again.
    m_import->setEnabled(m_switch->isChecked());
    Prompter &prompter = Prompter::current();
    switch (outcome) {
    case ProxySuggestions::Outcome::Imported:
        showSuggestions(addresses);
        prompter.show({QStringLiteral("数据导入成功，请从左边的下拉组合框中进行选择。"), QStringLiteral("Kestrune"),
                       Prompter::Icon::Information, Prompter::Buttons::Ok, false});
        break;
    case ProxySuggestions::Outcome::Offline:
        prompter.show({QStringLiteral("请检查系统是否已联网！"), QStringLiteral("Kestrune"), Prompter::Icon::Error,
                       Prompter::Buttons::Ok, false});
        break;
    case ProxySuggestions::Outcome::Failed:
        prompter.show({QStringLiteral("代理服务器地址导入失败：") + error, QStringLiteral("Kestrune"),
                       Prompter::Icon::Error, Prompter::Buttons::Ok, false});
        break;
    }
}

} // namespace kes
