#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kes {

class CloudFavourites;

// The cloud dialog ("上传 | 下载收藏夹"): a greeting and the upload, download
// and close buttons. Application-modal, staying on top, centred on the
// screen. It hides while a transfer runs, closes when the transfer succeeded
// and comes back when it failed.
class CloudFavouritesDialog : public QDialog {
    Q_OBJECT
public:
    explicit CloudFavouritesDialog(CloudFavourites &cloud, QWidget *parent = nullptr);

    // Selects "收藏夹", greets the user and shows the dialog.
    void openDialog();

    QLabel *greeting() const { return m_greeting; }
    QPushButton *uploadButton() const { return m_upload; }
    QPushButton *downloadButton() const { return m_download; }

private:
    void showCentred();
    void transferStarted();
    void transferFinished(bool ok);

    CloudFavourites &m_cloud;
    QLabel *m_greeting = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_download = nullptr;
    bool m_busyCursor = false;
};

} // namespace kes
