#pragma once

#include "settings/ProxySuggestions.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kes {

class Settings;

// The settings window's proxy page: the proxy switch, the proxy address with
// the imported suggestions, and "导入最新代理服务器地址". The switch enables
// the address and the import only while on. Streams take the proxy from
// these settings at each open (settings/StreamProxy).
class ProxySettingsPage : public QWidget {
    Q_OBJECT
public:
    ProxySettingsPage(Settings &settings, QWidget *parent = nullptr);

    // Switch, address and suggestions from the settings and proxy.txt.
    void load();
    // Switch and address into the settings store (OK / Apply).
    void apply();

    QCheckBox *proxySwitch() const { return m_switch; }
    QComboBox *addressBox() const { return m_address; }
    QPushButton *importButton() const { return m_import; }
    ProxySuggestions &suggestions() { return m_suggestions; }

private:
    void switchToggled(bool on);
    void importFinished(ProxySuggestions::Outcome outcome, const QStringList &addresses, const QString &error);
    void showSuggestions(const QStringList &addresses);

    Settings &m_settings;
    ProxySuggestions m_suggestions;
    QCheckBox *m_switch = nullptr;
    QComboBox *m_address = nullptr;
    QPushButton *m_import = nullptr;
};

} // namespace kes
