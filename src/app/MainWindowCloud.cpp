// The main window's cloud favourites: the toolbar button "云端备份" with its
// dialog, and the preview window the shared favourites list opens.

#include "app/AppIcons.h"
#include "app/AppSession.h"
#include "app/CloudFavouritesDialog.h"
#include "app/MainWindow.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace kes {

void MainWindow::bindCloud()
{
    m_cloudDialog = new CloudFavouritesDialog(m_session.cloudFavourites(), this);
    m_cloudButton = new QToolButton;
    m_cloudButton->setObjectName(QStringLiteral("cloudButton"));
    m_cloudButton->setIcon(AppIcons::picture(52));
    m_cloudButton->setToolTip(QStringLiteral("云端备份"));
    m_cloudButton->setAutoRaise(true);
    m_cloudButton->setFocusPolicy(Qt::NoFocus);
    connect(m_cloudButton, &QToolButton::clicked, m_cloudDialog, &CloudFavouritesDialog::openDialog);
    // The first button of the toolbar.
    static_cast<QHBoxLayout *>(m_toolbar->layout())->insertWidget(0, m_cloudButton);

    connect(&m_session.sharedFavourites(), &SharedFavourites::previewReady, this,
            [this](const QString &path) { openBackupPreview(BackupPreview::Mode::Shared, path); });
}

} // namespace kes
