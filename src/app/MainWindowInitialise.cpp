// The main window's parts of the settings window that act on the station
// table: the page "初始化" and the backup boxes of "录音 | 备份".

#include "app/AppIcons.h"
#include "app/AppSession.h"
#include "app/BackupPreviewDialog.h"
#include "app/BackupSettingsGroups.h"
#include "app/InitialiseSettingsPage.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"

#include <QVBoxLayout>

namespace kes {

void MainWindow::addInitialisePageAndBackupGroups()
{
    auto *initialise = new InitialiseSettingsPage(m_session.stations(), m_session.marks(), m_session.customStations());
    initialise->setObjectName(QStringLiteral("initialisePage"));
    m_settingsDialog->addPage(QStringLiteral("初始化"), AppIcons::picture(66), initialise);

    auto *groups = new BackupSettingsGroups(m_session.backups(), m_session.settings());
    groups->setObjectName(QStringLiteral("backupGroups"));
    // Below the recording options, above the page's closing stretch.
    auto *column = static_cast<QVBoxLayout *>(m_settingsDialog->page(SettingsDialog::RecordingPage)->layout());
    column->insertWidget(column->count() - 1, groups);
    connect(groups, &BackupSettingsGroups::closeRequested, m_settingsDialog, &QDialog::close);
    connect(groups, &BackupSettingsGroups::firstPageRequested, m_settingsDialog,
            [this] { m_settingsDialog->showPage(SettingsDialog::BasicPage); });
    connect(groups, &BackupSettingsGroups::previewRequested, m_settingsDialog, [this](BackupPreview::Mode mode) {
        BackupPreviewDialog dialog(m_session.backups(), mode, QString(), m_settingsDialog);
        dialog.exec();
    });
}

} // namespace kes
