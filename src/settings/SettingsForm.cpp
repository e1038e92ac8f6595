#include "settings/SettingsForm.h"

#include "platform/Prompter.h"
#include "settings/Settings.h"

#include <QtGlobal>

namespace kes {

QString SettingsForm::foldersMissingText()
{
    return QStringLiteral("当前录音目录或二维码保存目录不存在,请重新进行设置！");
}

bool SettingsForm::commit()
{
    if (!m_settings.anyTargetFolderExists()) {
        Prompter::current().inform(foldersMissingText());
        return false;
    }
    if (!m_settings.save()) {
        // Nothing is shown to the user here; the settings stay as they are
        // in the window and the window stays open.
        qWarning("Kestrune: settings not saved: %s", qPrintable(m_settings.errorString()));
        return false;
    }
    m_settings.load();
    return true;
}

bool SettingsForm::ok()
{
    return commit();
}

bool SettingsForm::apply()
{
    if (!m_applyAvailable || !commit())
        return false;
    m_applyAvailable = false;
    return true;
}

void SettingsForm::cancel()
{
    m_settings.restoreRecordFolderIfMissing();
}

void SettingsForm::closed()
{
    m_settings.settingsWindowClosed();
}

} // namespace kes
