/*
 * Builds the cloud dialog and connects its upload and download buttons directly to
 * CloudFavourites. The started and finished signals of CloudFavourites then drive what the dialog
 * does. openDialog takes the greeting from CloudFavourites::open and shows the dialog centred,
 * with both buttons enabled only while no transfer is busy. On started the dialog hides and pushes
 * one busy override cursor. On finished it restores that cursor, then accepts on success or shows
 * itself again.
 */
#include "app/CloudFavouritesDialog.h"

#include "online/CloudFavourites.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kes {

CloudFavouritesDialog::CloudFavouritesDialog(CloudFavourites &cloud, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_cloud(cloud)
{
    setObjectName(QStringLiteral("cloudFavouritesDialog"));
    setWindowTitle(QStringLiteral("上传 | 下载收藏夹"));
    setWindowModality(Qt::ApplicationModal);

    auto *column = new QVBoxLayout(this);
    m_greeting = new QLabel(this);
    m_greeting->setObjectName(QStringLiteral("cloudGreeting"));
    m_greeting->setTextFormat(Qt::PlainText); // the user's own name
    column->addWidget(m_greeting);
    auto *box = new QGroupBox(QStringLiteral("您可以进行以下操作："), this);
    auto *buttons = new QVBoxLayout(box);
    m_upload = new QPushButton(QStringLiteral("上传收藏夹至云端"), box);
    m_upload->setObjectName(QStringLiteral("cloudUploadButton"));
    m_download = new QPushButton(QStringLiteral("下载收藏夹至本地"), box);
    m_download->setObjectName(QStringLiteral("cloudDownloadButton"));
    auto *close = new QPushButton(QStringLiteral("退出"), box);
    close->setObjectName(QStringLiteral("cloudCloseButton"));
    for (QPushButton *button : {m_upload, m_download, close}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    column->addWidget(box);
    // The width is fixed at 300; the height follows the content through adjustSize in showCentred.
    setFixedWidth(300);

    connect(m_upload, &QPushButton::clicked, &m_cloud, &CloudFavourites::upload);
    connect(m_download, &QPushButton::clicked, &m_cloud, &CloudFavourites::download);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_cloud, &CloudFavourites::started, this, &CloudFavouritesDialog::transferStarted);
    connect(&m_cloud, &CloudFavourites::finished, this, &CloudFavouritesDialog::transferFinished);
}

void CloudFavouritesDialog::openDialog()
{
    m_greeting->setText(m_cloud.open());
    showCentred();
}

void CloudFavouritesDialog::showCentred()
{
    // The busy state is read at every showing. While a transfer is still running, both buttons are
    // disabled and only close works.
    const bool idle = !m_cloud.isBusy();
    m_upload->setEnabled(idle);
    m_download->setEnabled(idle);
    // The size is settled first so that rect() used for centring is the final one.
    adjustSize();
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void CloudFavouritesDialog::transferStarted()
{
    hide();
    // Override cursors stack, so each push needs its own restore. The flag keeps this to one push,
    // even if started arrives twice before finished.
    if (!m_busyCursor) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_busyCursor = true;
    }
}

void CloudFavouritesDialog::transferFinished(bool ok)
{
    // The cursor is restored only if this dialog pushed it.
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    if (ok)
        accept();
    else
        showCentred(); // the user may try again or close it
}

} // namespace kes
